#include "vellicor/modes.h"

void RunShuffleMode(const RunInput& /*run*/, std::ostream& /*out*/) { throw ModeNotAvailable("shuffle"); }
