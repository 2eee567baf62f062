#include "dsp/BlockProcessor.h"

// Not written yet.
