#!/usr/bin/env bash
# Set-up, build, run and test in one place:
#   ./make.sh run     build and start the program
#   ./make.sh test    build and run every test
#   ./make.sh bench   build and run the benchmarks
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(cmake g++ make pkg-config qt6-base-dev qt6-svg-dev libgtest-dev libgmock-dev libbenchmark-dev
          fonts-freefont-ttf desktop-file-utils dpkg-dev file librsvg2-bin groff-base time xvfb
          qt6-translations-l10n libfontconfig-dev libxcb1-dev
          libuchardet-dev
          fonts-liberation2
          lintian appstream)
JOBS=$(nproc)

install_missing() {
    local missing=()
    for p in "${PACKAGES[@]}" "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# configure_only DIR [cmake options...]
configure_only() {
    local dir=$1; shift
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
}

# configure DIR [cmake options...]: configures and builds every target
configure() {
    configure_only "$@"
    cmake --build "$1" -j "$JOBS"
}

# The whole suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer
# in build-asan; any report fails the run. Debug at -O1 keeps it quick. The package
# test is left out: a package of sanitized binaries depends on the sanitizer runtimes.
sanitizer_tests() {
    local sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=undefined"
    configure build-asan -DCMAKE_BUILD_TYPE=Debug -DVEXLORA_DPKG_BUILDFLAGS=OFF \
        "-DCMAKE_CXX_FLAGS=$sanitizers -fno-omit-frame-pointer -O1" \
        "-DCMAKE_EXE_LINKER_FLAGS=$sanitizers" "-DCMAKE_SHARED_LINKER_FLAGS=$sanitizers"
    QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 \
        UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        ctest --test-dir build-asan --output-on-failure -j "$JOBS" -E '^packaging\.deb_package$'
}

case "${1:-}" in
    run)
        install_missing
        # Only the program: the tests are built by the first ./make.sh test.
        configure_only build
        cmake --build build -j "$JOBS" --target vexlora
        shift
        exec build/app/vexlora "$@"
        ;;
    test)
        install_missing
        sanitizer_tests
        configure build
        QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j "$JOBS"
        ;;
    bench)
        # The fortunes and LibreOffice's translations are the real text the guess is measured
        # on, beside the detectors it is compared with.
        install_missing fortunes-ru gettext uchardet python3-chardet python3-charset-normalizer \
            libreoffice-l10n-ru libreoffice-l10n-uk libreoffice-l10n-be libreoffice-l10n-bg \
            libreoffice-l10n-sr libreoffice-l10n-mk
        configure build -DVEXLORA_BENCH=ON
        shift
        exec bench/run.sh build "$@"
        ;;
    *)
        echo "usage: $0 run|test|bench" >&2
        exit 2
        ;;
esac
