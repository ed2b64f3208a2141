#pragma once

// The run time's pseudo-random sequence: each call gives the next value of one sequence as a
// single-precision real in [0, 1), never 1. The value is built from 24 random bits, which a
// float holds exactly, so no rounding can carry it up to 1.

#include <cstdint>
#include <random>

namespace rt {

class Random {
public:
    virtual ~Random() = default;
    virtual float next() = 0;
};

class SeededRandom : public Random {
public:
    explicit SeededRandom(std::uint64_t seed)
        : m_engine(seed)
    {
    }
    // Seeded from the operating system, so that every launch gets fresh sheets.
    static std::uint64_t os_seed();

    float next() override;

private:
    std::mt19937_64 m_engine;
};

} // namespace rt
