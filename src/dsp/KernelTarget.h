#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Which instruction set the run-time dispatch picks for the vector kernels.
// Every kernel file is compiled for the same set of targets, so what the
// dispatch picks here is what it picks for each of them. Used by the tests
// to run the fast forms on each target in turn and by the benchmarks to say
// which one they measured.
namespace KernelTarget
{
// The target the next dispatched kernel call runs (one of Highway's target bits).
int64_t current() noexcept;

// The targets the kernels are compiled for, best first, whether or not this
// processor can run them.
std::vector<int64_t> compiled();

// The target bit with the given name (as nameOf gives it), or 0 if none of
// the compiled targets has that name.
int64_t named (const std::string& name);

// Whether this processor can run the target, whatever the dispatch is
// currently restricted to.
bool runsHere (int64_t target) noexcept;

std::string nameOf (int64_t target);

// Restricts the dispatch to one target (0 lifts the restriction).
void restrictTo (int64_t target) noexcept;
} // namespace KernelTarget
