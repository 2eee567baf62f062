/*
 * Cancels a running decoded open or else stops playback, never both.
 */
#include "ui/StopOrCancel.h"

#include "audio/Playback.h"
#include "wave/DecodedOpen.h"

namespace corvane {

void StopOrCancelCommand() {
  if (DecodedOpenRunning()) {
    CancelDecodedOpen();
    return;
  }
  StopCommand();
}

}  // namespace corvane
