#!/bin/sh
# Win rates of the computer player over many seeded headless matches:
#   bench/opponent_rates.sh BUILD_DIR [MATCHES] [PAIRING...]
# A pairing is FIRST:SECOND (easy, normal, hard, or a scripted player: idle, sitter, digout,
# random, beginner); FIRST plays Blue in odd seeds and Green in even ones. Default: 200 matches
# each of normal:random, hard:normal, normal:easy and hard:hard. JOBS matches run at once
# (default 4); a match still running MINUTES of game time after its start (default 60) counts
# as won by nobody; FIRST_SEED (default 1) moves the seeds. Prints, per pairing, how often FIRST
# won (also by the side it played), how many matches nobody won, the median frames until the tanks first saw each other and
# of a whole match, and how the rounds ended (E energy, S shot).
set -eu
build=${1:?usage: opponent_rates.sh BUILD_DIR [MATCHES] [PAIRING...]}
matches=${2:-200}
shift $(( $# >= 2 ? 2 : 1 ))
pairings=${*:-normal:random hard:normal normal:easy hard:hard}
jobs=${JOBS:-4}
minutes=${MINUTES:-60}
first_seed=${FIRST_SEED:-1}
program=$build/bench/opponent_matches
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

median() {
    sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else print v[int((NR + 1) / 2)] }'
}

for pairing in $pairings; do
    first=${pairing%%:*}
    second=${pairing#*:}
    # One match per seed; a seed's sides follow from its parity.
    seq "$first_seed" $((first_seed + matches - 1)) |
        xargs -P "$jobs" -I SEED sh -c '
            if [ $((SEED % 2)) -eq 1 ]; then
                "$0" "$1" "$2" SEED 1 "$3" | sed "s/\$/ blue/"
            else
                "$0" "$2" "$1" SEED 1 "$3" | sed "s/\$/ green/"
            fi >"$4/SEED"' "$program" "$first" "$second" "$minutes" "$work"
    cat "$work"/[0-9]* >"$work/$pairing.all"
    rm -f "$work"/[0-9]*
    mv "$work/$pairing.all" "$work/$pairing"
    won=$(awk '$2 == $8 { n++ } END { print n + 0 }' "$work/$pairing")
    total=$(wc -l <"$work/$pairing")
    sight=$(awk '$6 >= 0 { print $6 }' "$work/$pairing" | median)
    length=$(awk '{ print $5 }' "$work/$pairing" | median)
    energy=$(awk '{ n += gsub(/E/, "", $7) } END { print n + 0 }' "$work/$pairing")
    shot=$(awk '{ n += gsub(/S/, "", $7) } END { print n + 0 }' "$work/$pairing")
    unfinished=$(awk '$2 == "none" { n++ } END { print n + 0 }' "$work/$pairing")
    sides=$(awk '{ n[$8]++; if ($2 == $8) w[$8]++ }
                 END { printf "as blue %d of %d, as green %d of %d", w["blue"], n["blue"], w["green"], n["green"] }' \
            "$work/$pairing")
    echo "$first vs $second: $first won $won of $total ($((1000 * won / total / 10)).$((1000 * won / total % 10)) %; $sides)," \
         "unfinished $unfinished; median frames to first sight $sight, match $length;" \
         "rounds ended by energy $energy, by shot $shot"
    if [ -n "${KEEP:-}" ]; then
        cp "$work/$pairing" "$KEEP.$pairing"
    fi
done
