#include "seed.h"

#include <charconv>
#include <cstdlib>
#include <memory>

#include "runtime/random.h"

namespace seeded {

std::optional<std::uint64_t> parse(std::string_view text)
{
    if (text.empty() || text.size() > 20)
        return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9')
            return std::nullopt;
    std::uint64_t seed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seed);
    if (error != std::errc {} || end != text.data() + text.size())
        return std::nullopt;
    return seed;
}

std::optional<std::string> from_environment(rt::Form& form)
{
    const char* value = std::getenv("NUMORA_SEED");
    if (!value)
        return std::nullopt;
    const auto seed = parse(value);
    if (!seed)
        return "numora: NUMORA_SEED must be a decimal number of at most 64 bits, not \"" + std::string(value) + "\"";
    form.set_random(std::make_unique<rt::SeededRandom>(*seed));
    return std::nullopt;
}

} // namespace seeded
