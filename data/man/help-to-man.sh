#!/bin/sh
# help-to-man.sh PROGRAM SUMMARY [SEE-ALSO] > NAME.1
#
# Writes a man page for PROGRAM from what the program itself prints: --version for the source
# line, --help for the synopsis and description and, when --help lists "Commands:", each
# command's own --help as a section of its own. The page is made at build time, so it shows
# every command and option the program has, without a second copy of the texts to keep up.
#
# The help texts follow the GNU layout: "Usage:" and "  or:" lines; options indented and
# starting with "-", their description after a gap of two spaces or more and continued on
# deeper-indented lines; headings at the margin ending in ":"; paragraphs between blank lines.
set -eu

prog=$1
summary=$2
see_also=${3:-}
name=$(basename "$prog")
upper=$(printf '%s' "$name" | tr '[:lower:]' '[:upper:]')

# "qmorph (Quillmorph) 0.1.0" -> "Quillmorph 0.1.0"
source_line=$("$prog" --version | sed -n '1s/^[^ ]* (\([^)]*\)) \(.*\)$/\1 \2/p')
main_help=$("$prog" --help)
commands=$(printf '%s\n' "$main_help" |
  sed -n '/^Commands:/,/^$/s/^  \([a-z][a-z0-9-]*\)  .*/\1/p')

# The awk program turns one help text into man source. MODE "main" puts the usage lines into
# SYNOPSIS and the rest into DESCRIPTION; MODE "command" writes the whole text as the body of
# one command's subsection.
to_roff='
function esc(s) {
  gsub(/\\/, "\\e", s)
  gsub(/-/, "\\-", s)
  if (s ~ /^[.'"'"']/) s = "\\&" s
  return s
}
# An option term: option names in bold, argument names in italics; in the list of commands,
# the command name in bold.
function term(s,    n, i, w, comma, eq, out) {
  n = split(s, w, " ")
  out = ""
  for (i = 1; i <= n; i++) {
    comma = sub(/,$/, "", w[i]) ? "," : ""
    if (w[i] ~ /^-/) {
      eq = index(w[i], "=")
      if (eq > 0) w[i] = "\\fB" esc(substr(w[i], 1, eq - 1)) "\\fR=\\fI" esc(substr(w[i], eq + 1)) "\\fR"
      else w[i] = "\\fB" esc(w[i]) "\\fR"
    } else if (incommands && i == 1) {
      w[i] = "\\fB" esc(w[i]) "\\fR"
    } else {
      w[i] = "\\fI" esc(w[i]) "\\fR"
    }
    out = out (i > 1 ? " " : "") w[i] comma
  }
  return out
}
function para() { if (!inpara) { print ".PP"; inpara = 1 } }
function usage(s) {
  if (mode == "main") synopsis[++nsyn] = s
  else { print ".PP"; print ".B " esc(s); inpara = 0 }
}
BEGIN { inpara = 0; initem = 0; incommands = 0; nsyn = 0; started = 0 }
/^Usage: / { usage(substr($0, 8)); next }
/^  or:  / { usage(substr($0, 8)); next }
mode == "main" && !started {
  print ".SH SYNOPSIS"
  for (i = 1; i <= nsyn; i++) print ".B " esc(synopsis[i]) (i < nsyn ? "\n.br" : "")
  print ".SH DESCRIPTION"
  started = 1
}
END {
  if (mode == "main" && !started) {
    print ".SH SYNOPSIS"
    for (i = 1; i <= nsyn; i++) print ".B " esc(synopsis[i]) (i < nsyn ? "\n.br" : "")
  }
}
/^[ \t]*$/ { inpara = 0; initem = 0; incommands = 0; next }
/^[^ \t].*:$/ {
  incommands = ($0 == "Commands:")
  if (mode == "main") print ".SS \"" esc(substr($0, 1, length($0) - 1)) "\""
  else { print ".PP"; print "\\fB" esc($0) "\\fR" }
  inpara = 1; initem = 0
  next
}
# An item: an option, or a command in the list of commands.
/^ +-/ || (incommands && /^  [a-z][a-z0-9-]*  /) {
  line = $0
  match(line, /^ +/); indent = RLENGTH
  line = substr(line, indent + 1)
  if (match(line, /  +/)) { t = substr(line, 1, RSTART - 1); d = substr(line, RSTART + RLENGTH) }
  else { t = line; d = "" }
  print ".TP"
  print term(t)
  if (d != "") print esc(d)
  initem = 1; itemindent = indent; inpara = 1
  next
}
{
  match($0, /^ */)
  if (initem && RLENGTH > itemindent) { sub(/^ +/, ""); print esc($0); next }
  if (initem) { print ".PP"; initem = 0 }
  para()
  sub(/^ +/, "")
  print esc($0)
}
'

{
  printf '.TH %s 1 "" "%s" "User Commands"\n' "$upper" "$source_line"
  printf '.SH NAME\n%s \\- %s\n' "$name" "$(printf '%s' "$summary" | sed 's/-/\\-/g')"
  printf '%s\n' "$main_help" | awk -v mode=main "$to_roff"
  if [ -n "$commands" ]; then
    printf '.SH COMMANDS\n'
    for c in $commands; do
      printf '.SS "%s %s"\n' "$name" "$c"
      "$prog" "$c" --help | awk -v mode=command "$to_roff"
    done
  fi
  if [ -n "$see_also" ]; then
    printf '.SH "SEE ALSO"\n'
    printf '%s\n' "$see_also" | sed 's/^\([^ ]*\)(\([0-9]\))$/.BR \1 (\2)/'
  fi
}
