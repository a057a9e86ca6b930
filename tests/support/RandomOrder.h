#pragma once

#include <juce_core/juce_core.h>

#include <numeric>
#include <utility>
#include <vector>

// The indices 0 .. count - 1 in an order drawn from the generator, so that a
// seeded test visits things in a random but repeatable order.
inline std::vector<int> randomOrder (int count, juce::Random& random)
{
    std::vector<int> order ((size_t) count);
    std::iota (order.begin(), order.end(), 0);

    for (auto i = order.size(); i > 1; --i)
        std::swap (order[i - 1], order[(size_t) random.nextInt ((int) i)]);

    return order;
}
