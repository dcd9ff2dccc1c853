// Writes a small seed corpus for every fuzz target with the test writers:
//   fuzz_seeds <dir>   ->   <dir>/archive/, <dir>/lzhuf/, <dir>/rle/, ...
// The seeds themselves are registered by seeds/*.cpp.
#include "seeds/seeds.h"

#include "support/archive_writer.h"

#include <cstdio>
#include <utility>

namespace vorn::fuzz {

namespace {

// The vector is a function-local static, so it is built on the first call. A SeedRegistration
// constructed during static initialization of another source file can append to it whatever order
// those files are initialized in.
std::vector<std::pair<std::string, SeedFunction>>& Registry()
{
    static std::vector<std::pair<std::string, SeedFunction>> r;
    return r;
}

} // namespace

SeedSink::SeedSink(std::filesystem::path dir, std::string target) : dir_(std::move(dir) / target)
{
    std::filesystem::create_directories(dir_);
}

void SeedSink::Put(int n, const std::vector<uint8_t>& bytes)
{
    // The number alone tells a target's seeds apart, so reusing one within a target gives the same
    // path.
    vorn::test::WriteFileBytes((dir_ / ("seed_" + std::to_string(n))).string(), bytes);
}

SeedRegistration::SeedRegistration(const char* target, SeedFunction fn) { Registry().emplace_back(target, fn); }

std::vector<uint8_t> SeedPattern(size_t n, int seed)
{
    std::vector<uint8_t> v(n);
    // Runs of 7 zeros alternate with 14 varied bytes below 13: with seed 3, indexes 0 to 6 give 0,
    // index 7 gives 21 % 13 = 8.
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>((i / 7 % 3 == 0) ? 0 : (i * seed) % 13);
    return v;
}

std::vector<uint8_t> WithPrefix(std::vector<uint8_t> prefix, const std::vector<uint8_t>& rest)
{
    prefix.insert(prefix.end(), rest.begin(), rest.end());
    return prefix;
}

} // namespace vorn::fuzz

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus directory>\n", argv[0]);
        return 2;
    }
    for (auto& [target, fn] : vorn::fuzz::Registry()) {
        vorn::fuzz::SeedSink sink(argv[1], target);
        fn(sink);
    }
    return 0;
}
