#!/usr/bin/env bash
# The desktop interface compiles next to <windows.h> in either order (the
# Win32 headers define many short names as macros).
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/lib/packages.sh
ensure_packages g++-mingw-w64-x86-64
for f in tests/compile/windows_*.cpp; do
    x86_64-w64-mingw32-g++-posix -std=c++20 -Wall -Wextra -Werror -fsyntax-only -Isrc "$f"
done
echo "windows-header: ok"
