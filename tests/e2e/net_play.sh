#!/usr/bin/env bash
# Two headless runners play over real UDP between two network namespaces joined by a veth pair.
#   net_play.sh RUNNER CASE
# CASE: clean    a whole match; both frame-hash files identical; garbage and oversized packets
#                from a stranger meanwhile are dropped and counted
#       lossy    the same through a wire with 75 +- 10 ms each way (vde2's wirefilter) and 5 %
#                of the datagrams dropped on each side (nftables); delay=MS+JITTER and
#                loss=PERCENT in the environment change them, for measurements
#       loss30   the same with 30 % dropped each way
#       slow     the same at 300 +- 20 ms each way (600 ms round trip) with 15 % dropped
#       outage   the link goes dead for 5, 10 and 20 s mid-round: both wait, telling so, and
#                play on; outages="S S ..." in the environment changes them
#       attack   the games meet on a hub where a stranger sees all: half-open connection requests
#                from many addresses before the joiner comes, then forged, replayed and altered
#                datagrams with the players' addresses all through the match
#       long     one round of more than 65,535 frames, unpaced
#       killed   the joiner is killed mid-match: the host waits for it, then says it is gone and
#                goes on alone
#       desync   the host's game is made to differ at a frame: both stop, naming that frame
#       stopped  the joiner's script ends mid-match: both frame-hash files hold the same frames,
#                those both games confirmed
# Waits count what the games say, not seconds: CTest's timeout is the only clock.
# Needs root (namespaces); exits 77, which CTest counts as skipped, without it.
set -euo pipefail

runner=$(readlink -f "${1:?usage: net_play.sh RUNNER CASE}")
case=${2:?usage: net_play.sh RUNNER CASE}
here=$(cd "$(dirname "$0")" && pwd)
scripts="$here/../net"

skip() {
    echo "SKIP: $*"
    exit 77
}
fail() {
    echo "FAIL: $*" >&2
    for f in "$work"/*.err; do
        [[ -e $f ]] && { echo "--- $f" >&2; cat "$f" >&2; }
    done
    exit 1
}

((EUID == 0)) || skip "network namespaces need root"
command -v ip >/dev/null || skip "no ip (iproute2)"

id=$$
a=zknet-$id-a
b=zknet-$id-b
c=zknet-$id-c
hub=zknet-$id-hub
port=4717
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}" $(cat "$work"/*.pid 2>/dev/null); do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    for ns in "$a" "$b" "$c" "$hub"; do
        ip netns del "$ns" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

ip netns add "$a" || skip "cannot make network namespaces here"
ip netns add "$b"
for ns in "$a" "$b"; do
    ip -n "$ns" link set lo up
done
host_address=10.77.0.1

# The two namespaces joined by a veth pair.
direct_wire() {
    ip link add "zk${id}a" type veth peer name "zk${id}b"
    ip link set "zk${id}a" netns "$a"
    ip link set "zk${id}b" netns "$b"
    ip -n "$a" addr add 10.77.0.1/24 dev "zk${id}a"
    ip -n "$b" addr add 10.77.0.2/24 dev "zk${id}b"
    ip -n "$a" link set "zk${id}a" up
    ip -n "$b" link set "zk${id}b" up
}

# The two and a third, the stranger's, on a bridge that floods every frame to every port.
hub_wire() {
    ip netns add "$c"
    ip netns add "$hub"
    ip -n "$hub" link add zkhub type bridge ageing_time 0
    ip -n "$hub" link set zkhub up
    local n=1
    for ns in "$a" "$b" "$c"; do
        ip link add "zk${id}h$n" type veth peer name "zk${id}p$n"
        ip link set "zk${id}h$n" netns "$hub"
        ip link set "zk${id}p$n" netns "$ns"
        ip -n "$hub" link set "zk${id}h$n" master zkhub up
        ip -n "$ns" addr add "10.77.0.$n/24" dev "zk${id}p$n"
        ip -n "$ns" link set "zk${id}p$n" up
        n=$((n + 1))
    done
    ip -n "$c" link set lo up
}

# A wire with delay and jitter: a tap in each namespace, each on a switch of its own, the two
# switches joined through wirefilter.
delayed_wire() {
    command -v wirefilter >/dev/null || skip "no wirefilter (vde2)"
    [[ -c /dev/net/tun ]] || skip "no /dev/net/tun for the taps"
    local ns tap sock
    for side in a b; do
        ns=zknet-$id-$side
        tap=zkt${id}$side
        sock=$work/switch-$side
        ip -n "$ns" tuntap add "$tap" mode tap
        ip netns exec "$ns" vde_switch --daemon --pidfile "$work/switch-$side.pid" -s "$sock" \
            -t "$tap"
    done
    wirefilter -v "$work/switch-a:$work/switch-b" -d "${delay:-75+10}" --daemon \
        --pidfile "$work/wirefilter.pid"
    ip -n "$a" addr add 10.78.0.1/24 dev "zkt${id}a"
    ip -n "$b" addr add 10.78.0.2/24 dev "zkt${id}b"
    ip -n "$a" link set "zkt${id}a" up
    ip -n "$b" link set "zkt${id}b" up
    host_address=10.78.0.1
}

lossy_input() {
    command -v nft >/dev/null || skip "no nft (nftables)"
    local ns
    for ns in "$a" "$b"; do
        ip netns exec "$ns" nft -f - <<NFT
table inet zkloss {
    chain in {
        type filter hook input priority 0;
        udp dport $port numgen random mod 100 < ${loss:-5} drop
        udp sport $port numgen random mod 100 < ${loss:-5} drop
    }
}
NFT
    done
}

# start_host [RUNNER-ARGS...]: the host in namespace a; its code once it waits.
start_host() {
    ip netns exec "$a" "$runner" --script "$scripts/${blue:-blue}.script" --out "$work/blue" --seed 17418 \
        --host "$port" --frame-hashes "$work/blue.hashes" --field-hashes "$work/blue.fields" \
        "$@" >"$work/host.out" 2>"$work/host.err" &
    host_pid=$!
    pids+=($host_pid)
    code=""
    until [[ -n $code ]]; do
        kill -0 "$host_pid" 2>/dev/null || fail "the host ended before it wrote a code= line"
        sleep 0.1
        code=$(sed -n 's/^code=//p' "$work/host.err")
    done
}

# wait_for FILE TEXT: until a game writes TEXT (or has ended without).
wait_for() {
    until grep -q "$2" "$1"; do
        kill -0 "$host_pid" 2>/dev/null || fail "the host ended before it said \"$2\""
        sleep 0.1
    done
}

# The link dead for a while, both ways, by a rule in the host's namespace.
cut_link() {
    ip netns exec "$a" nft -f - <<NFT
table inet zkcut {
    chain in { type filter hook input priority 0; udp dport $port drop; }
    chain out { type filter hook output priority 0; udp sport $port drop; }
}
NFT
    sleep "$1"
    ip netns exec "$a" nft delete table inet zkcut
}

# start_joiner [SCRIPT]
start_joiner() {
    ip netns exec "$b" "$runner" --script "${1:-$scripts/${green:-green}.script}" --out "$work/green" \
        --join "$host_address:$port" "$code" --frame-hashes "$work/green.hashes" \
        --field-hashes "$work/green.fields" >"$work/join.out" 2>"$work/join.err" &
    join_pid=$!
    pids+=($join_pid)
}

# The match was played to its end, the same on both sides.
same_whole_match() {
    wait "$host_pid" || fail "the host ended with status $?"
    wait "$join_pid" || fail "the joiner ended with status $?"
    [[ -s $work/blue.hashes ]] || fail "no frames confirmed"
    cmp "$work/blue.hashes" "$work/green.hashes" ||
        fail "the frame hashes differ: $(wc -l <"$work/blue.hashes") and $(wc -l <"$work/green.hashes") frames; $(diff "$work/blue.hashes" "$work/green.hashes" | head -n 4 | tr '\n' ' ')"
    local rounds
    rounds=$(awk '{print $1}' "$work/blue.hashes" | sort -u | wc -l)
    ((rounds >= 3)) || fail "only $rounds rounds played"
    echo "$(wc -l <"$work/blue.hashes") frames in $rounds rounds, the same on both sides"
    grep -h '^zirkovad-headless: net:' "$work/host.err" "$work/join.err"
}

case $case in
    clean)
        direct_wire
        start_host
        start_joiner
        sleep 8
        # A stranger on the peer's own machine, and one from an address of its own.
        for size in 1 40 600 5000 60000; do
            ip netns exec "$b" bash -c "head -c $size /dev/urandom >/dev/udp/10.77.0.1/$port" || true
            ip netns exec "$a" bash -c "head -c $size /dev/urandom >/dev/udp/127.0.0.1/$port" || true
        done
        same_whole_match
        strangers=$(sed -n "s/.*strangers' packets \([0-9]*\).*/\1/p" "$work/host.err")
        ((strangers > 0)) || fail "the stranger's packets were not counted"
        ;;
    lossy | loss30 | slow)
        [[ $case == loss30 ]] && loss=${loss:-30}
        [[ $case == slow ]] && delay=${delay:-300+20} loss=${loss:-15}
        delayed_wire
        lossy_input
        start_host
        start_joiner
        same_whole_match
        # The host's script ends first: the joiner may give up on it afterwards, not the host.
        ! grep -h "the other player is gone" "$work/host.err" || fail "the host gave up on the joiner"
        ;;
    outage)
        direct_wire
        start_host
        start_joiner
        wait_for "$work/host.err" "the other player joined"
        sleep 6  # into the first round
        n=0
        for seconds in ${outages:-5 10 20}; do
            cut_link "$seconds"
            n=$((n + 1))
            until (($(grep -c "the other player is back" "$work/host.err") >= n)); do
                kill -0 "$host_pid" 2>/dev/null || fail "the host ended in outage $n"
                sleep 0.1
            done
            sleep 4
        done
        same_whole_match
        grep -h "the other player is \(silent\|back\)" "$work/host.err" "$work/join.err"
        [[ $(grep -c "the other player is back" "$work/host.err") -eq $n ]] ||
            fail "the host did not wait out each of the $n outages"
        ;;
    attack)
        hub_wire
        py=/usr/bin/python3  # Debian's, with Debian's scapy
        "$py" -c 'import scapy' 2>/dev/null || skip "no python3-scapy"
        start_host
        ip netns exec "$c" "$py" "$here/net_attacker.py" spam "zk${id}p3" 10.77.0.1 "$port" 8 \
            >"$work/spam.out" 2>"$work/spam.err" &
        spam_pid=$!
        pids+=($spam_pid)
        sleep 4  # the spam fills the host's room for callers meanwhile, and goes on
        joining=$(date +%s%N)
        start_joiner
        wait_for "$work/host.err" "the other player joined"
        echo "the joiner got in after $((($(date +%s%N) - joining) / 1000000)) ms of spam"
        ip netns exec "$c" "$py" "$here/net_attacker.py" match "zk${id}p3" 10.77.0.1 "$port" \
            10.77.0.2 25 >"$work/attack.out" 2>"$work/attack.err" &
        attack_pid=$!
        pids+=($attack_pid)
        wait "$spam_pid" || fail "the half-open spam failed: $(cat "$work/spam.err")"
        same_whole_match
        wait "$attack_pid" || fail "the attacker failed: $(cat "$work/attack.out" "$work/attack.err")"
        cat "$work/spam.out" "$work/attack.out"
        forged=$(sed -n 's/.* forged \([0-9]*\), replayed \([0-9]*\).*/\1 \2/p' "$work/host.err")
        read -r forged replayed <<<"$forged"
        ((forged > 0 && replayed > 0)) || fail "the host counted no forged or no replayed datagrams"
        sent_away=$(sed -n 's/.*callers sent away \([0-9]*\).*/\1/p' "$work/host.err")
        ((sent_away > 0)) || fail "the spam did not fill the host's room for callers"
        ;;
    long)
        # A round of more than 65,535 frames, matches run as fast as the keys go to and fro.
        direct_wire
        export ZIRKOVAD_NET_UNPACED=1
        blue=long_blue green=long_green
        start_host
        start_joiner
        wait "$host_pid" || fail "the host ended with status $?"
        wait "$join_pid" || fail "the joiner ended with status $?"
        cmp "$work/blue.hashes" "$work/green.hashes" || fail "the frame hashes differ"
        last=$(tail -n 1 "$work/blue.hashes")
        [[ $last == "1 "* ]] && (($(cut -d' ' -f2 <<<"$last") > 65535)) ||
            fail "the round ended before frame 65,536: $last"
        echo "round 1 went to frame $(cut -d' ' -f2 <<<"$last"), the same on both sides"
        ;;
    killed)
        direct_wire
        start_host
        start_joiner
        wait_for "$work/host.err" "the other player joined"
        sleep 8
        kill -KILL "$join_pid"
        wait_for "$work/host.err" "the other player is silent; waiting"
        wait_for "$work/host.err" "the other player is gone (silent for"
        wait "$host_pid" || fail "the host ended with status $?"
        grep -q '^exit=' "$work/host.out" || fail "no exit report"
        ;;
    desync)
        direct_wire
        start_host --desync-at 1:40
        start_joiner
        wait "$host_pid" || fail "the host ended with status $?"
        wait "$join_pid" || fail "the joiner ended with status $?"
        for side in host join; do
            grep -q "the two games differ from round 1 frame 40;" "$work/$side.err" ||
                fail "the $side did not name round 1 frame 40"
        done
        [[ $(tail -n 1 "$work/blue.hashes") == "1 40 "* ]] || fail "the host went on past the frame"
        [[ -s $work/green.fields ]] || fail "no field hashes written"
        echo "both sides stopped at round 1 frame 40"
        ;;
    stopped)
        head -n 120 "$scripts/green.script" >"$work/green.short"
        direct_wire
        start_host
        start_joiner "$work/green.short"
        wait "$join_pid" || fail "the joiner ended with status $?"
        wait "$host_pid" || fail "the host ended with status $?"
        [[ $(cat "$work/join.out") == exit=stopped ]] || fail "the joiner's script did not end first"
        [[ -s $work/green.hashes ]] || fail "no frames confirmed"
        cmp "$work/blue.hashes" "$work/green.hashes" || fail "the frame hashes differ"
        echo "$(wc -l <"$work/green.hashes") frames, the same on both sides"
        ;;
    *)
        echo "unknown case $case" >&2
        exit 64
        ;;
esac
