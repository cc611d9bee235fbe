#!/usr/bin/env bash
# Writes core/guess/letter_pairs_table.cpp, letter_runs_table.cpp and word_chances_table.cpp
# from real text in the six languages written in Windows-1251 Cyrillic, unrelated to the text
# the guess is measured on: the message translations of the Debian packages named below (only
# those, never whatever else is installed), the Russian Debian FAQ (debian-faq-ru) and, for
# Belarusian and Macedonian, which have little text there, LibreOffice's translations but
# those of Calc, Writer and Impress, which bench/guess keeps for measuring. Needs gettext's
# msgunfmt, debian-faq-ru and libreoffice-l10n-be and -mk.
#   bench/guess/make_letter_pairs.sh BUILD_DIR   (a build made with -DVEXLORA_BENCH=ON)
set -euo pipefail
build=${1:?usage: bench/guess/make_letter_pairs.sh BUILD_DIR}
cd "$(dirname "$0")/../.."

# Languages in the order of kLanguageModels: locale, name.
languages=(ru:Russian uk:Ukrainian be:Belarusian bg:Bulgarian sr:Serbian mk:Macedonian)
catalogs="Linux-PAM PackageKit adduser appstream apt at-spi2-core avahi bash bfd binutils coreutils
diffutils dpkg dpkg-dev elfutils findutils gas gdk-pixbuf gettext-runtime gettext-tools git glib20
gnupg2 gnutls30 gold gprof grep gsettings-desktop-schemas gstreamer-1.0 gtk20 gtk20-properties
initdb-15 iso_15924 iso_3166 iso_3166-1 iso_3166-2 iso_3166-3 iso_3166_2 iso_4217 iso_639 iso_639-2
iso_639-3 iso_639-5 iso_639_3 iso_639_5 ld libapt-pkg6.0 libc libidn2 libpq5-15 make man-db
man-db-gnulib opcodes openbox pg_amcheck-15 pg_archivecleanup-15 pg_basebackup-15 pg_checksums-15
pg_config-15 pg_controldata-15 pg_ctl-15 pg_dump-15 pg_resetwal-15 pg_rewind-15 pg_test_fsync-15
pg_test_timing-15 pg_upgrade-15 pg_verifybackup-15 pg_waldump-15 pgscripts-15 plpgsql-15 polkit-1
postgres-15 procps-ng psmisc psql-15 python-apt sed shadow shared-mime-info software-properties
systemd tar wget wget-gnulib xdg-user-dirs xkeyboard-config xz"
office="acc avmedia basctl chart cnr cui dba dkt editeng flt for fps frm fwk oox pcr rpt sb sca scc
sfx sm svl svt svx uui vcl wiz wpt xsc"

# The translations of a catalog, one a line, without the quotes and escapes of the format: a
# line break inside a message is mostly a wrap, taken as a space; "~" marks an access key.
translations() {
    msgunfmt "$1" 2>/dev/null | sed -n 's/^msgstr\(\[[0-9]*\]\)\? "\(.*\)"$/\2/p' |
        sed -e 's/\\[nt]/ /g' -e 's/\\"/"/g' -e 's/~//g'
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
counted=()
args=()
for entry in "${languages[@]}"; do
    locale=${entry%%:*} name=${entry#*:}
    used=()
    for catalog in $catalogs; do
        file=/usr/share/locale/$locale/LC_MESSAGES/$catalog.mo
        [ -f "$file" ] || continue
        translations "$file" >>"$work/$locale"
        used+=("$catalog")
    done
    if [ "$locale" = be ] || [ "$locale" = mk ]; then
        for module in $office; do
            file=/usr/lib/libreoffice/program/resource/$locale/LC_MESSAGES/$module.mo
            [ -f "$file" ] || continue
            translations "$file" >>"$work/$locale"
            used+=("libreoffice-$module")
        done
    fi
    [ "$locale" = ru ] && zcat /usr/share/doc/debian/FAQ/debian-faq.ru.txt.gz >>"$work/$locale"
    counted+=("$locale: ${used[*]}")
    args+=("$name=$work/$locale")
done
source="the Russian Debian FAQ of debian-faq-ru and these message catalogs of Debian 12,
$(printf '%s; ' "${counted[@]}")"
tables=(core/guess/letter_pairs_table.cpp core/guess/letter_runs_table.cpp
    core/guess/word_chances_table.cpp)
"$build/bench/guess/count_letter_pairs" "${tables[@]}" "${source%; }" "${args[@]}"
clang-format -i "${tables[@]}"
