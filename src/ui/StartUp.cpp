#include "ui/StartUp.h"

#include "audio/Notifications.h"
#include "dsp/FilterControls.h"

namespace corvane {

void RunStartUp() {
  // The hook goes in first so that a device notification can never reach the window's own
  // procedure; the mappings then turn the sliders' starting positions into the parameters.
  InstallNotificationHook();
  ApplySliders();
}

}  // namespace corvane
