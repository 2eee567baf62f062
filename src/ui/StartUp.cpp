#include "ui/StartUp.h"

// Not written yet.
