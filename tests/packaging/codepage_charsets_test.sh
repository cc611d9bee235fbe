#!/usr/bin/env bash
# Each bundled code-page charset must re-read text of its code page exactly as iconv converts
# that text to Windows-1251.
# usage: codepage_charsets_test.sh RECODER CHARSET_DIR CODEPAGE...
set -euo pipefail
# Lengths below count characters, not bytes.
export LC_ALL=C.UTF-8
recoder=$1 charset_dir=$2
shift 2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Every Russian letter in both cases, digits, ASCII punctuation and line breaks.
base_text=$'Съешь же ещё этих мягких французских булок, да выпей чаю!\r\n'
base_text+=$'СЪЕШЬ ЖЕ ЕЩЁ ЭТИХ МЯГКИХ ФРАНЦУЗСКИХ БУЛОК, ДА ВЫПЕЙ ЧАЮ?\n'
base_text+=$'0123456789 ~`@#$%^&*()_+-=[]{}|\\;:\'",.<>/\t\n'

# check NAME WHAT INPUT EXPECTED CHARSET: decoding INPUT through CHARSET must give EXPECTED.
failures=0
check() {
    local name=$1 what=$2 input=$3 expected=$4 charset=$5
    "$recoder" --charset "$charset" "$input" >"$input.actual"
    if cmp -s "$expected" "$input.actual"; then
        echo "ok   $name: $what"
    else
        echo "FAIL $name: $what differ between iconv and $(basename "$charset")"
        diff <(iconv -f WINDOWS-1251 -t UTF-8 -c "$expected") \
             <(iconv -f WINDOWS-1251 -t UTF-8 -c "$input.actual") || true
        failures=$((failures + 1))
    fi
}

for codepage in "$@"; do
    stem=${codepage,,}
    charset=$charset_dir/$stem.charset
    if [[ ! -s $charset ]]; then
        echo "FAIL $codepage: no bundled charset $charset"
        failures=$((failures + 1))
        continue
    fi

    # Sort the upper half of the code page by whether Windows-1251 has the character.
    # U+0098 is the exception: iconv's Windows-1251 has no character there, but this
    # program reads the unassigned byte 0x98 as U+0098 and so writes U+0098 back as 0x98.
    shared='' lacking='' c1_98=''
    for ((b = 0x80; b <= 0xFF; b++)); do
        byte=$(printf '\\x%02x' "$b")
        c=$(printf %b "$byte" | iconv -f "$codepage" -t UTF-8 2>/dev/null) || continue
        if [[ $c == $'\u0098' ]]; then
            c1_98=$byte
        elif printf '%s' "$c" | iconv -f UTF-8 -t WINDOWS-1251 >/dev/null 2>&1; then
            shared+=$c
        else
            lacking+=$byte
        fi
    done

    # The text, and every further character both code pages have, as iconv converts them.
    printf '%s%s\n' "$base_text" "$shared" | iconv -f UTF-8 -t "$codepage" >"$work/$stem.text"
    iconv -f "$codepage" -t WINDOWS-1251 "$work/$stem.text" >"$work/$stem.text.expected"
    check "$codepage" "text with ${#shared} further characters" \
        "$work/$stem.text" "$work/$stem.text.expected" "$charset"

    # Characters Windows-1251 lacks each become "?".
    if [[ -n $lacking ]]; then
        printf %b "$lacking" >"$work/$stem.lacking"
        tr -c '' '?' <"$work/$stem.lacking" >"$work/$stem.lacking.expected"
        check "$codepage" "$(stat -c %s "$work/$stem.lacking") characters Windows-1251 lacks" \
            "$work/$stem.lacking" "$work/$stem.lacking.expected" "$charset"
    fi

    if [[ -n $c1_98 ]]; then
        printf %b "$c1_98" >"$work/$stem.c1"
        printf '\x98' >"$work/$stem.c1.expected"
        check "$codepage" "U+0098" "$work/$stem.c1" "$work/$stem.c1.expected" "$charset"
    fi
done

[[ $failures -eq 0 ]]
