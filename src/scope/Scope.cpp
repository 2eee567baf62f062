#include "scope/Scope.h"

// Not written yet.
