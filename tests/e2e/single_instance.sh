#!/bin/bash
# The editor's single instance under real X servers with a window manager (Xvfb and openbox,
# driven with xdotool): one editor per display; a second start hands its file over; while the
# first editor is busy (stopped with SIGSTOP) a second start waits for it instead of opening a
# window of its own, and when it finally gives up the hand-over stays queued; a name too long to
# hand over is refused with a message in the running editor; after the editor dies, its stale
# socket is taken over by the next start.
#
# Usage: single_instance.sh path/to/quillmorph. Exits 77 (skipped) when the X tools are missing.
set -u

binary=$1
for tool in Xvfb openbox xdotool; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}" $(jobs -p); do kill -CONT "$pid" 2>/dev/null; kill "$pid" 2>/dev/null; done
  # Whatever did not end on the signal within a few seconds is killed: the test never hangs here.
  for _ in $(seq 50); do [ -z "$(jobs -pr)" ] && break; sleep 0.1; done
  for pid in $(jobs -pr); do kill -KILL "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { local what=$1; shift; "$@" || fail "$what"; }

# The editor writes its settings beside its executable: a copy of its own keeps the build
# folder clean.
mkdir -p "$work/bin" "$work/run" "$work/files"
chmod 700 "$work/run"
cp "$binary" "$work/bin/quillmorph"
editor=$work/bin/quillmorph
export XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/config HOME=$work
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
for name in a b c d e f g; do echo "file $name" > "$work/files/$name.txt"; done

# Starts an X server on a free display of its own choosing and openbox on it; prints the number.
start_display() {
  local out=$work/display.$1
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$out" >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 300); do [ -s "$out" ] && break; sleep 0.1; done
  local number
  number=$(head -n1 "$out")
  [ -n "$number" ] || return 1
  DISPLAY=:$number openbox --sm-disable >/dev/null 2>&1 &
  pids+=($!)
  # openbox is up once it answers for the desktops.
  for _ in $(seq 300); do DISPLAY=:$number xdotool get_desktop >/dev/null 2>&1 && break; sleep 0.1; done
  echo "$number"
}

# Waits up to $3 seconds (30 by default: a loaded machine starts programs slowly) for a window
# whose title matches $2 on display $1.
window_on() {
  local deadline=$((SECONDS + ${3:-30}))
  while [ $SECONDS -lt $deadline ]; do
    DISPLAY=:$1 xdotool search --name "$2" >/dev/null 2>&1 && return 0
    sleep 0.2
  done
  return 1
}
no_window_on() { ! DISPLAY=:$1 xdotool search --name "$2" >/dev/null 2>&1; }
running() { kill -0 "$1" 2>/dev/null; }

# (The servers are started here, not in a subshell, so that cleanup knows them.)
start_display a >"$work/a" || { echo "Xvfb did not start"; exit 1; }
start_display b >"$work/b" || { echo "Xvfb did not start"; exit 1; }
a=$(cat "$work/a")
b=$(cat "$work/b")
echo "displays :$a and :$b"

# The first editor on display a.
DISPLAY=:$a "$editor" "$work/files/a.txt" 2>"$work/first.err" &
first=$!
pids+=($first)
check "the first editor shows a.txt" window_on "$a" 'Scribewren - a\.txt' 30

# One editor per display: a start on display b is an editor of its own there.
DISPLAY=:$b "$editor" "$work/files/b.txt" 2>"$work/other.err" &
other=$!
pids+=($other)
check "the editor of display b shows b.txt" window_on "$b" 'Scribewren - b\.txt' 30
check "the editor of display b keeps running" running "$other"
check "b.txt did not go to display a" no_window_on "$a" 'b\.txt'

# A second start on display a hands its file over and exits.
check "a second start hands over" timeout 20 env DISPLAY=:$a "$editor" "$work/files/c.txt"
check "the first editor shows c.txt" window_on "$a" 'Scribewren - c\.txt'
check "c.txt did not go to display b" no_window_on "$b" 'c\.txt'

# The first editor busy: a second start waits for it, then hands over once it is free.
kill -STOP "$first"
DISPLAY=:$a QUILLMORPH_HANDOVER_WAIT_MS=30000 "$editor" "$work/files/d.txt" 2>"$work/waiting.err" &
waiting=$!
pids+=($waiting)
sleep 3
check "a start while the editor is busy waits" running "$waiting"
check "the waiting start shows no window" test -z "$(DISPLAY=:$a xdotool search --pid "$waiting" 2>/dev/null)"
check "the socket was not taken over" test -S "$XDG_RUNTIME_DIR/ScribewrenClass-$(id -u)-x11-:$a"
kill -CONT "$first"
# It gives up after 30 s of waiting at most; a start that hangs past that fails the check.
for _ in $(seq 600); do running "$waiting" || break; sleep 0.1; done
running "$waiting" && kill -KILL "$waiting"
wait "$waiting"
status=$?
check "the waiting start hands over once the editor is free (status $status)" test $status -eq 0
check "the first editor shows d.txt" window_on "$a" 'Scribewren - d\.txt'

# Busy for longer than a start waits: it says so and fails, and the file still opens later.
kill -STOP "$first"
DISPLAY=:$a QUILLMORPH_HANDOVER_WAIT_MS=1500 timeout 30 "$editor" "$work/files/e.txt" 2>"$work/gave-up.err"
status=$?
check "a start that gives up fails (status $status)" test $status -eq 1
check "it says the hand-over is queued: $(cat "$work/gave-up.err")" grep -q "queued" "$work/gave-up.err"
kill -CONT "$first"
check "the queued file opens once the editor is free" window_on "$a" 'Scribewren - e\.txt'

# Nothing was taken over: later starts still reach the first editor, which comes back from
# being minimised to the front.
DISPLAY=:$a xdotool search --name 'Scribewren - ' windowminimize >/dev/null 2>&1
# The window manager takes the minimising in its own time: the hand-over starts once it is done,
# or it could come to the front first and be minimised after.
for _ in $(seq 100); do
  [ -z "$(DISPLAY=:$a xdotool search --onlyvisible --name 'Scribewren - ' 2>/dev/null)" ] && break
  sleep 0.1
done
check "a later start still hands over" timeout 20 env DISPLAY=:$a "$editor" "$work/files/f.txt"
check "the first editor shows f.txt" window_on "$a" 'Scribewren - f\.txt'
check "the first editor still runs" running "$first"
active_is() {
  local deadline=$((SECONDS + 30))
  while [ $SECONDS -lt $deadline ]; do
    DISPLAY=:$1 xdotool getactivewindow getwindowname 2>/dev/null | grep -q "$2" && return 0
    sleep 0.2
  done
  return 1
}
check "the editor came to the front" active_is "$a" 'Scribewren - f\.txt'

# A name longer than 1023 characters: the running editor says so, the start fails.
long=/$(head -c 1100 /dev/zero | tr '\0' 'x')
DISPLAY=:$a timeout 20 "$editor" "$long" 2>"$work/long.err"
status=$?
check "a too long name fails the start (status $status)" test $status -eq 1
check "it says why on standard error" grep -q "longer than 1023" "$work/long.err"
check "the running editor shows the message" window_on "$a" '^Quillmorph$'

# The editor dies without cleaning up: its socket is stale (nobody holds the lock), and the next
# start on the display becomes the editor there.
kill -KILL "$first"
wait "$first" 2>/dev/null
DISPLAY=:$a "$editor" "$work/files/g.txt" 2>"$work/next.err" &
next=$!
pids+=($next)
check "after a crash the next start is the editor" window_on "$a" 'Scribewren - g\.txt' 30
check "and keeps running" running "$next"

if [ $failures -gt 0 ]; then
  for log in "$work"/*.err; do echo "--- $(basename "$log")"; cat "$log"; done
  exit 1
fi
echo "all single-instance checks passed"
