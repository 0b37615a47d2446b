#!/usr/bin/env bash
# A host behind a home router asks it to forward its port, and a player on the internet joins
# through that mapping. Three network namespaces: the host's home network, the router (Debian's
# miniupnpd on nftables, with a public-range address on its outer side, since it refuses to map
# for private ones), and the internet beyond it.
#   port_mapping.sh RUNNER CASE
# CASE: upnp     the router speaks only UPnP IGD
#       natpmp   the router speaks only NAT-PMP
#       none     no router answers: one line says so and what to do
#       off      --no-port-mapping: a router that speaks both gets no request at all and forwards
#                nothing; one line says that none was asked for and what to do, and a player at
#                home joins as usual
#       window   RUNNER is the window's game: it hosts, prints the join line for the internet
#                (UPnP), and crashes, when only the signal handler can remove the mapping
# In the first two the mapping is made, the joiner on the internet gets in through it, and the
# router holds no mapping after the host's end.
# Needs root (namespaces); exits 77, which CTest counts as skipped, without it.
set -euo pipefail

runner=$(readlink -f "${1:?usage: port_mapping.sh RUNNER CASE}")
case=${2:?usage: port_mapping.sh RUNNER CASE}

skip() {
    echo "SKIP: $*"
    exit 77
}
fail() {
    echo "FAIL: $*" >&2
    for f in "$work"/*.err "$work"/*.log; do
        [[ -e $f ]] && { echo "--- $f" >&2; cat "$f" >&2; }
    done
    exit 1
}

((EUID == 0)) || skip "network namespaces need root"
command -v ip >/dev/null || skip "no ip (iproute2)"
command -v nft >/dev/null || skip "no nft (nftables)"

id=$$
home=zkmap-$id-home
router=zkmap-$id-router
internet=zkmap-$id-internet
port=4717
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}" ${xvfb_pid:-} $(cat "$work"/*.pid 2>/dev/null); do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    for ns in "$home" "$router" "$internet"; do
        ip netns del "$ns" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

lan=zm${id}l
wan=zm${id}w
ip netns add "$home" || skip "cannot make network namespaces here"
ip netns add "$router"
ip netns add "$internet"
ip link add "$lan" type veth peer name "zm${id}h"
ip link set "$lan" netns "$router"
ip link set "zm${id}h" netns "$home"
ip link add "$wan" type veth peer name "zm${id}i"
ip link set "$wan" netns "$router"
ip link set "zm${id}i" netns "$internet"
ip -n "$home" addr add 192.168.77.2/24 dev "zm${id}h"
ip -n "$router" addr add 192.168.77.1/24 dev "$lan"
# A public-range address on a link that exists only between these namespaces.
public=11.22.33.1
ip -n "$router" addr add "$public/24" dev "$wan"
ip -n "$internet" addr add 11.22.33.2/24 dev "zm${id}i"
for ns in "$home" "$router" "$internet"; do
    ip -n "$ns" link set lo up
done
ip -n "$home" link set "zm${id}h" up
ip -n "$router" link set "$lan" up
ip -n "$router" link set "$wan" up
ip -n "$internet" link set "zm${id}i" up

# A router that forwards and masquerades, which in the case "none" answers neither NAT-PMP nor UPnP.
ip -n "$home" route add default via 192.168.77.1
ip netns exec "$router" sysctl -q -w net.ipv4.ip_forward=1
if [[ $case != none ]]; then
    command -v miniupnpd >/dev/null || skip "no miniupnpd (miniupnpd-nftables)"
    # The tables miniupnpd fills, a masquerading router, and nothing new from outside but what it
    # forwards (and NAT-PMP, which it only answers on the inside anyway).
    ip netns exec "$router" nft -f - <<NFT
table inet filter {
    chain forward {
        type filter hook forward priority 0; policy drop;
        jump miniupnpd
        ct state established,related accept
        iifname "$lan" oifname "$wan" accept
    }
    chain miniupnpd {
    }
    counter asked {
    }
    chain input {
        type filter hook input priority 0; policy accept;
        iifname "$lan" ip saddr 192.168.77.2 counter name asked
        iifname "$wan" ct state new udp dport != 5351 drop
        iifname "$wan" ct state new tcp dport 0-65535 drop
    }
    chain prerouting {
        type nat hook prerouting priority -100; policy accept;
        jump prerouting_miniupnpd
    }
    chain postrouting {
        type nat hook postrouting priority 100; policy accept;
        jump postrouting_miniupnpd
        oifname "$wan" masquerade
    }
    chain prerouting_miniupnpd {
    }
    chain postrouting_miniupnpd {
    }
}
NFT
    upnp=no natpmp=no
    [[ $case == upnp || $case == window || $case == off ]] && upnp=yes
    [[ $case == natpmp || $case == off ]] && natpmp=yes
    cat >"$work/miniupnpd.conf" <<CONF
ext_ifname=$wan
listening_ip=$lan
http_port=5000
enable_upnp=$upnp
enable_natpmp=$natpmp
secure_mode=yes
system_uptime=yes
uuid=3d3cec3a-8cf0-11e0-98ee-001a6bd2d07b
lease_file=$work/upnp.leases
minissdpdsocket=$work/minissdpd.sock
allow 1024-65535 192.168.77.0/24 1024-65535
deny 0-65535 0.0.0.0/0 0-65535
CONF
    ip netns exec "$router" miniupnpd -f "$work/miniupnpd.conf" -d -P "$work/miniupnpd.pid" \
        >"$work/miniupnpd.log" 2>&1 &
    pids+=($!)
    # Ready once it listens: the NAT-PMP port, or UPnP's HTTP port.
    for _ in $(seq 100); do
        if ip netns exec "$router" ss -lnu | grep -q ':5351 ' ||
            ip netns exec "$router" ss -lnt | grep -q ':5000 '; then
            break
        fi
        sleep 0.05
    done
fi

# The forwarding rules miniupnpd keeps for the host's port.
mapped_rules() {
    ip netns exec "$router" nft list chain inet filter prerouting_miniupnpd 2>/dev/null |
        grep -c "dport $port" || true
}

# What the home network sent to the router itself: NAT-PMP, UPnP's search and its HTTP.
router_asked() {
    ip netns exec "$router" nft list counter inet filter asked | sed -n 's/.*packets \([0-9]*\).*/\1/p'
}

if [[ $case == window ]]; then
    command -v Xvfb >/dev/null || skip "no Xvfb"
    if [[ -z ${DISPLAY:-} ]] || ! timeout 5 xdpyinfo >/dev/null 2>&1; then
        Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1024x768x24 3>"$work/display" \
            >"$work/xvfb.log" 2>&1 &
        xvfb_pid=$!
        for _ in $(seq 100); do
            [[ -s $work/display ]] && break
            sleep 0.1
        done
        export DISPLAY=:$(cat "$work/display")
    fi
    ip netns exec "$home" env DISPLAY="$DISPLAY" XDG_CONFIG_HOME="$work/config" \
        SDL_AUDIODRIVER=dummy "$runner" --host "$port" >"$work/window.out" 2>"$work/window.err" &
    window_pid=$!
    pids+=($window_pid)
    for _ in $(seq 200); do
        grep -q "^  zirkovad --join $public:$port " "$work/window.out" && break
        sleep 0.05
    done
    grep -q "^From the internet (the router forwards UDP port $port by UPnP) they start:" \
        "$work/window.out" || fail "the window told no join line for the internet"
    grep -q "^  zirkovad --join $public:$port [A-Z0-9]*\$" "$work/window.out" ||
        fail "the window's join line has not the public address"
    (($(mapped_rules) > 0)) || fail "the router forwards nothing"
    sleep 1  # the window open and playing
    if ldd "$runner" | grep -q libasan; then
        # The sanitizers take the crash signals: a second request to stop while the first is
        # served goes the same way.
        kill -TERM "$window_pid"
        kill -HUP "$window_pid"
    else
        kill -SEGV "$window_pid"
    fi
    status=0
    wait "$window_pid" || status=$?
    ((status == 1)) || fail "the window ended with status $status, not 1"
    (($(mapped_rules) == 0)) || fail "the router still forwards the port after the window ended"
    echo "the window told the public join line, and its end removed the mapping"
    exit 0
fi

# A host whose script waits a moment after the joiner is in, and then ends.
printf 'wait 60\n' >"$work/short.script"
host_options=()
[[ $case == off ]] && host_options=(--no-port-mapping)
ip netns exec "$home" "$runner" --script "$work/short.script" --out "$work/host" --host "$port" \
    "${host_options[@]}" >"$work/host.out" 2>"$work/host.err" &
host_pid=$!
pids+=($host_pid)
started=$(date +%s%N)
for _ in $(seq 200); do
    grep -q '^mapping=' "$work/host.err" && break
    sleep 0.05
done
echo "the host knew the router's answer after $((($(date +%s%N) - started) / 1000000)) ms"
mapping=$(sed -n 's/^mapping=//p' "$work/host.err")
[[ -n $mapping ]] || fail "the host told nothing about a port mapping"
code=$(sed -n 's/^code=//p' "$work/host.err")

# one_mapping_line WHY: the host says in one line that it has no mapping, why, and what to do.
one_mapping_line() {
    local lines
    lines=$(grep -c 'port mapping' "$work/host.err" || true)
    ((lines == 1)) || fail "$lines lines about the mapping, not one"
    grep -q "^zirkovad-headless: no port mapping ($1): to play over the internet, forward UDP port $port to this machine on the router by hand, or play online from the page\$" \
        "$work/host.err" || fail "the line does not say \"$1\" and what to do"
    grep -h 'port mapping' "$work/host.err"
}

# join_and_play NAMESPACE ADDRESS: a player there joins the host at ADDRESS and plays the short
# script to its end; the host ends after it.
join_and_play() {
    ip netns exec "$1" "$runner" --script "$work/short.script" --out "$work/join" \
        --join "$2:$port" "$code" >"$work/join.out" 2>"$work/join.err" &
    join_pid=$!
    pids+=($join_pid)
    wait "$join_pid" || fail "the joiner ended with status $?"
    wait "$host_pid" || fail "the host ended with status $?"
    grep -q '^exit=stopped' "$work/join.out" || fail "the joiner did not play to the script's end"
}

if [[ $case == none ]]; then
    [[ $mapping == none ]] || fail "a mapping without a router: $mapping"
    one_mapping_line "no router answered NAT-PMP or UPnP"
    kill "$host_pid"
    exit 0
fi

if [[ $case == off ]]; then
    [[ $mapping == off ]] || fail "mapping=$mapping, not off"
    one_mapping_line "not asked for, --no-port-mapping"
    # A whole game with a player at home: the host's life from start to end, not a moment of it.
    join_and_play "$home" "192.168.77.2"
    asked=$(router_asked)
    [[ $asked == 0 ]] || fail "the router got $asked packets from the host"
    (($(mapped_rules) == 0)) || fail "the router forwards the port"
    echo "the host asked the router nothing, and a player at home joined"
    exit 0
fi

expected=$([[ $case == upnp ]] && echo UPnP || echo NAT-PMP)
[[ $mapping == "$expected $public:$port" ]] || fail "mapping=$mapping, not $expected $public:$port"
grep -q "^zirkovad-headless:   zirkovad --join $public:$port $code\$" "$work/host.err" ||
    fail "no join line with the public address"
(($(mapped_rules) > 0)) || fail "the router forwards nothing"
(($(router_asked) > 0)) || fail "the router's count of requests counted none"
echo "the host was given $mapping"

# The other player on the internet joins the router's public address.
join_and_play "$internet" "$public"
received=$(sed -n 's/.*received \([0-9]*\) B;.*/\1/p' "$work/host.err")
((received > 0)) || fail "nothing from the joiner reached the host"
echo "the joiner got in through the router; the host received $received B"

remaining=$(mapped_rules)
((remaining == 0)) || fail "the router still forwards the port after the host ended"
echo "the mapping was removed at the host's end"
