#!/usr/bin/env bash
# Sets up, builds and starts the standalone program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
exec build/plugin/Weylan_artefacts/Release/Standalone/Weylan "$@"
