#include "audio/Notifications.h"

#include <limits>

#include "audio/BufferRing.h"
#include "audio/WaveOut.h"
#include "dsp/BlockProcessor.h"
#include "player/Failure.h"
#include "player/PlayerState.h"

namespace corvane {

namespace {

// The device handed a slot back: refill it and queue it again. The device is not asked
// whether it is still open; after Pause or Stop the write simply goes to handle 0.
void RefillSlot(std::intptr_t lParam) {
  const auto* header = reinterpret_cast<const WAVEHDR*>(lParam);
  if (header == nullptr) return;  // nothing was handed back
  // A slot that is queued again is not ours until the device hands it back: this message is a
  // stale one from a device that was reset since (Pause or Stop, then Play while a load pumped
  // the messages late). Refilling would write a slot that the device may be reading.
  if ((HeaderFlags(*header) & WHDR_INQUEUE) != 0) return;
  if (header->dwUser > static_cast<std::uintptr_t>(std::numeric_limits<std::int32_t>::max()))
    return;  // not a slot number of ours; there is no slot to refill
  const auto slot = static_cast<std::int32_t>(header->dwUser);
  ProcessBlock(slot);  // never throws
  // A slot number outside the ring has no header to queue (ProcessBlock refused it too).
  if (slot >= static_cast<std::int32_t>(Ring().SlotHeaders.size())) return;
  waveOutWrite(Player().DeviceHandle, &Ring().SlotHeaders[static_cast<std::size_t>(slot)],
               kWaveHdrSize);
}

// A notice about the device that is playing; one about a device closed since changes nothing.
void ShowDeviceNotice(std::uintptr_t device, const char* text) {
  if (device != 0 && device == Player().DeviceHandle) CurrentToolkit().SetStatusText(text);
}

std::intptr_t CallPrevious(WindowHandle window, std::uint32_t msg, std::uintptr_t wParam,
                           std::intptr_t lParam) {
  const WindowProc previous = Player().PrevWndProc;
  // Before the hook is installed there is no previous procedure; the window's own one does
  // nothing and returns 0.
  if (previous == nullptr) return 0;
  return previous(window, msg, wParam, lParam);
}

}  // namespace

void InstallNotificationHook() {
  Toolkit& toolkit = CurrentToolkit();
  Player().PrevWndProc = toolkit.ReplaceWindowProc(toolkit.Handle(), &PlayerWindowProc);
}

std::intptr_t PlayerWindowProc(WindowHandle window, std::uint32_t msg, std::uintptr_t wParam,
                               std::intptr_t lParam) {
  // Called from the toolkit's event handling: nothing may escape, and a failing toolkit call
  // just leaves the message unhandled.
  Swallowed([&] {
    switch (msg) {
      case MM_WOM_OPEN:
        CurrentToolkit().SetStatusText("Riproduzione in corso...");
        break;
      case MM_WOM_CLOSE:
        CurrentToolkit().SetStatusText("Riproduzione interrotta");
        break;
      case MM_WOM_DONE:
        RefillSlot(lParam);
        break;
      // Silence must not be shown as play: the user is told, and told again once it plays.
      case kWomDeviceLost:
        ShowDeviceNotice(wParam, kDeviceLostText);
        break;
      case kWomDeviceBack:
        ShowDeviceNotice(wParam, "Riproduzione in corso...");
        break;
      default:
        break;
    }
  });
  std::intptr_t result = 0;
  Swallowed([&] { result = CallPrevious(window, msg, wParam, lParam); });
  return result;
}

}  // namespace corvane
