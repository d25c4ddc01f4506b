#include "vellicor/modes.h"

void RunKBestMode(const RunInput& /*run*/, std::ostream& /*out*/) { throw ModeNotAvailable("k-best"); }
