#!/usr/bin/env bash
# Installs the browser test's npm packages exactly as pinned in
# package-lock.json (npm ci), unless they are installed already at those
# versions. Exit status 77 (skipped) without npm or when the registry cannot
# be reached; 1 instead on CI (CI=true).
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
# On CI (CI=true) the browser test must run: a failed install is an error there.
give_up() {
    if [[ ${CI:-} == true ]]; then echo "error: $*"; exit 1; fi
    echo "SKIPPED: $*"
    exit 77
}
command -v npm >/dev/null 2>&1 || give_up "no npm (apt-get install npm)"
if node -e '
  const lock = require("./package-lock.json").packages;
  for (const [where, p] of Object.entries(lock)) {
    if (!where) continue;
    if (require("./" + where + "/package.json").version !== p.version) process.exit(1);
  }' 2>/dev/null; then
    echo "npm packages are installed as pinned"
    exit 0
fi
npm ci --no-audit --no-fund || give_up "npm ci failed (is the npm registry reachable?)"
