#!/usr/bin/env bash
# One private Xvfb for a whole ctest run: `start FILE` starts it on a free
# display and writes "<display> <pid>" into FILE; `stop FILE` ends it.
# Starting a server takes seconds on a busy machine, so the X tests share one.
set -euo pipefail
action=$1
file=$2
stop() {
    [ -s "$file" ] || return 0
    local pid
    read -r _ pid <"$file"
    rm -f "$file"
    kill "$pid" 2>/dev/null || return 0
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null || true
}
case $action in
start)
    command -v Xvfb >/dev/null || { echo "xvfb-fixture: Xvfb is not installed" >&2; exit 2; }
    stop # a server left by a run that was cut short
    fifo=$(mktemp -u)
    mkfifo "$fifo"
    # Detached, its output closed: ctest waits for the test's pipes to close.
    setsid Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1024x768x24 \
        3>"$fifo" </dev/null >/dev/null 2>&1 &
    pid=$!
    if ! read -r -t 30 display <"$fifo"; then
        rm -f "$fifo"
        kill "$pid" 2>/dev/null || true
        echo "xvfb-fixture: Xvfb did not start" >&2
        exit 2
    fi
    rm -f "$fifo"
    echo "$display $pid" >"$file"
    echo "xvfb-fixture: display :$display"
    ;;
stop) stop ;;
*)
    echo "usage: xvfb-fixture.sh start|stop FILE" >&2
    exit 2
    ;;
esac
