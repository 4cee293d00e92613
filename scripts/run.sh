#!/usr/bin/env bash
# Sets up, builds and starts Huetap in the current X11 or Wayland session.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh app
exec build-app/src/huetap "$@"
