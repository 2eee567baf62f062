#include "ui/Layout.h"

// Not written yet.
