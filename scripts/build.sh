#!/usr/bin/env bash
# Sets up, configures and builds into build/: every target (plug-in, standalone program,
# tests, benchmark), or only the targets named as arguments.
# CI builds other variants through the same steps:
#   TAVRINE_BUILD_DIR            build folder (default build)
#   TAVRINE_BUILD_TYPE           Release (default) or Debug
#   TAVRINE_SANITIZERS           ON: AddressSanitizer and UndefinedBehaviorSanitizer everywhere
#   TAVRINE_WARNINGS_AS_ERRORS   ON: any warning in our own sources fails the build
#   TAVRINE_JOBS                 parallel compile jobs (default: the number of cores)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

build_dir="${TAVRINE_BUILD_DIR:-build}"
jobs="${TAVRINE_JOBS:-$(nproc)}"

cmake -S . -B "${build_dir}" -G Ninja \
      -DCMAKE_BUILD_TYPE="${TAVRINE_BUILD_TYPE:-Release}" \
      -DTAVRINE_SANITIZERS="${TAVRINE_SANITIZERS:-OFF}" \
      -DTAVRINE_WARNINGS_AS_ERRORS="${TAVRINE_WARNINGS_AS_ERRORS:-OFF}"

if [ $# -gt 0 ]; then
    cmake --build "${build_dir}" --parallel "${jobs}" --target "$@"
else
    cmake --build "${build_dir}" --parallel "${jobs}"
fi
