#!/usr/bin/env bash
# Remakes docs/screenshot.png from a build tree: the window under Xvfb with a KOI8-R mail on
# the left, read through the bundled koi8-r.charset on the right.
#   docs/make_screenshot.sh [BUILD_DIR]      (default: build)
# Needs: apt-get install xvfb xdotool x11-apps netpbm
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
out=$PWD/docs/screenshot.png

work=$(mktemp -d)
display=:$((90 + RANDOM % 100))
xvfb_pid='' app_pid=''
cleanup() {
    [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

printf 'Здравствуйте, Ольга!\r\n\r\nПосылаю отчёт за декабрь. Таблицы в приложении,\r\n%s\r\n\r\n%s\r\n%s\r\n' \
    'сводка по отделам в конце письма.' 'С уважением,' 'Андрей' |
    iconv -f UTF-8 -t KOI8-R >"$work/mail.txt"
cp "$build/packaging/charsets/koi8-r.charset" "$work/"

Xvfb "$display" -screen 0 1040x700x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
sleep 1
(cd "$work" && exec "$build/app/vexlora" mail.txt) >/dev/null 2>&1 &
app_pid=$!
xdotool search --sync --onlyvisible --name '^Vexlora' >/dev/null
sleep 1

# "Файло" > "Открыть набор...", then the file name in the dialog, which opens in $work.
geometry=$(xdotool search --onlyvisible --name '^Vexlora' getwindowgeometry --shell | head -n 5)
eval "$geometry"
xdotool mousemove $((X + 30)) $((Y + 8)) click 1
sleep 0.5
xdotool key Down Down Return
sleep 1
xdotool type --delay 30 koi8-r.charset
xdotool key Return
sleep 1
# A click into the left pane refreshes the right one, as focus changes do.
xdotool mousemove $((X + 300)) $((Y + 170)) click 1
sleep 1

xwd -root -silent | xwdtopnm 2>/dev/null |
    pamcut -left "$X" -top "$Y" -width "$WIDTH" -height "$HEIGHT" |
    pnmtopng -compression 9 >"$out"
echo "wrote $out"
