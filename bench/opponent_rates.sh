#!/bin/sh
# Win rates of the computer player over many seeded headless matches, four at a time:
#   bench/opponent_rates.sh BUILD_DIR [MATCHES] [PAIRING...]
# A pairing is FIRST:SECOND (easy, normal, hard or random); FIRST plays Blue in odd seeds and
# Green in even ones. Default: 200 matches each of normal:random, hard:normal, normal:easy and
# hard:hard. Prints, per pairing, how often FIRST won, and the median frames until the tanks
# first saw each other and of a whole match, and how the rounds ended (E energy, S shot).
set -eu
build=${1:?usage: opponent_rates.sh BUILD_DIR [MATCHES] [PAIRING...]}
matches=${2:-200}
shift $(( $# >= 2 ? 2 : 1 ))
pairings=${*:-normal:random hard:normal normal:easy hard:hard}
program=$build/bench/opponent_matches
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

median() {
    sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else print v[int((NR + 1) / 2)] }'
}

for pairing in $pairings; do
    first=${pairing%%:*}
    second=${pairing#*:}
    # Four workers, each a quarter of the seeds; a seed's sides follow from its parity.
    for worker in 0 1 2 3; do
        (
            seed=$((worker + 1))
            while [ "$seed" -le "$matches" ]; do
                if [ $((seed % 2)) -eq 1 ]; then
                    "$program" "$first" "$second" "$seed" 1 | sed "s/\$/ blue/"
                else
                    "$program" "$second" "$first" "$seed" 1 | sed "s/\$/ green/"
                fi
                seed=$((seed + 4))
            done
        ) >"$work/$pairing.$worker" &
    done
    wait
    cat "$work/$pairing".* >"$work/$pairing"
    won=$(awk '$2 == $8 { n++ } END { print n + 0 }' "$work/$pairing")
    total=$(wc -l <"$work/$pairing")
    sight=$(awk '$6 >= 0 { print $6 }' "$work/$pairing" | median)
    length=$(awk '{ print $5 }' "$work/$pairing" | median)
    energy=$(awk '{ n += gsub(/E/, "", $7) } END { print n + 0 }' "$work/$pairing")
    shot=$(awk '{ n += gsub(/S/, "", $7) } END { print n + 0 }' "$work/$pairing")
    unfinished=$(awk '$2 == "none" { n++ } END { print n + 0 }' "$work/$pairing")
    echo "$first vs $second: $first won $won of $total ($((100 * won / total)) %), unfinished $unfinished;" \
         "median frames to first sight $sight, match $length; rounds ended by energy $energy, by shot $shot"
done
