// Seed writers for the fuzz targets. Each seeds/*.cpp registers one function
// per target with VORN_FUZZ_SEEDS(target); fuzz_seeds runs them all.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vorn::fuzz {

// Where the seeds of one target go: Put(n, bytes) writes <dir>/<target>/seed_<n>.
class SeedSink {
public:
    SeedSink(std::filesystem::path dir, std::string target);
    void Put(int n, const std::vector<uint8_t>& bytes);

private:
    std::filesystem::path dir_;
};

using SeedFunction = void (*)(SeedSink& sink);

struct SeedRegistration {
    SeedRegistration(const char* target, SeedFunction fn);
};

// n bytes of a repeating, partly zero pattern.
std::vector<uint8_t> SeedPattern(size_t n, int seed);
std::vector<uint8_t> WithPrefix(std::vector<uint8_t> prefix, const std::vector<uint8_t>& rest);

} // namespace vorn::fuzz

#define VORN_FUZZ_SEEDS_CAT2(a, b) a##b
#define VORN_FUZZ_SEEDS_CAT(a, b) VORN_FUZZ_SEEDS_CAT2(a, b)
#define VORN_FUZZ_SEEDS(target)                                                                              \
    static void VORN_FUZZ_SEEDS_CAT(SeedsOf_, target)(::vorn::fuzz::SeedSink & sink);                       \
    static ::vorn::fuzz::SeedRegistration VORN_FUZZ_SEEDS_CAT(seedsReg_, target)(#target,                   \
                                                                              &VORN_FUZZ_SEEDS_CAT(SeedsOf_, target)); \
    static void VORN_FUZZ_SEEDS_CAT(SeedsOf_, target)([[maybe_unused]] ::vorn::fuzz::SeedSink & sink)
