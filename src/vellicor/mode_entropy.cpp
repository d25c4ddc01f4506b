#include "vellicor/modes.h"

void RunEntropyMode(const RunInput& /*run*/, std::ostream& /*out*/) { throw ModeNotAvailable("entropy"); }
