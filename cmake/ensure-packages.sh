# Sourced by ./play and ./test: makes sure the Debian packages the build needs
# are installed. Root installs what is missing (apt-get update once, then
# apt-get install -y); anyone else is told which packages to install.
#   ensure_packages            the build's packages, plus the optional voices
wb_required_packages="build-essential cmake ninja-build pkg-config libsdl2-dev libsdl2-mixer-dev
  nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev openjdk-17-jdk-headless"
# The OpenGL ES 2.0 renderer: its headers, and Mesa's EGL and software GL that draw it headless.
wb_required_packages+=" libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri"
# pugixml and zlib come as Debian's source packages (cmake/fetch-debian-sources.sh,
# apt-get source): their orig tarballs are unpacked with these.
wb_required_packages+=" bzip2 xz-utils"
wb_required_packages+=" libpixman-1-dev"  # the software renderer (engine/render/software)
wb_required_packages+=" xvfb xauth"  # the window's tests run it on a virtual X display (tests/window)
# Without these the placeholder art has silent sounds instead of spoken ones.
wb_optional_packages="espeak-ng lame"
# The web build and its test in a real browser (skipped without them).
wb_optional_packages+=" emscripten chromium"
# The same comparison in the other browser engines: Firefox ESR (under Xvfb, with
# puppeteer-core over WebDriver BiDi) and WebKitGTK (WebKitWebDriver and its MiniBrowser).
wb_optional_packages+=" firefox-esr webkit2gtk-driver"
# The fuzz targets' short run in ./test: clang and its fuzzer runtime (skipped without them).
wb_optional_packages+=" clang libclang-rt-14-dev"
# The browser test's npm ci (Debian's nodejs comes without npm; nodesource's brings its own).
command -v npm >/dev/null 2>&1 || wb_optional_packages+=" npm"
# On CI (CI=true) the web build, the browser test and the fuzzers run rather than skip: there
# they are required.
if [[ ${CI:-} == true ]]; then
    for wb_web_pkg in emscripten chromium firefox-esr webkit2gtk-driver npm clang libclang-rt-14-dev; do
        [[ " $wb_optional_packages " == *" $wb_web_pkg "* ]] || continue
        wb_optional_packages=$(echo " $wb_optional_packages " | sed "s/ $wb_web_pkg / /; s/^ *//; s/ *$//")
        wb_required_packages+=" $wb_web_pkg"
    done
fi

wb_missing() {
    local pkg missing=""
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing="$missing $pkg"
        fi
    done
    echo "${missing# }"
}

ensure_packages() {
    if ! command -v dpkg-query >/dev/null 2>&1; then
        echo "note: no dpkg here, so no packages are checked; the build needs:" >&2
        echo "  $wb_required_packages" | tr -s ' \n' ' ' >&2
        echo >&2
        return 0
    fi
    local required optional
    # shellcheck disable=SC2086
    required=$(wb_missing $wb_required_packages)
    optional=$(wb_missing $wb_optional_packages)
    [[ -z $required && -z $optional ]] && return 0

    if [[ $(id -u) -ne 0 ]]; then
        if [[ -n $required ]]; then
            echo "error: these Debian packages are missing: $required" >&2
            echo "install them as root, then run this again:" >&2
            echo "  sudo apt-get update && sudo apt-get install -y $required $optional" >&2
            exit 1
        fi
        echo "note: without '$optional' the placeholder voices are silent, or the web and fuzz tests skipped" \
             "(sudo apt-get install -y $optional)" >&2
        return 0
    fi

    echo "installing: $required $optional" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q </dev/null || { echo "error: apt-get update failed" >&2; exit 1; }
    if [[ -n $required ]]; then
        # shellcheck disable=SC2086
        apt-get install -y -q --no-install-recommends $required </dev/null ||
            { echo "error: could not install: $required" >&2; exit 1; }
    fi
    if [[ -n $optional ]]; then
        # shellcheck disable=SC2086
        apt-get install -y -q --no-install-recommends $optional </dev/null ||
            echo "note: could not install $optional: the placeholder voices will be silent, or the web and fuzz tests skipped" >&2
    fi
}

# Configures a preset once; later runs let Ninja re-run CMake when it must.
# The sources of pugixml and zlib are fetched first (cmake/fetch-debian-sources.sh).
configure_preset() {
    local preset=$1
    bash cmake/fetch-debian-sources.sh || exit 1
    if [[ ! -f build/$preset/build.ninja ]]; then
        cmake --preset "$preset" || { echo "error: configuring '$preset' failed" >&2; exit 1; }
    fi
}
