#!/usr/bin/env bash
# Installs the browser test's npm packages exactly as pinned in
# package-lock.json (npm ci), unless they are installed already at those
# versions. Exit status 77 (skipped) without npm or when the registry cannot
# be reached.
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
command -v npm >/dev/null 2>&1 || { echo "SKIPPED: no npm (apt-get install npm)"; exit 77; }
if node -e '
  const lock = require("./package-lock.json").packages;
  for (const [where, p] of Object.entries(lock)) {
    if (!where) continue;
    if (require("./" + where + "/package.json").version !== p.version) process.exit(1);
  }' 2>/dev/null; then
    echo "npm packages are installed as pinned"
    exit 0
fi
npm ci --no-audit --no-fund || { echo "SKIPPED: npm ci failed (is the npm registry reachable?)"; exit 77; }
