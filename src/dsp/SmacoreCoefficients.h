#pragma once

#include <array>
#include <cstddef>

namespace smacore
{
/** Normalised coefficients of one filter section, in the order b0, b1, (b2,)
    a1, (a2): three values for a first-order section, five for a second-order
    one. Fixed storage, so assigning a new set never allocates. */
class Coefficients
{
public:
    static constexpr size_t capacity = 16;

    /** The first-order identity: b0 = 1, b1 = 0, a1 = 0. */
    Coefficients() noexcept;

    /** Takes N raw values (b..., a0, a...) and stores the other N - 1 divided
        by a0. An a0 of exactly 0 gives an all-zero set (silence) rather than
        infinities. */
    template <size_t N>
    void assignImpl (const double* values) noexcept
    {
        static_assert (N % 2 == 0 && N >= 4 && N <= capacity, "b and a halves of equal length");
        const auto a0 = values[N / 2];
        const auto factor = a0 == 0.0 ? 0.0 : 1.0 / a0;

        size_t out = 0;
        for (size_t i = 0; i < N; ++i)
            if (i != N / 2)
                coefficients[out++] = values[i] * factor;

        size = N - 1;
    }

    template <size_t N>
    void assign (const std::array<double, N>& values) noexcept { assignImpl<N> (values.data()); }

    size_t getFilterOrder() const noexcept { return (size - 1) / 2; }
    size_t getNumValues() const noexcept   { return size; }
    const double* getRawCoefficients() const noexcept { return coefficients.data(); }

private:
    std::array<double, capacity> coefficients {};
    size_t size = 0;
};
} // namespace smacore
