#include "dsp/FilterControls.h"

// Not written yet.
