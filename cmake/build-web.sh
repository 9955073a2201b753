#!/usr/bin/env bash
# Builds the web version into build/web/ (the page, game.js, game.wasm,
# game.data, the service worker, the web app manifest and icons) with
# emscripten:  cmake/build-web.sh --assets DIR [--icons DIR2]
# DIR is the art packed into game.data (the native build's generated
# placeholder art, or the studio's); DIR2 has the page's icons (default: DIR;
# the generated placeholder art has them). Exit status 3 when emscripten is
# missing.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
assets="" icons=""
while [[ $# -gt 0 ]]; do
    case $1 in
        --assets) assets=${2:?--assets needs a folder}; shift 2 ;;
        --icons) icons=${2:?--icons needs a folder}; shift 2 ;;
        *) echo "usage: cmake/build-web.sh --assets DIR [--icons DIR]" >&2; exit 2 ;;
    esac
done
[[ -d $assets ]] || { echo "error: no art folder '$assets'" >&2; exit 2; }
assets=$(cd "$assets" && pwd)
icons=${icons:-$assets}
[[ -d $icons ]] || { echo "error: no icon folder '$icons'" >&2; exit 2; }
icons=$(cd "$icons" && pwd)
if ! command -v emcmake >/dev/null 2>&1; then
    # No stale page is left to be tested or served as if it were this build.
    rm -f build/web/game.js build/web/game.wasm build/web/game.data build/web/sw.js
    echo "emscripten is not installed (apt-get install emscripten)" >&2
    exit 3
fi

# Debian's emscripten finds its JavaScript tools there.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
# Shared compiled objects across worktrees and runs, as for the native build.
launcher=()
if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
bash cmake/fetch-debian-sources.sh
third_party=$(pwd)/build/third_party
emcmake cmake -S platform/web -B build/web-cmake -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DWB_WEB_ASSETS="$assets" -DWB_WEB_ICONS="$icons" -DWB_PUGIXML_SOURCE_DIR="$third_party/pugixml" \
    -DWB_ZLIB_SOURCE_DIR="$third_party/zlib" -DWB_WEB_OUT="$(pwd)/build/web" \
    "${launcher[@]}" >/dev/null
cmake --build build/web-cmake
