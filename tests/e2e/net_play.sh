#!/usr/bin/env bash
# Two headless runners play over real UDP between two network namespaces joined by a veth pair.
#   net_play.sh RUNNER CASE
# CASE: clean    a whole match; both frame-hash files identical; garbage and oversized packets
#                from a stranger meanwhile are dropped and counted
#       lossy    the same through a wire with 75 +- 10 ms each way (vde2's wirefilter) and 5 %
#                of the datagrams dropped on each side (nftables); delay=MS+JITTER and
#                loss=PERCENT in the environment change them, for measurements
#       killed   the joiner is killed mid-match: the host says so within 5 s and goes on alone
#       desync   the host's game is made to differ at a frame: both stop, naming that frame
#       stopped  the joiner's script ends mid-match: both frame-hash files hold the same frames,
#                those both games confirmed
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
port=4717
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}" $(cat "$work"/*.pid 2>/dev/null); do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    ip netns del "$a" 2>/dev/null || true
    ip netns del "$b" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

ip netns add "$a" || skip "cannot make network namespaces here"
ip netns add "$b"
ip link add "zk${id}a" type veth peer name "zk${id}b"
ip link set "zk${id}a" netns "$a"
ip link set "zk${id}b" netns "$b"
ip -n "$a" addr add 10.77.0.1/24 dev "zk${id}a"
ip -n "$b" addr add 10.77.0.2/24 dev "zk${id}b"
for ns in "$a" "$b"; do
    ip -n "$ns" link set lo up
done
ip -n "$a" link set "zk${id}a" up
ip -n "$b" link set "zk${id}b" up
host_address=10.77.0.1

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
    ip netns exec "$a" "$runner" --script "$scripts/blue.script" --out "$work/blue" --seed 17418 \
        --host "$port" --frame-hashes "$work/blue.hashes" --field-hashes "$work/blue.fields" \
        "$@" >"$work/host.out" 2>"$work/host.err" &
    host_pid=$!
    pids+=($host_pid)
    code=""
    for _ in $(seq 100); do
        code=$(sed -n 's/^code=//p' "$work/host.err")
        [[ -n $code ]] && return 0
        sleep 0.1
    done
    fail "the host wrote no code= line"
}

# start_joiner [SCRIPT]
start_joiner() {
    ip netns exec "$b" "$runner" --script "${1:-$scripts/green.script}" --out "$work/green" \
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
    cmp "$work/blue.hashes" "$work/green.hashes" || fail "the frame hashes differ"
    local rounds
    rounds=$(awk '{print $1}' "$work/blue.hashes" | sort -u | wc -l)
    ((rounds >= 3)) || fail "only $rounds rounds played"
    echo "$(wc -l <"$work/blue.hashes") frames in $rounds rounds, the same on both sides"
    grep -h '^zirkovad-headless: net:' "$work/host.err" "$work/join.err"
}

case $case in
    clean)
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
    lossy)
        delayed_wire
        lossy_input
        start_host
        start_joiner
        same_whole_match
        ;;
    killed)
        start_host
        start_joiner
        sleep 10
        kill -KILL "$join_pid"
        killed_at=$SECONDS
        until grep -q "the other player is gone" "$work/host.err"; do
            ((SECONDS - killed_at <= 6)) || fail "the host did not notice within 5 s"
            sleep 0.1
        done
        echo "the host noticed after $((SECONDS - killed_at)) s"
        wait "$host_pid" || fail "the host ended with status $?"
        grep -q '^exit=' "$work/host.out" || fail "no exit report"
        ;;
    desync)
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
