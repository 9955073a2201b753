#!/usr/bin/env bash
# Runs a browser test (browser_test.js, or the NAME_test.js given first) with
# the machine's node (skipped without one).
cd "$(dirname "${BASH_SOURCE[0]}")"
command -v node >/dev/null 2>&1 || { echo "SKIPPED: no node (apt-get install nodejs)"; exit 77; }
script=browser_test.js
if [[ ${1:-} == *_test.js ]]; then script=$1; shift; fi
exec node "$script" "$@"
