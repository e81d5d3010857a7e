#!/usr/bin/env bash
# Sets up, builds the standalone program (and only what it needs) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh Weylan_Standalone
exec build/plugin/Weylan_artefacts/Release/Standalone/Weylan "$@"
