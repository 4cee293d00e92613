#!/bin/sh
# Keeps Huetap's settings in a file and puts them back: a preset.
#   sh preset.sh save FILE    the window's settings into FILE
#   sh preset.sh load FILE    the settings of FILE into the window
# Needs gdbus (Debian: libglib2.0-bin) and a running Huetap.
set -eu
call() {
    gdbus call --session --dest org.example.huetap --object-path /org/example/huetap \
        --method "org.example.huetap.$@"
}
case "${1:-}" in
save)
    # gdbus answers a tuple, "({'color': <'clBlack'>, ...},)": the dictionary is kept.
    call GetSettings | sed -e 's/^(//' -e 's/,)$//' >"$2"
    ;;
load)
    call SetSettings "$(cat "$2")" >/dev/null
    ;;
*)
    echo "usage: sh preset.sh save|load FILE" >&2
    exit 2
    ;;
esac
