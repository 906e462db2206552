#!/bin/bash
# completion-test.sh COMPLETION QMORPH: runs the bash completion of qmorph on command lines
# as bash would and compares what it offers, with the built qmorph answering its questions.
set -u
completion=$1
qmorph=$2

bash_completion=/usr/share/bash-completion/bash_completion
[ -r "$bash_completion" ] || { echo "bash-completion is not installed"; exit 77; }
# shellcheck source=/dev/null
source "$bash_completion"
# shellcheck source=/dev/null
source "$completion"

work=$(mktemp -d)
tools=$(mktemp -d)
trap 'rm -rf "$work" "$tools"' EXIT
mkdir -p "$work/sub"
ln -s "$qmorph" "$tools/qmorph"
PATH="$tools:$PATH"
: >"$work/a.txt"
: >"$work/b.list"
# Plain list 1 and regular-expression list 3 are defined; nothing else.
cat >"$work/q.ini" <<EOF
[Replace Item]
replace0=$work/b.list
replaceName0=French
quillmorph2=$work/b.list
EOF
cd "$work" || exit 1

# Completes LINE (the cursor at its end) and prints the offers sorted, one per line.
offers() {
    local line=$1
    COMP_LINE=$line
    COMP_POINT=${#line}
    read -ra COMP_WORDS <<<"$line"
    [[ $line == *' ' ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _qmorph qmorph "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
    printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort
}

failures=0
# expect LINE OFFERS: the offers must be exactly OFFERS (space-separated, any order).
expect() {
    local got want
    got=$(offers "$1" | tr '\n' ' ' | sed 's/ $//')
    want=$(printf '%s\n' $2 | sed '/^$/d' | sort | tr '\n' ' ' | sed 's/ $//')
    if [[ $got != "$want" ]]; then
        echo "line ${BASH_LINENO[0]}: '$1' offers [$got], expected [$want]"
        failures=$((failures + 1))
    fi
}
# expect_some LINE OFFERS: the offers include each of OFFERS.
expect_some() {
    local got word
    got=" $(offers "$1" | tr '\n' ' ') "
    for word in $2; do
        if [[ $got != *" $word "* ]]; then
            echo "line ${BASH_LINENO[0]}: '$1' offers [$got], which lacks $word"
            failures=$((failures + 1))
        fi
    done
}

encodings="auto utf16be utf16le utf8bom utf8 ansi sjis cp932 euc jis"
files="a.txt b.list q.ini sub"

# Commands and the program's own options.
expect "qmorph " "apply convert detect find lists undo-last"
expect "qmorph un" "undo-last"
expect "qmorph --v" "--version"
# Options, read from each command's help.
expect_some "qmorph apply --" "--mask= --encoding= --dry-run --diff --list-file= --regex-list-file= --ini= --timeout= --jobs= --help"
expect_some "qmorph find -" "-e --regexp= --plain= --json --encoding= -R --recursive --mask= -c --count -l -q -j --jobs= --timeout= --color="
expect "qmorph find --color=" "auto always never"
expect "qmorph convert --f" "--from="
# Encodings, after a space or an "=".
expect "qmorph convert --to " "$encodings"
expect "qmorph convert -t " "$encodings"
expect "qmorph convert --to=utf8" "utf8bom utf8"
expect "qmorph apply --encoding e" "euc"
expect "qmorph find --encoding=j" "jis"
# Choices spelt out in the help.
expect "qmorph apply --direction " "a2b b2a"
# List numbers: only the defined ones, from the settings file named on the line.
expect "qmorph apply --ini q.ini -l " "1"
expect "qmorph apply --ini q.ini -r " "3"
expect "qmorph apply -r 3 --ini q.ini -l " "1"
# A pattern and a template are the user's to type; the file after them is not.
expect "qmorph apply -e " ""
expect "qmorph apply -e pat " ""
expect "qmorph apply -e pat tmpl " "$files"
expect "qmorph apply -p a b -R " "$files"
expect "qmorph apply --list-file " "$files"
expect "qmorph apply --timeout " ""
# After "--" every word is a file.
expect "qmorph apply -- -" ""
expect "qmorph detect " "$files"

# Every encoding offered is one qmorph accepts.
for name in $_qmorph_encodings; do
    "$qmorph" convert --to "$name" </dev/null >/dev/null 2>&1
    status=$?
    if [ $status -eq 2 ]; then
        echo "qmorph refuses the encoding name $name the completion offers"
        failures=$((failures + 1))
    fi
done

[ $failures -eq 0 ] || exit 1
