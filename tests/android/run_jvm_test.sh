#!/usr/bin/env bash
# Compiles the stand-in host for one HOST (common + HOST sources), runs MAIN
# under -Xcheck:jni and fails on a non-zero exit or on any JNI warning the
# checker prints. Exit 77 (the test's "skipped", e.g. no OpenGL ES here)
# passes through to CTest.
#   run_jvm_test.sh JAVAC JAVA SOURCES HOST MAIN WORK PRELOAD -- ARGS...  (java -D options via JVM_OPTS)
set -u
javac=$1 java=$2 sources=$3 host=$4 main=$5 work=$6 preload=$7
shift 7
[ "${1:-}" = "--" ] && shift

rm -rf "$work"
mkdir -p "$work/classes" "$work/writable"
mapfile -t java_sources < <(find "$sources/common" "$sources/$host" -name '*.java')
if ! out=$("$javac" -Xlint:all -Werror -d "$work/classes" "${java_sources[@]}" 2>&1); then
  echo "javac failed:"; echo "$out"; exit 1
fi

env_cmd=()
if [ -n "$preload" ]; then
  # The JVM catches its own SIGSEGVs and keeps memory the leak checker would report.
  env_cmd=(env "LD_PRELOAD=$preload" "ASAN_OPTIONS=detect_leaks=0:handle_segv=0:allow_user_segv_handler=1")
fi
# shellcheck disable=SC2086
out=$(cd "$work" && "${env_cmd[@]}" "$java" -Xcheck:jni -Xss4m ${JVM_OPTS:-} -cp "$work/classes" \
      "org.whiskerbloom.test.$main" "$host" "$@" 2>&1)
result=$?
echo "$out"
if grep -qE "WARNING in native method|FATAL ERROR in native method|JNI call made" <<<"$out"; then
  echo "the JNI checker complained"; exit 1
fi
if [ "$result" -eq 77 ]; then exit 77; fi
if [ "$result" -ne 0 ]; then echo "the test failed (exit $result)"; exit 1; fi
exit 0
