#!/usr/bin/env bash
# The real editor under a real X server and window manager, driven by real key events: a file
# named on the command line is typed into at once (it must be the current document without any
# click), saved with Ctrl+S, and its bytes checked; text is copied out to and pasted in from
# another program through the clipboard; a file handed over by a second start becomes the
# current document too.
#
#   editor_typing.sh path/to/quillmorph
#
# Exits 77 (skipped) only when the X tools are not installed; CI installs them.
set -euo pipefail

editor=$1
for tool in Xvfb openbox xdotool xclip; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAILED: $*" >&2
  [ -s "$work/editor.log" ] && sed 's/^/editor: /' "$work/editor.log" >&2
  exit 1
}

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.2
  done
}

# A private home: settings, the single-instance socket and the clipboard owner stay in here.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# The editor keeps its settings beside itself when it can: run a copy from the work folder.
mkdir -p "$work/bin"
cp "$editor" "$work/bin/quillmorph"

# The server picks a free display and writes its number to the descriptor given.
exec {displayfd}<> <(:)
Xvfb -displayfd "$displayfd" -screen 0 1280x900x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
read -r -t 20 -u "$displayfd" display || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=:$display
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
wait_for 20 xprop -root _NET_SUPPORTING_WM_CHECK >/dev/null 2>&1 || fail "openbox did not start"
sleep 0.5

printf 'first line\r\n\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\r\n' >"$work/notes.txt"
cd "$work"
QT_QPA_PLATFORM=xcb "$work/bin/quillmorph" notes.txt >"$work/editor.log" 2>&1 &
pids+=($!)
wait_for 30 xdotool search --onlyvisible --name 'Scribewren - notes.txt' >/dev/null || fail "no editor window"
window=$(xdotool search --onlyvisible --name 'Scribewren - notes.txt' | head -n 1)
# The window manager gives the new window the focus; the keys start once it has.
is_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
wait_for 20 is_active "$window" || fail "the editor's window never became active"
sleep 1

keys() { xdotool key --delay 60 "$@"; }
typed() { xdotool type --delay 60 "$1"; }

file_is() {  # file, expected bytes (printf format)
  [ "$(od -An -tx1 "$1")" = "$(printf "$2" | od -An -tx1)" ]
}

# No click anywhere: the document opened at start-up takes the keys and Ctrl+S saves it.
typed 'Hello, '
keys End
typed 'world'
keys Down End Return
typed 'typed!'
keys BackSpace BackSpace BackSpace
keys ctrl+z                      # the three Backspaces are one step
keys shift+Home ctrl+c           # the new line, selected, goes to the clipboard
keys End
keys ctrl+s
expected='Hello, first lineworld\r\n\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\r\ntyped!\r\n'
wait_for 15 file_is notes.txt "$expected" ||
  fail "notes.txt holds $(od -c notes.txt | head -n 8)"
copied=$(xclip -o -selection clipboard)
[ "$copied" = 'typed!' ] || fail "the clipboard holds '$copied'"

# Text from another program comes in through the clipboard.
printf 'from outside' | xclip -i -selection clipboard
sleep 0.5
keys ctrl+v ctrl+s
expected='Hello, first lineworld\r\n\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\r\ntyped!from outside\r\n'
wait_for 15 file_is notes.txt "$expected" ||
  fail "after the paste notes.txt holds $(od -c notes.txt | head -n 8)"

# A second start hands its file over; that document is the current one at once.
printf 'other \xe6\x97\xa5\n' >"$work/other.txt"
QT_QPA_PLATFORM=xcb "$work/bin/quillmorph" other.txt >>"$work/editor.log" 2>&1 || fail "hand-over failed"
wait_for 20 xdotool search --onlyvisible --name 'Scribewren - other.txt' >/dev/null || fail "the handed-over file is not current"
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
sleep 1
keys End
typed '+1'
keys ctrl+s
wait_for 15 file_is other.txt 'other \xe6\x97\xa5+1\n' || fail "other.txt holds $(od -c other.txt | head -n 4)"
echo "editor typing, saving, clipboard and hand-over: ok"
