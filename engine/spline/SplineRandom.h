#pragma once
// The generator behind the Branch handling's random choice. Each world has one
// shared generator (splineRandom(world)); a follower given its own seed draws
// from its own, so a test or a replay sees the same choices every run.

#include <cstdint>

namespace ih {

class World;

class SplineRandom {
public:
    explicit SplineRandom(uint64_t seed = 0x1f2e3d4c5b6a7988ull) { setSeed(seed); }
    void setSeed(uint64_t seed) { state_ = seed; }
    /// SplitMix64: small state, no allocation, good spread for a few choices.
    uint64_t next() {
        uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    /// A whole number in [0, n); 0 when n < 1.
    int below(int n) { return n < 1 ? 0 : static_cast<int>(next() % static_cast<uint64_t>(n)); }

private:
    uint64_t state_ = 0;
};

/// The world's shared generator, made on first use.
SplineRandom& splineRandom(World& world);

}  // namespace ih
