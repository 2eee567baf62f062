// Takes the address of one routine of every layer of the core, so that the link fails if any of
// them needs something the core alone does not hold (the program, a backend, a toolkit). Built,
// not run: the build is the check.
#include "audio/Notifications.h"
#include "audio/Playback.h"
#include "dsp/BlockProcessor.h"
#include "dsp/FilterControls.h"
#include "scope/Scope.h"
#include "ui/Layout.h"
#include "ui/StartUp.h"
#include "wave/WaveLoader.h"

namespace {
// Volatile, so that the optimiser keeps every reference.
const void* volatile kept = nullptr;

template <typename Routine>
void Keep(Routine* routine) {
  kept = reinterpret_cast<const void*>(routine);
}
}  // namespace

int main() {
  Keep(&corvane::OpenCommand);
  Keep(&corvane::ApplyCutoff);
  Keep(&corvane::ProcessBlock);
  Keep(&corvane::RescaleScope);
  Keep(&corvane::PlayCommand);
  Keep(&corvane::PlayerWindowProc);
  Keep(&corvane::RunStartUp);
  Keep(&corvane::ApplyLayout);
  return 0;
}
