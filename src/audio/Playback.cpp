#include "audio/Playback.h"

// Not written yet.
