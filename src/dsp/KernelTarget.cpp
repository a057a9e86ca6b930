// A probe compiled like every kernel file: once per target, picked at run time.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "dsp/KernelTarget.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>

#include "dsp/KernelTarget.h"

HWY_BEFORE_NAMESPACE();
namespace kerneltarget
{
namespace HWY_NAMESPACE
{
int64_t ThisTarget() { return HWY_TARGET; }
} // namespace HWY_NAMESPACE
} // namespace kerneltarget
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

namespace kerneltarget
{
HWY_EXPORT (ThisTarget);
} // namespace kerneltarget

namespace KernelTarget
{
namespace
{
// What the processor runs, asked before any restriction: Highway answers
// the restricted set once one is in force.
int64_t unrestrictedTargets() noexcept
{
    static const int64_t targets = hwy::SupportedTargets();
    return targets;
}
} // namespace

int64_t current() noexcept { return HWY_DYNAMIC_DISPATCH (kerneltarget::ThisTarget)(); }

std::vector<int64_t> compiled()
{
    std::vector<int64_t> targets;
    for (int64_t remaining = HWY_TARGETS; remaining != 0; remaining &= remaining - 1)
        targets.push_back (remaining & -remaining);
    return targets;
}

int64_t named (const std::string& name)
{
    for (auto target : compiled())
        if (name == hwy::TargetName (target))
            return target;
    return 0;
}

bool runsHere (int64_t target) noexcept { return (unrestrictedTargets() & target) != 0; }

std::string nameOf (int64_t target) { return hwy::TargetName (target); }

void restrictTo (int64_t target) noexcept
{
    unrestrictedTargets();
    hwy::SetSupportedTargetsForTest (target);
}
} // namespace KernelTarget

#endif // HWY_ONCE
