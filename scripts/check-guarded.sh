#!/usr/bin/env bash
# Every handler that Qt's event loop or the desktop calls goes through the
# exception guard: lists each connect(), singleShot(), hotkey handler, key
# preview or image callback in src/ that does not take guarded(...).
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files 'src/*.cpp' 'src/*.h' | xargs perl -0777 -ne '
    my $text = $_;
    while ($text =~ /((?<![\w:])(?:QObject::)?connect(?=\s*\()|QTimer::singleShot|(?:\.|->)setHotKeyHandler|new TKeyPreview|->On[A-Z]\w*\s*=)\s*\(?([^;]*);/g) {
        my ($what, $rest) = ($1, $2);
        next if $rest =~ /guarded\(/ || $rest =~ /^\s*\(?nullptr\)/;
        my $line = 1 + (() = substr($text, 0, $-[0]) =~ /\n/g);
        print "$ARGV:$line: $what without guarded()\n";
        $bad = 1;
    }
    END { exit($bad ? 1 : 0) }'
