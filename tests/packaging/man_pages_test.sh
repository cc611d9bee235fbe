#!/usr/bin/env bash
# The man pages must format without warnings, and the recoder's page must document exactly
# the options its --help lists, short forms with their long ones.
# usage: man_pages_test.sh RECODER MAN_DIR
set -euo pipefail
export LC_ALL=C.UTF-8
recoder=$1 man_dir=$2

failures=0
fail() {
    echo "FAIL $*"
    failures=$((failures + 1))
}

for page in "$man_dir"/vexlora.1 "$man_dir"/vexlora-recode.1; do
    warnings=$(groff -k -Tutf8 -man -ww -z "$page" 2>&1)
    [[ -z $warnings ]] || fail "$(basename "$page") formats with warnings:"$'\n'"$warnings"
done

# Long options as a reader sees them: rendered to plain ASCII, so "\-\-x" reads "--x".
options_in() { grep -oE -- '--[a-z][a-z0-9-]*[a-z0-9]' | sort -u; }
help_options=$("$recoder" --help | options_in)
man_options=$(groff -k -Tascii -P-cbou -man "$man_dir/vexlora-recode.1" 2>/dev/null |
    sed -n '/^OPTIONS/,/^EXIT STATUS/p' | options_in)

[[ -n $help_options ]] || fail "--help lists no options"
missing=$(comm -23 <(printf '%s\n' "$help_options") <(printf '%s\n' "$man_options"))
extra=$(comm -13 <(printf '%s\n' "$help_options") <(printf '%s\n' "$man_options"))
[[ -z $missing ]] || fail "options in --help but not in vexlora-recode.1: $missing"
[[ -z $extra ]] || fail "options in vexlora-recode.1 but not in --help: $extra"

# Short forms as "-x, --long" pairs, so that a letter given to another option shows.
pairs_in() { grep -oE -- '-[a-zA-Z], --[a-z][a-z0-9-]*[a-z0-9]' | sort -u; }
help_pairs=$("$recoder" --help | pairs_in)
man_pairs=$(groff -k -Tascii -P-cbou -man "$man_dir/vexlora-recode.1" 2>/dev/null |
    sed -n '/^OPTIONS/,/^EXIT STATUS/p' | pairs_in)
[[ -n $help_pairs ]] || fail "--help lists no short options"
[[ $help_pairs == "$man_pairs" ]] ||
    fail "short options differ between --help and vexlora-recode.1:"$'\n'"$(diff <(echo "$help_pairs") <(echo "$man_pairs"))"

# The page names the same place for bug reports as --help.
man_text=$(groff -k -Tutf8 -P-cbou -man "$man_dir/vexlora-recode.1" 2>/dev/null)
while IFS= read -r line; do
    grep -qF -- "$line" <<<"$man_text" || fail "vexlora-recode.1 lacks the line of --help: $line"
done < <("$recoder" --help | grep -E '^(Report bugs to|Vexlora home page):')

[[ $failures -eq 0 ]]
