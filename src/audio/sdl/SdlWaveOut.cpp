#include "audio/sdl/SdlWaveOut.h"

// Not written yet.
