#!/usr/bin/env bash
# Sets up, builds and starts Huetap on the current X11 display.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh app
exec build-app/src/huetap "$@"
