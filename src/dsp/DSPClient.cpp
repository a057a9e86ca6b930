#include "dsp/DSPClient.h"

namespace stk
{

// Defined out of line so the vtable lives in one translation unit.
DSPClient::~DSPClient() = default;

void DSPClient::sampleRateChanged (double, double) {}

} // namespace stk
