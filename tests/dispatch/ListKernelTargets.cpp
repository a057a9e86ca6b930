// Run once at configure time: prints the targets the kernels are compiled
// for, as a CMake list, so the test command gets one run per target.
#include "dsp/KernelTarget.h"

#include <iostream>

int main()
{
    const char* separator = "";
    for (auto target : KernelTarget::compiled())
    {
        std::cout << separator << KernelTarget::nameOf (target);
        separator = ";";
    }
    return 0;
}
