#!/usr/bin/env bash
# Writes core/guess/letter_pairs_table.cpp from real Russian and Ukrainian text, unrelated to the
# fortunes the guess is measured on: the message translations that Debian's packages install
# under /usr/share/locale/{ru,uk} and the Russian Debian FAQ (debian-faq-ru). Needs gettext's
# msgunfmt and that package.
#   bench/guess/make_letter_pairs.sh BUILD_DIR   (a build made with -DVEXLORA_BENCH=ON)
set -euo pipefail
build=${1:?usage: bench/guess/make_letter_pairs.sh BUILD_DIR}
cd "$(dirname "$0")/../.."

texts() {
    for language in ru uk; do
        for catalog in /usr/share/locale/"$language"/LC_MESSAGES/*.mo; do
            # Only the translations, one a line, without the quotes and escapes of the catalog
            # format: a line break inside a message is mostly a wrap, taken as a space.
            msgunfmt "$catalog" 2>/dev/null | sed -n 's/^msgstr\(\[[0-9]*\]\)\? "\(.*\)"$/\2/p' |
                sed -e 's/\\[nt]/ /g' -e 's/\\"/"/g'
        done
    done
    zcat /usr/share/doc/debian/FAQ/debian-faq.ru.txt.gz
}

catalogs=$(ls /usr/share/locale/{ru,uk}/LC_MESSAGES/*.mo | xargs -n 1 basename | sed 's/\.mo$//' |
    sort -u | tr '\n' ' ' | sed 's/ $//')
texts | "$build/bench/guess/count_letter_pairs" \
    "the Russian Debian FAQ of debian-faq-ru and the ru and uk message catalogs of Debian 12 for $catalogs" >core/guess/letter_pairs_table.cpp
clang-format -i core/guess/letter_pairs_table.cpp
