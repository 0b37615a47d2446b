# What a process has cost so far, read from /proc; sourced by the cost measurements.

hz=$(getconf CLK_TCK)

# Processor time of a whole process (every thread, living or ended) in clock ticks.
cpu_ticks() {
    awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"
}

# Voluntary context switches of all its threads: how often it went to sleep.
wakeups() {
    cat /proc/"$1"/task/*/status | awk '/^voluntary_ctxt_switches/ { n += $2 } END { print n }'
}

# core_share TICKS SECONDS: TICKS of processor time over SECONDS as a percentage of one core.
core_share() {
    awk -v t="$1" -v hz="$hz" -v s="$2" 'BEGIN { printf "%.2f", 100 * t / hz / s }'
}
