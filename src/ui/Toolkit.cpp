/*
 * Holds a pointer to the installed window without owning it; lookups throw while it is null.
 */
#include "ui/Toolkit.h"

#include "player/Failure.h"

namespace corvane {

namespace {
Toolkit* installed = nullptr;
}

void SetToolkit(Toolkit* toolkit) { installed = toolkit; }

Toolkit& CurrentToolkit() {
  if (installed == nullptr) throw Failure(FailureKind::Toolkit);
  return *installed;
}

}  // namespace corvane
