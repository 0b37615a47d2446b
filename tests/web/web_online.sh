#!/usr/bin/env bash
# Two pages play each other over WebRTC, each in Chromium in a network namespace of its own
# behind a NAT router namespace of its own (nftables masquerade), with coturn as STUN and TURN
# server in a "public" namespace between the routers:
#
#   LAN a (10.1.0.2) - router a - public (198.51.100.1, coturn) - router b - LAN b (10.2.0.2)
#
#   web_online.sh SITE [ARGS...]  sets it up, runs web_online.mjs (node --test with ARGS, such as
#                                 --test-name-pattern=figures), takes it all down again
#   web_online.sh --ctl ID WHAT   changes a running set-up (for the test): "cone" or "symmetric"
#                                 (router b's mapping), "wire MS LOSS" (router a's link to the
#                                 public side: MS each way, LOSS % lost each way)
# Needs root; exits 77 (skipped) without it or without Chromium, coturn, nft or wirefilter.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)

names() {
    id=$1
    pub=zko-$id-pub
    ra=zko-$id-ra
    rb=zko-$id-rb
    la=zko-$id-a
    lb=zko-$id-b
    work=/tmp/zirkovad-online-$id
}

# The router's tables: a cone-like NAT by default, "fully-random" makes its mapping symmetric.
# New connections from the public side are dropped at the router itself, or the peer's first
# check would take the port the router's own mapping needs.
router_rules() {
    local ns=$1 lan=$2 random=${3:-}
    ip netns exec "$ns" nft -f - <<NFT
table ip zko
flush table ip zko
table ip zko {
    chain post {
        type nat hook postrouting priority srcnat; policy accept;
        oifname "wan" ip saddr $lan masquerade $random
    }
    chain inp {
        type filter hook input priority filter; policy accept;
        iifname "wan" ct state new drop
    }
    chain filt {
        type filter hook forward priority filter; policy drop;
        ct state established,related accept
        iifname "lan" oifname "wan" accept
    }
}
NFT
    ip netns exec "$ns" conntrack -F >/dev/null 2>&1 || true
}

# Router a's link to the public side runs through wirefilter: delay and loss each way.
wire() {
    local ms=$1 loss=$2
    local old
    old=$(cat "$work/wirefilter.pid" 2>/dev/null || true)
    if [[ -n $old ]]; then
        kill "$old" 2>/dev/null || true
        for _ in $(seq 50); do
            kill -0 "$old" 2>/dev/null || break
            sleep 0.1
        done
    fi
    rm -f "$work/wirefilter.pid"
    ip netns exec "$pub" wirefilter -v "$work/switch:tap://zwb$id" -d "$ms" -l "$loss" --daemon \
        --pidfile "$work/wirefilter.pid" </dev/null >>"$work/wirefilter.log" 2>&1
    for _ in $(seq 50); do
        [[ -s $work/wirefilter.pid ]] && break
        sleep 0.1
    done
    sleep 0.3
}

if [[ ${1:-} == --ctl ]]; then
    names "$2"
    case $3 in
        cone) router_rules "$rb" 10.2.0.0/24 ;;
        symmetric) router_rules "$rb" 10.2.0.0/24 fully-random ;;
        wire) wire "$4" "$5" ;;
        *) exit 64 ;;
    esac
    exit 0
fi

site=$(readlink -f "${1:?usage: web_online.sh SITE}")
skip() {
    echo "SKIP: $*"
    exit 77
}
((EUID == 0)) || skip "network namespaces need root"
for tool in ip nft turnserver wirefilter vde_switch chromium; do
    command -v "$tool" >/dev/null || skip "no $tool"
done
[[ -c /dev/net/tun ]] || skip "no /dev/net/tun for the taps"

names $$
mkdir -p "$work"
cleanup() {
    for f in "$work"/*.pid; do
        [[ -s $f ]] && kill $(cat "$f") 2>/dev/null
    done
    for ns in "$la" "$lb" "$ra" "$rb" "$pub"; do
        ip netns pids "$ns" 2>/dev/null | xargs -r kill 2>/dev/null || true
    done
    sleep 0.2
    for ns in "$la" "$lb" "$ra" "$rb" "$pub"; do
        ip netns del "$ns" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

for ns in "$pub" "$ra" "$rb" "$la" "$lb"; do
    ip netns add "$ns" || skip "cannot make network namespaces here"
    ip -n "$ns" link set lo up
done
# veth: NS1 IF1 NS2 IF2
veth() {
    ip link add "zkv$id$2" type veth peer name "zkw$id$2"
    ip link set "zkv$id$2" netns "$1" name "$2"
    ip link set "zkw$id$2" netns "$3" name "$4"
    ip -n "$1" link set "$2" up
    ip -n "$3" link set "$4" up
}
ip -n "$pub" link add br0 type bridge
ip -n "$pub" link set br0 up
ip -n "$pub" addr add 198.51.100.1/24 dev br0
for side in a b; do
    router=zko-$id-r$side
    lan=zko-$id-$side
    net=$([[ $side == a ]] && echo 1 || echo 2)
    veth "$router" lan "$lan" eth
    ip -n "$router" addr add "10.$net.0.1/24" dev lan
    ip -n "$lan" addr add "10.$net.0.2/24" dev eth
    ip -n "$lan" route add default via "10.$net.0.1"
    veth "$router" wan "$pub" "up$side"
    ip -n "$router" addr add "198.51.100.$((net + 1))/24" dev wan
    ip netns exec "$router" sysctl -qw net.ipv4.ip_forward=1
    router_rules "$router" "10.$net.0.0/24"
done
# Router b is on the public bridge directly; router a through a hub and wirefilter.
ip -n "$pub" link set upb master br0
ip -n "$pub" link add wfa type bridge
ip -n "$pub" link set wfa up
ip -n "$pub" link set upa master wfa
ip -n "$pub" tuntap add "zwa$id" mode tap
ip -n "$pub" tuntap add "zwb$id" mode tap
ip -n "$pub" link set "zwa$id" master wfa
ip -n "$pub" link set "zwb$id" master br0
ip -n "$pub" link set "zwa$id" up
ip -n "$pub" link set "zwb$id" up
ip netns exec "$pub" vde_switch --daemon --hub --tap "zwa$id" --sock "$work/switch" \
    --pidfile "$work/switch.pid" </dev/null >"$work/switch.log" 2>&1
wire 0 0

# The LANs' ranges are not relayed to: a relay towards a peer's private address fails and
# coturn then drops the allocation.
ip netns exec "$pub" turnserver -n --listening-ip=198.51.100.1 --relay-ip=198.51.100.1 \
    --listening-port=3478 --min-port=49152 --max-port=49252 --realm=test --lt-cred-mech \
    --user=zk:test --fingerprint --no-tls --no-dtls --no-cli --no-rfc5780 \
    --denied-peer-ip=10.0.0.0-10.255.255.255 --log-file=stdout --simple-log \
    </dev/null >"$work/turn.log" 2>&1 &
echo $! >"$work/turn.pid"

# Each side serves the site to itself and runs Chromium inside its LAN.
for side in a b; do
    ns=zko-$id-$side
    mkdir -p "$work/home-$side"
    ip netns exec "$ns" python3 -m http.server 8000 --bind 127.0.0.1 --directory "$site" \
        </dev/null >"$work/http-$side.log" 2>&1 &
    echo $! >"$work/http-$side.pid"
    cat >"$work/chromium-$side" <<SH
#!/bin/sh
export HOME=$work/home-$side
exec ip netns exec $ns /usr/bin/chromium "\$@"
SH
    chmod +x "$work/chromium-$side"
done
for _ in $(seq 50); do
    ip netns exec "$la" bash -c 'echo >/dev/tcp/127.0.0.1/8000' 2>/dev/null &&
        ip netns exec "$lb" bash -c 'echo >/dev/tcp/127.0.0.1/8000' 2>/dev/null && break
    sleep 0.1
done

status=0
ZIRKOVAD_ONLINE_ID=$id ZIRKOVAD_ONLINE_CTL="$here/web_online.sh" \
    ZIRKOVAD_CHROMIUM_A="$work/chromium-a" ZIRKOVAD_CHROMIUM_B="$work/chromium-b" \
    node --test "${@:2}" "$here/web_online.mjs" || status=$?
if ((status != 0)); then
    echo "--- coturn" >&2
    tail -n 20 "$work/turn.log" >&2
fi
exit $status
