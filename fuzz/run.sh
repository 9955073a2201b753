#!/usr/bin/env bash
# Builds the fuzz targets with clang (their own build folder) and runs each
# for a while on its corpus made from the placeholder art.
#
#   fuzz/run.sh [--seconds N] [--build DIR] [--assets DIR] [--only NAME]
#
# N seconds per target (default 10), one target after the other (runs of
# this script must not share a build folder). DIR defaults to build/fuzz; --assets
# takes the art of an existing build instead of generating it again. Exit
# status: 0 no crash, 1 a target crashed (its input is kept in
# DIR/fuzz/crash-NAME-*), 2 bad use, 77 no clang fuzzer runtime here (skipped).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source="$(dirname "$here")"
seconds=10 build="$source/build/fuzz" assets="" only=""
while [[ $# -gt 0 ]]; do
    case "$1" in
        --seconds) seconds="$2"; shift 2 ;;
        --build) build="$2"; shift 2 ;;
        --assets) assets="$2"; shift 2 ;;
        --only) only="$2"; shift 2 ;;
        *) echo "fuzz/run.sh: unknown option '$1'" >&2; exit 2 ;;
    esac
done

# libFuzzer comes with clang's runtime (Debian: clang and libclang-rt-14-dev).
probe="$(mktemp -d)"
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' > "$probe/p.cpp"
if ! command -v clang++ >/dev/null || ! command -v clang >/dev/null ||
   ! clang++ -fsanitize=fuzzer,address,undefined "$probe/p.cpp" -o "$probe/p" 2>/dev/null; then
    echo "fuzz: skipped: clang++ cannot link -fsanitize=fuzzer here (install clang and libclang-rt-dev to run the fuzzers)"
    exit 77
fi

if [[ -n $assets && ! -d $assets ]]; then
    echo "fuzz/run.sh: no art in '$assets'; building it in $build instead" >&2
    assets=""
fi
bash "$source/cmake/fetch-debian-sources.sh" || exit 2
cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DWB_FUZZ=ON -DWB_TESTS=OFF \
    -DWB_BENCH=OFF -DWB_ANDROID_LIB=OFF -DWB_FUZZ_ASSETS="$assets" >/dev/null
cmake --build "$build" --target fuzz_all -- -j"$(nproc)" >/dev/null

status=0
for name in skeleton particles picture user_defaults script sound_length; do
    [[ -n $only && $only != "$name" ]] && continue
    work="$build/fuzz/work/$name"  # new inputs go here, the made corpus stays as it is
    mkdir -p "$work"
    log="$build/fuzz/$name.log"
    if "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -print_final_stats=1 -rss_limit_mb=2048 \
        -artifact_prefix="$build/fuzz/crash-$name-" "$work" "$build/fuzz/corpus/$name" >"$log" 2>&1; then
        runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')"
        cov="$(grep -o 'cov: [0-9]*' "$log" | tail -1 || true)"
        echo "fuzz_$name: $runs inputs in ${seconds} s, $cov, no crash"
    elif grep -q 'Test unit written to\|==ERROR\|deadly signal' "$log"; then
        echo "fuzz_$name: CRASH (see $log and $build/fuzz/crash-$name-*)"
        tail -n 30 "$log"
        status=1
    else
        echo "fuzz_$name: could not run (see $log)"
        tail -n 5 "$log"
        status=1
    fi
done
exit $status
