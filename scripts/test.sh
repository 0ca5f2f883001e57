#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: native (ctest),
# UI (vitest), end to end (the real application under Xvfb), and a short
# fuzzing pass over every reader.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh || exit 1
bash scripts/build.sh || exit 1

status=0
run() {
    echo "== $*"
    "$@" || status=1
}
run ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 300
run bash -c 'cd ui && npx vitest run'
run bash -c 'cd ui && node browser-tests/run.mjs'
[[ -f tests/e2e/run.mjs ]] && run xvfb-run -a -s "-screen 0 1920x1080x24" node tests/e2e/run.mjs
[[ -x scripts/fuzz.sh ]] && run bash scripts/fuzz.sh
exit $status
