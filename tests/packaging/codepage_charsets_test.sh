#!/usr/bin/env bash
# Each bundled code-page charset must re-read text of its code page exactly as iconv converts
# that text to Windows-1251.
# usage: codepage_charsets_test.sh RECODER CHARSET_DIR CODEPAGE...
set -euo pipefail
# The sample is walked character by character.
export LC_ALL=C.UTF-8
recoder=$1 charset_dir=$2
shift 2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Every Russian letter in both cases, digits, ASCII punctuation and line breaks.
base_text=$'Съешь же ещё этих мягких французских булок, да выпей чаю!\r\n'
base_text+=$'СЪЕШЬ ЖЕ ЕЩЁ ЭТИХ МЯГКИХ ФРАНЦУЗСКИХ БУЛОК, ДА ВЫПЕЙ ЧАЮ?\n'
base_text+=$'0123456789 ~`@#$%^&*()_+-=[]{}|\\;:\'",.<>/\t\n'
# Further characters of Windows-1251; each code page gets those it can write too.
extra_candidates='ЂђЃѓЄєЅѕІіЇїЈјЉљЊњЋћЌќЎўЏџҐґ№«»–—‘’‚“”„•…€‰†‡™§©®°±µ¶·'

failures=0
for codepage in "$@"; do
    stem=${codepage,,}
    charset=$charset_dir/$stem.charset
    if [[ ! -s $charset ]]; then
        echo "FAIL $codepage: no bundled charset $charset"
        failures=$((failures + 1))
        continue
    fi

    sample=$base_text
    extras=0
    for ((i = 0; i < ${#extra_candidates}; i++)); do
        c=${extra_candidates:i:1}
        if printf '%s' "$c" | iconv -f UTF-8 -t "$codepage" >/dev/null 2>&1; then
            sample+=$c
            extras=$((extras + 1))
        fi
    done

    printf '%s\n' "$sample" | iconv -f UTF-8 -t "$codepage" >"$work/$stem.in"
    iconv -f "$codepage" -t WINDOWS-1251 "$work/$stem.in" >"$work/$stem.expected"
    "$recoder" --charset "$charset" "$work/$stem.in" >"$work/$stem.actual"

    if cmp -s "$work/$stem.expected" "$work/$stem.actual"; then
        echo "ok   $codepage ($extras further characters)"
    else
        echo "FAIL $codepage: decoding through $stem.charset differs from iconv"
        diff <(iconv -f WINDOWS-1251 -t UTF-8 "$work/$stem.expected") \
             <(iconv -f WINDOWS-1251 -t UTF-8 -c "$work/$stem.actual") || true
        failures=$((failures + 1))
    fi
done

[[ $failures -eq 0 ]]
