#pragma once

/** Filter state values at or below this size are flushed to 0 after each
    block, so a decay never reaches the slow denormal range. It sits far below
    any audible level (about -300 dB): a state that merely passes near 0 while
    the signal runs is flushed too, and with a coarser threshold that would make
    the output depend on where the host cuts its blocks. */
constexpr double stateSnapThreshold = 1.0e-15;
