#!/usr/bin/env bash
# Builds the Debian package from this build tree, unpacks it into an empty root (the machine
# itself is left alone) and uses what a user would get from installing it.
# usage: deb_package_test.sh CPACK_CONFIG VERSION WINDOW_BUILT(yes|no) SOURCE_DESKTOP_ENTRY
#                            SOURCE_METAINFO
set -euo pipefail
export LC_ALL=C.UTF-8
cpack_config=$1 version=$2 window_built=$3 source_desktop_entry=$4 source_metainfo=$5

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
    echo "FAIL $*"
    failures=$((failures + 1))
}

if ! cpack --config "$cpack_config" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    echo "FAIL cpack could not build the package"
    exit 1
fi
debs=("$work"/out/*.deb)
if [[ ${#debs[@]} -ne 1 || ! -f ${debs[0]} ]]; then
    echo "FAIL expected one .deb, found: ${debs[*]}"
    exit 1
fi
deb=${debs[0]}
echo "package $(basename "$deb"), $(stat -c %s "$deb") bytes"

# Control fields; the dependencies must have come from dpkg-shlibdeps.
[[ $(dpkg-deb -f "$deb" Package) == vexlora ]] || fail "package name is not vexlora"
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "package version is not $version"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
expected_libraries=(libc6 libstdc++6)
[[ $window_built == yes ]] && expected_libraries+=(libqt6widgets6 libqt6gui6 libqt6core6)
# One package name a line, without version constraints or alternatives.
depend_names=$(sed -E 's/ *\([^)]*\)//g; s/ *[,|] */\n/g' <<<"$depends")
for library in "${expected_libraries[@]}"; do
    grep -qxF "$library" <<<"$depend_names" || fail "Depends lacks $library"
done
# The window's font and Qt's translations are needed; the font with the Control Pictures helps.
recommends=$(dpkg-deb -f "$deb" Recommends)
recommend_names=$(sed -E 's/ *\([^)]*\)//g; s/ *[,|] */\n/g' <<<"$recommends")
window_depends=(fonts-liberation2 qt6-translations-l10n)
for name in "${window_depends[@]}"; do
    if [[ $window_built == yes ]]; then
        grep -qxF "$name" <<<"$depend_names" || fail "Depends lacks $name"
    else
        ! grep -qxF "$name" <<<"$depend_names" || fail "Depends names $name without the window"
    fi
done
if [[ $window_built == yes ]]; then
    grep -qxF fonts-freefont-ttf <<<"$recommend_names" || fail "Recommends lacks fonts-freefont-ttf"
fi

# lintian prints one line per finding; errors (E:) and warnings (W:) fail.
report=$(lintian --tag-display-limit 0 "$deb" 2>&1 || true)
lintian_findings=$(grep -E '^[EW]: ' <<<"$report" || true)
[[ -z $lintian_findings ]] || fail "lintian: $lintian_findings"

root=$work/root
dpkg-deb -x "$deb" "$root"

expected_files=(usr/bin/vexlora-recode usr/share/man/man1/vexlora-recode.1.gz
    usr/share/doc/vexlora/copyright usr/share/doc/vexlora/changelog.gz)
for stem in koi8-r koi8-u cp866 iso-8859-5 maccyrillic cp855 windows-1251 \
    layout-upper layout-lower blank-controls blank-controls-keep-breaks; do
    expected_files+=("usr/share/vexlora/charsets/$stem.charset")
done
icon_sizes=(16 32 48 64 128 256)
window_files=(usr/bin/vexlora usr/share/man/man1/vexlora.1.gz usr/share/applications/vexlora.desktop
    usr/share/icons/hicolor/scalable/apps/vexlora.svg usr/share/metainfo/org.vexlora.vexlora.metainfo.xml)
for size in "${icon_sizes[@]}"; do
    window_files+=("usr/share/icons/hicolor/${size}x${size}/apps/vexlora.png")
done
if [[ $window_built == yes ]]; then
    expected_files+=("${window_files[@]}")
else
    for file in "${window_files[@]}"; do
        [[ ! -e $root/$file ]] || fail "$file is packaged although the window is not built"
    done
fi
for file in "${expected_files[@]}"; do
    [[ -f $root/$file ]] || fail "$file is missing from the package"
done
for file in usr/bin/vexlora-recode usr/bin/vexlora; do
    [[ ! -e $root/$file || -x $root/$file ]] || fail "$file is not executable"
done

# The changelog and the AppStream release both name this version.
changelog=$root/usr/share/doc/vexlora/changelog.gz
if [[ -f $changelog ]]; then
    changelog_version=$(zcat "$changelog" | dpkg-parsechangelog -l - -S Version)
    [[ $changelog_version == "$version" ]] || fail "changelog.gz is for $changelog_version, not $version"
fi
grep -qF 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
    "$root/usr/share/doc/vexlora/copyright" 2>/dev/null || fail "copyright is not in the machine-readable format"

# AppStream metadata: valid (no error, warning or hint from appstreamcli), naming the desktop
# entry and this version.
metainfo=$source_metainfo
[[ $window_built == yes ]] && metainfo=$root/usr/share/metainfo/org.vexlora.vexlora.metainfo.xml
if [[ -f $metainfo ]]; then
    report=$(appstreamcli validate --no-net --pedantic --strict "$metainfo" 2>&1) ||
        fail "appstreamcli validate: $report"
    grep -qE '^(E|W|I|P):' <<<"$report" && fail "appstreamcli validate: $report"
    grep -qF '<launchable type="desktop-id">vexlora.desktop</launchable>' "$metainfo" ||
        fail "metainfo does not launch vexlora.desktop"
    grep -qF "<release version=\"$version\"" "$metainfo" || fail "metainfo has no release $version"
fi

# Every bundled charset is a full table: 256 CR LF lines for the codes 000..255 in order.
for charset in "$root"/usr/share/vexlora/charsets/*.charset; do
    codes=$(awk 'BEGIN { RS = "\r\n" } { printf "%s ", substr($0, 1, 4) }' "$charset")
    expected_codes=$(for ((c = 0; c < 256; c++)); do printf '%03d= ' "$c"; done)
    [[ $codes == "$expected_codes" ]] || fail "$(basename "$charset") is not 256 lines 000= to 255="
done

if [[ $window_built == yes ]]; then
    for size in "${icon_sizes[@]}"; do
        png=$root/usr/share/icons/hicolor/${size}x${size}/apps/vexlora.png
        [[ -f $png ]] || continue
        file -b "$png" | grep -q "PNG image data, $size x $size" ||
            fail "${size}x${size} icon is not a $size x $size PNG: $(file -b "$png")"
    done
fi

# The installed programs run from the unpacked root with the system's libraries.
recoder=$root/usr/bin/vexlora-recode
charsets=$root/usr/share/vexlora/charsets
if [[ -x $recoder ]]; then
    version_text=$("$recoder" --version) || fail "installed vexlora-recode --version failed"
    grep -qF "$version" <<<"$version_text" || fail "--version does not name $version: $version_text"

    mail='Здравствуйте! Письмо в KOI8-R.'
    printf '%s\n' "$mail" | iconv -f UTF-8 -t KOI8-R >"$work/mail.koi8"
    "$recoder" --charset "$charsets/koi8-r.charset" "$work/mail.koi8" >"$work/mail.out" ||
        fail "installed vexlora-recode could not decode through koi8-r.charset"
    decoded=$(iconv -f WINDOWS-1251 -t UTF-8 "$work/mail.out")
    [[ $decoded == "$mail" ]] || fail "KOI8-R mail decoded as '$decoded'"

    typed=$(printf 'priwet, mir\n' | "$recoder" --charset "$charsets/layout-lower.charset" --utf8)
    [[ $typed == 'привет, мир' ]] || fail "layout-lower.charset turned 'priwet, mir' into '$typed'"
fi

# The installed window starts and keeps running until it is stopped (it never ends by itself).
window=$root/usr/bin/vexlora
if [[ $window_built == yes && -x $window ]]; then
    mkdir "$work/empty"
    status=0
    (cd "$work/empty" && QT_QPA_PLATFORM=offscreen timeout 3 "$window" >"$work/window.log" 2>&1) ||
        status=$?
    [[ $status -eq 124 ]] || fail "installed vexlora ended with status $status: $(cat "$work/window.log")"
fi

# desktop-file-validate prints hints and warnings too; a clean entry prints nothing.
desktop_entry=$source_desktop_entry
[[ $window_built == yes ]] && desktop_entry=$root/usr/share/applications/vexlora.desktop
if [[ -f $desktop_entry ]]; then
    if ! report=$(desktop-file-validate "$desktop_entry" 2>&1) || [[ -n $report ]]; then
        fail "desktop-file-validate: $report"
    fi
    for key in 'Exec=vexlora %f' 'Icon=vexlora' 'Categories=Utility;TextTools;' 'MimeType=text/plain;'; do
        grep -qxF "$key" "$desktop_entry" || fail "desktop entry lacks '$key'"
    done
fi

[[ $failures -eq 0 ]]
