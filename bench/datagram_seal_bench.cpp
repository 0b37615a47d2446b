// The processor time the link's authentication costs: a seal and its check per datagram, at the
// sizes a match sends (keys of a frame, and a datagram with hashes), and one key exchange.
#include <benchmark/benchmark.h>

#include <vector>

#include "net/code_exchange.h"
#include "net/datagram_seal.h"
#include "net/join_code.h"

namespace {

void sealAndOpen(benchmark::State& state) {
    net::startCrypto();
    const net::LinkKey key{1, 2, 3};
    net::DatagramSealer sealer(key);
    net::DatagramOpener opener(key);
    const std::vector<uint8_t> datagram(static_cast<size_t>(state.range(0)), 0x5A);
    const std::span<const uint8_t> parts[] = {datagram};
    std::vector<uint8_t> sealed;
    for (auto _ : state) {
        sealer.seal(parts, sealed);
        benchmark::DoNotOptimize(opener.open(sealed));
    }
}
BENCHMARK(sealAndOpen)->Arg(40)->Arg(200)->Arg(1200);

void keyExchange(benchmark::State& state) {
    net::startCrypto();
    const net::JoinCode code = *net::parseJoinCode("ABCD2345");
    for (auto _ : state) {
        net::CodeExchange joiner(net::CodeExchange::Role::joiner, code);
        net::CodeExchange host(net::CodeExchange::Role::host, code);
        benchmark::DoNotOptimize(host.finish(joiner.element()));
        benchmark::DoNotOptimize(joiner.finish(host.element()));
        benchmark::DoNotOptimize(joiner.checkProof(host.proof()));
    }
}
BENCHMARK(keyExchange);

}  // namespace
