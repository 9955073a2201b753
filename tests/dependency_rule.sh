#!/usr/bin/env bash
# The dependency rule, checked on every include line of the sources:
#  - Classes/ (the game) includes only engine headers, its own headers and the
#    standard library;
#  - the engine core (everything in engine/ outside its backends) includes only
#    the standard library, nlohmann-json and pugixml, and never a backend or a
#    game header;
#  - the driver (platform/driver/, shared by the desktop's headless driver and
#    the browser's test mode) includes only the engine, the game, its own
#    headers, the standard library and nlohmann-json: nothing of a platform;
#  - SDL2, SDL2_mixer, the PNG codec (zlib), pixman, JNI and GL/EGL live only in
#    the backends (engine/render/software, engine/render/png, engine/audio/sdl,
#    engine/render/gles2) and platform/; POSIX file calls in engine/base/posix;
#  - zlib (compiled in for the PNG decoder) only in engine/render/png: no
#    other backend and nothing of platform/ includes it either.
#
#   tests/dependency_rule.sh [REPOSITORY]     (default: the folder above this script)
# Prints every breach as "file:line: reason"; exit status 1 when there is one.
set -u
root=${1:-"$(cd "$(dirname "$0")/.." && pwd)"}
cd "$root" || { echo "dependency rule: no folder '$root'" >&2; exit 2; }

std_headers=" algorithm any array atomic barrier bit bitset charconv chrono codecvt compare complex
  concepts condition_variable coroutine deque exception execution expected filesystem format
  forward_list fstream functional future initializer_list iomanip ios iosfwd iostream
  istream iterator latch limits list locale map memory memory_resource mutex new numbers
  numeric optional ostream queue random ranges ratio regex scoped_allocator semaphore set
  shared_mutex source_location span sstream stack stdexcept stop_token streambuf string
  string_view syncstream system_error thread tuple type_traits typeindex typeinfo
  unordered_map unordered_set utility valarray variant vector version
  cassert cctype cerrno cfenv cfloat cinttypes climits clocale cmath csetjmp csignal
  cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype
  assert.h ctype.h errno.h fenv.h float.h inttypes.h limits.h locale.h math.h setjmp.h
  signal.h stdarg.h stddef.h stdint.h stdio.h stdlib.h string.h time.h uchar.h wchar.h wctype.h "
parser_headers=" nlohmann/json.hpp nlohmann/json_fwd.hpp pugixml.hpp pugiconfig.hpp "
backend_re='^engine/(render/software|render/png|audio/sdl|render/gles2|base/posix)/'
include_re='^[[:space:]]*#[[:space:]]*include[[:space:]]*([<"])([^>"]+)[>"]'

breaches=0
checked=0
breach() { echo "$1:$2: $3"; breaches=$((breaches + 1)); }
is_std() { [[ "$std_headers" == *[[:space:]]"$1"[[:space:]]* ]]; }
is_parser() { [[ "$parser_headers" == *" $1 "* ]]; }

# Where a quoted include of FILE lands, relative to the repository ("" when nowhere).
resolve() {
    local file=$1 header=$2 kind=${3:-} dir bases
    dir=$(dirname "$file")
    bases=("$dir" . engine)
    [[ $kind == driver ]] && bases+=(Classes)  # the driver is built with the game's folder on its path
    for base in "${bases[@]}"; do
        if [[ -f "$base/$header" ]]; then
            realpath --relative-to=. "$base/$header"
            return
        fi
    done
}

check() {
    local file=$1 kind=$2 number rest delim header target
    while IFS=: read -r number rest; do
        [[ "$rest" =~ $include_re ]] || continue
        delim=${BASH_REMATCH[1]}
        header=${BASH_REMATCH[2]}
        checked=$((checked + 1))
        if [[ $delim == "<" ]]; then
            if [[ $kind == game ]]; then
                is_std "$header" ||
                    breach "$file" "$number" "the game includes <$header>: only engine headers, its own and the standard library"
            elif [[ $kind == driver ]]; then
                is_std "$header" || is_parser "$header" ||
                    breach "$file" "$number" "the driver includes <$header>: only the standard library and nlohmann-json (a platform's headers belong to its host)"
            else
                is_std "$header" || is_parser "$header" ||
                    breach "$file" "$number" "the engine core includes <$header>: only the standard library, nlohmann-json and pugixml (other libraries belong in a backend)"
            fi
            continue
        fi
        target=$(resolve "$file" "$header" "$kind")
        if [[ -z $target ]]; then
            breach "$file" "$number" "includes \"$header\", which is no file of the repository"
        elif [[ $target =~ $backend_re ]]; then
            breach "$file" "$number" "includes the engine backend header $target"
        elif [[ $kind == game && ! $target =~ ^(engine|Classes)/ ]]; then
            breach "$file" "$number" "the game includes $target: only engine headers and its own"
        elif [[ $kind == driver && ! $target =~ ^(engine|Classes|platform/driver)/ ]]; then
            breach "$file" "$number" "the driver includes $target: it knows only the engine, the game and its own folder"
        elif [[ $kind == core && ! $target =~ ^engine/ ]]; then
            breach "$file" "$number" "the engine core includes $target: the engine knows nothing outside engine/"
        fi
    done < <(grep -n -E '^[[:space:]]*#[[:space:]]*include' "$file")
}

while IFS= read -r -d '' f; do
    check "${f#./}" game
done < <(find ./Classes -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' \) -print0 2>/dev/null | sort -z)
while IFS= read -r -d '' f; do
    f=${f#./}
    [[ $f =~ $backend_re ]] || check "$f" core
done < <(find ./engine -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' \) -print0 2>/dev/null | sort -z)
while IFS= read -r -d '' f; do
    check "${f#./}" driver
done < <(find ./platform/driver -type f \( -name '*.h' -o -name '*.cpp' \) -print0 2>/dev/null | sort -z)

# zlib in the files the checks above leave alone: the other backends and the platforms' hosts.
zlib_re='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](zlib|zconf)\.h[>"]'
while IFS= read -r -d '' f; do
    f=${f#./}
    [[ $f =~ ^engine/render/png/ || ($f =~ ^engine/ && ! $f =~ $backend_re) || $f =~ ^platform/driver/ ]] && continue
    while IFS=: read -r number _; do
        breach "$f" "$number" "includes zlib: only the PNG decoder (engine/render/png) uses it"
    done < <(grep -n -E "$zlib_re" "$f")
done < <(find ./engine ./platform -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.c' \) -print0 2>/dev/null | sort -z)

if ((breaches > 0)); then
    echo "dependency rule: $breaches breach(es)"
    exit 1
fi
echo "dependency rule: $checked includes checked, no breach"
