#!/usr/bin/env bash
# Runs one of the browser tests (browser_test.js, compare_hosts.js, ...) with
# the machine's node: run.sh SCRIPT ARGS. Skipped without node; on CI
# (CI=true), where node is required, that is a failure.
cd "$(dirname "${BASH_SOURCE[0]}")"
if ! command -v node >/dev/null 2>&1; then
    [[ ${CI:-} == true ]] && { echo "error: no node (apt-get install nodejs), required on CI"; exit 1; }
    echo "SKIPPED: no node (apt-get install nodejs)"
    exit 77
fi
exec node "$@"
