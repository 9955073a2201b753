#!/usr/bin/env bash
# Runs browser_test.js with the machine's node (skipped without one).
cd "$(dirname "${BASH_SOURCE[0]}")"
command -v node >/dev/null 2>&1 || { echo "SKIPPED: no node (apt-get install nodejs)"; exit 77; }
exec node browser_test.js "$@"
