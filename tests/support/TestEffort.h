#pragma once

#include <cstdlib>

// Under an emulated processor every instruction costs tens of times more than
// on the real one. The emulated runs set TAMSEL_TEST_EMULATED; a test that
// sweeps a very large set of inputs then takes an evenly spread sample of it,
// the full sweep having run on the real processor's instruction sets.
inline bool runsEmulated() noexcept
{
    const auto* value = std::getenv ("TAMSEL_TEST_EMULATED");
    return value != nullptr && *value != '\0' && *value != '0';
}

// Every step-th input of a sweep under emulation, every input otherwise. A
// prime step lands on every residue of the low bits in turn.
inline unsigned sweepStep (unsigned emulatedStep) noexcept
{
    return runsEmulated() ? emulatedStep : 1u;
}
