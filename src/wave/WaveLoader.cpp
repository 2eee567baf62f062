#include "wave/WaveLoader.h"

// Not written yet.
