#pragma once
// The toolkit's no-op default under the name the fuzz targets and the loader's benchmark use.

#include "ui/NoOpToolkit.h"

namespace corvane::testing {

using NoOpToolkit = corvane::NoOpToolkit;

}  // namespace corvane::testing
