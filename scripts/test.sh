#!/usr/bin/env bash
# Sets up, builds everything and runs the whole test suite; the editor tests need a display,
# so the suite runs under a virtual X server. The variables of scripts/build.sh choose the
# build; arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
cd "${TAVRINE_BUILD_DIR:-build}"
xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --output-on-failure --parallel "${TAVRINE_JOBS:-$(nproc)}" "$@"
