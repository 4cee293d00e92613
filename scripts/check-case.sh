#!/usr/bin/env bash
# No two function names that differ only in case where a reader could take
# one for the other: two members of one class, two free functions, or a
# member and a free function (guarded() and Guarded(), session() and
# Session()). Members of different classes may share a name in any case,
# since an object always goes before them. Lists each pair over src/ and
# tests/ and fails if there is one.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v ctags >/dev/null || { echo "check-case: needs universal-ctags" >&2; exit 2; }
git ls-files 'src/*.cpp' 'src/*.h' 'src/*.c' 'tests/*.cpp' 'tests/*.h' 'tests/*.c' |
    ctags -L - -x --languages=C++,C --kinds-C++=fp --kinds-C=fp --_xformat='%N|%{scopeKind}|%{scope}|%F:%n' |
    perl -ne '
        chomp;
        my ($name, $kind, $scope, $where) = split /\|/;
        # Namespaces say nothing of who owns a function; a class or struct does.
        my $class = $kind =~ /^(?:class|struct|union)$/ ? $scope : "";
        push @{$seen{lc $name}}, [$name, $class, $where];
        END {
            for my $key (sort keys %seen) {
                my %first;
                for my $e (@{$seen{$key}}) { $first{"$e->[0]|$e->[1]"} //= $e }
                my @e = sort { $a->[0] cmp $b->[0] } values %first;
                for my $i (0 .. $#e) {
                    for my $j ($i + 1 .. $#e) {
                        my ($x, $y) = ($e[$i], $e[$j]);
                        next if $x->[0] eq $y->[0];
                        next if $x->[1] ne "" && $y->[1] ne "" && $x->[1] ne $y->[1];
                        print "$x->[2]: $x->[0] and $y->[2]: $y->[0] differ only in case\n";
                        $bad = 1;
                    }
                }
            }
            exit($bad ? 1 : 0);
        }'
