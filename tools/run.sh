#!/usr/bin/env bash
# Sets up, builds and starts the game. Extra arguments go to the game (see the README).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/build.sh
exec build/zentrovale "$@"
