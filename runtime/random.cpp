#include "random.h"

namespace rt {

std::uint64_t SeededRandom::os_seed()
{
    std::random_device device;
    return (std::uint64_t { device() } << 32) ^ device();
}

float SeededRandom::next()
{
    // 24 bits are exactly what a float's significand holds: k / 2^24 is exact and below 1.
    const auto bits = static_cast<std::uint32_t>(m_engine() >> 40);
    return static_cast<float>(bits) * 0x1p-24f;
}

} // namespace rt
