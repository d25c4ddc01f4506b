#include "vellicor/modes.h"

void RunTemperatureMode(const RunInput& /*run*/, std::ostream& /*out*/) { throw ModeNotAvailable("temperature"); }
