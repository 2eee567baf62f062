// The hooked window procedure: routing of every message, the status texts, and the refill and
// requeue of a returned slot. The block processor is the real one, on a file of one constant
// value that the sliders' starting positions pass unchanged: a refilled slot holds that value,
// and the samples the backend saw at each write show that the block was processed first.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "audio/BufferRing.h"
#include "audio/Notifications.h"
#include "audio/Playback.h"
#include "dsp/FilterControls.h"
#include "player/PlayerState.h"
#include "support/RecordingToolkit.h"
#include "support/RecordingWaveOut.h"

namespace corvane {
namespace {

using testing::BackendScope;
using testing::RecordingWaveOut;
using testing::ToolkitScope;
using Calls = std::vector<std::string>;
using Slots = std::vector<std::vector<std::int16_t>>;

std::vector<WindowMessage> previousCalls;

std::intptr_t PreviousProc(WindowHandle window, std::uint32_t msg, std::uintptr_t wParam,
                           std::intptr_t lParam) {
  previousCalls.push_back({window, msg, wParam, lParam});
  return static_cast<std::intptr_t>(msg) * 3 + 1;
}

std::intptr_t ThrowingProc(WindowHandle, std::uint32_t, std::uintptr_t, std::intptr_t) {
  throw Failure(FailureKind::Toolkit);
}

const std::string kSize = std::to_string(sizeof(WAVEHDR));
constexpr std::int16_t kValue = 7;  // every sample of the file
const std::vector<std::int16_t> kProcessedSlot(kSlotValues, kValue);

class AudioNotificationsTest : public ::testing::Test {
 protected:
  AudioNotificationsTest() {
    previousCalls.clear();
    scope.toolkit().windowProc = &PreviousProc;
    InstallNotificationHook();
    Player().LeftSamples.assign(2048, kValue);
    Player().RightSamples.assign(2048, kValue);
    Player().FrameCount = 2048;
    Player().Header.SampleRate = 44100;
    ApplyLowGain();  // both gains at 1: the output is the input
    ApplyHighGain();
    ApplyCutoff();
  }

  std::intptr_t Send(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) {
    return scope.toolkit().windowProc(scope.toolkit().handle, msg, wParam, lParam);
  }
  static std::intptr_t HeaderAddress(std::size_t slot) {
    return reinterpret_cast<std::intptr_t>(&Ring().SlotHeaders[slot]);
  }
  /// Blocks the processor has run so far: each one starts by clearing the scope.
  long Blocks() {
    const Calls& calls = scope.toolkit().calls;
    return std::count(calls.begin(), calls.end(), "clear");
  }

  ToolkitScope scope;
  Calls log;
  RecordingWaveOut backend{log};
  BackendScope installed{backend};
};

TEST_F(AudioNotificationsTest, HookReplacesTheWindowProcedureAndKeepsTheOldOne) {
  EXPECT_EQ(scope.toolkit().windowProc, &PlayerWindowProc);
  EXPECT_EQ(Player().PrevWndProc, &PreviousProc);
}

TEST_F(AudioNotificationsTest, EveryMessageReachesThePreviousProcedureUnchanged) {
  Player().DeviceHandle = 0x77;
  Ring().SlotHeaders[1].dwUser = 1;
  const WindowMessage messages[] = {
      {0x5150, 0x000F, 0, 0},  // an ordinary window message
      {0x5150, 0x0000, ~std::uintptr_t{0}, -1},
      {0x5150, MM_WOM_OPEN, 0x77, 0},
      {0x5150, MM_WOM_CLOSE, 0x77, 0},
      {0x5150, MM_WOM_DONE, 0x77, HeaderAddress(1)},
      {0x5150, kWomDeviceLost, 0x77, 0},
      {0x5150, kWomDeviceBack, 0x77, 0},
      {0x9999, MM_WOM_DONE + 1, 12, 34},
  };
  for (const WindowMessage& m : messages) {
    SCOPED_TRACE(m.msg);
    previousCalls.clear();
    const std::intptr_t result = PlayerWindowProc(m.window, m.msg, m.wParam, m.lParam);
    EXPECT_EQ(result, static_cast<std::intptr_t>(m.msg) * 3 + 1);
    ASSERT_EQ(previousCalls.size(), 1u);
    EXPECT_EQ(previousCalls[0].window, m.window);
    EXPECT_EQ(previousCalls[0].msg, m.msg);
    EXPECT_EQ(previousCalls[0].wParam, m.wParam);
    EXPECT_EQ(previousCalls[0].lParam, m.lParam);
  }
}

TEST_F(AudioNotificationsTest, OpenAndCloseShowTheDeviceStateInTheStatusBar) {
  Send(MM_WOM_OPEN, 0x77, 0);
  EXPECT_EQ(scope.toolkit().status, "Riproduzione in corso...");
  Send(MM_WOM_CLOSE, 0x77, 0);
  EXPECT_EQ(scope.toolkit().status, "Riproduzione interrotta");
  Send(0x000F, 0, 0);
  EXPECT_EQ(scope.toolkit().status, "Riproduzione interrotta");
  EXPECT_TRUE(log.empty());
}

TEST_F(AudioNotificationsTest, ALostDeviceIsNotShownAsPlayingUntilItIsBack) {
  Player().DeviceHandle = 0x77;
  Send(MM_WOM_OPEN, 0x77, 0);
  Send(kWomDeviceLost, 0x77, 0);
  EXPECT_EQ(scope.toolkit().status, kDeviceLostText);
  Send(kWomDeviceBack, 0x77, 0);
  EXPECT_EQ(scope.toolkit().status, "Riproduzione in corso...");

  // Notices about a device that is no longer the playing one (closed since, or none open)
  // change nothing: Pausa's "Riproduzione interrotta" stays.
  Send(MM_WOM_CLOSE, 0x77, 0);
  Player().DeviceHandle = 0;
  Send(kWomDeviceLost, 0x77, 0);
  Send(kWomDeviceBack, 0, 0);
  Player().DeviceHandle = 0x78;
  Send(kWomDeviceLost, 0x77, 0);
  EXPECT_EQ(scope.toolkit().status, "Riproduzione interrotta");
  EXPECT_TRUE(log.empty());
}

// A slot handed back is refilled with the next block and queued again: on the handle now
// playing (0 after Pausa), under the slot number its header carries, whatever wParam says.
TEST_F(AudioNotificationsTest, DoneRefillsTheReturnedSlotAndQueuesItsHeaderAgain) {
  WAVEHDR stray{};  // not a header of the ring: its dwUser still names the slot
  struct Case {
    const char* what;
    HWAVEOUT device;
    std::int32_t framePos;
    WAVEHDR* header;
    std::uintptr_t slot;
    std::uintptr_t wParam;
    const char* written;
  };
  const Case cases[] = {
      {"a slot of the ring, wParam playing no part", 0x77, 0, &Ring().SlotHeaders[2], 2, 0x12345,
       "write:77:slot2:"},
      {"the slot number from the header, not its address", 0x77, 0, &stray, 3, 0x77,
       "write:77:slot3:"},
      {"after Pausa: refilled and written to handle 0", 0, 1024, &Ring().SlotHeaders[0], 0, 0x77,
       "write:0:slot0:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log.clear();
    backend.written.clear();
    Player().DeviceHandle = c.device;
    Player().FramePos = c.framePos;
    c.header->dwUser = c.slot;
    SetHeaderFlags(*c.header, WHDR_PREPARED | WHDR_DONE);  // as a device hands it back
    const long blocksBefore = Blocks();
    Send(MM_WOM_DONE, c.wParam, reinterpret_cast<std::intptr_t>(c.header));
    EXPECT_EQ(log, (Calls{c.written + kSize}));
    EXPECT_EQ(backend.written, (Slots{kProcessedSlot})) << "processed before it was written";
    EXPECT_EQ(Blocks(), blocksBefore + 1);
    EXPECT_EQ(Player().FramePos, c.framePos + kBlockFrames);
  }
}

// Pausa or Stop resets the device, which hands back every queued slot with a done message.
// When Play opens a new device and queues the slots again before those messages are handled
// (a load pumping the messages late), they are stale: the slot is the new device's until it
// hands it back, and writing it could tear the block the device is reading.
TEST_F(AudioNotificationsTest, StaleDoneForASlotQueuedAgainRefillsAndQueuesNothing) {
  StartPlayback();
  StopPlayback();
  // Handled while the device is closed, a done message still refills its slot.
  Send(MM_WOM_DONE, 0x77, HeaderAddress(3));
  StartPlayback();
  log.clear();
  const auto slotsBefore = Ring().SlotSamples;
  const std::int32_t framePosBefore = Player().FramePos;
  const long blocksBefore = Blocks();
  for (std::size_t slot = 0; slot < 4; ++slot) Send(MM_WOM_DONE, 0x77, HeaderAddress(slot));
  EXPECT_EQ(Blocks(), blocksBefore) << "no block processed";
  EXPECT_TRUE(log.empty()) << "no header written";
  EXPECT_EQ(Ring().SlotSamples, slotsBefore);
  EXPECT_EQ(Player().FramePos, framePosBefore);
  EXPECT_EQ(previousCalls.size(), 5u) << "the messages still reach the previous procedure";

  // Once the new device hands a slot back, it turns as ever.
  backend.Reset(Player().DeviceHandle);
  log.clear();
  Send(MM_WOM_DONE, 0x77, HeaderAddress(1));
  EXPECT_EQ(log, (Calls{"write:77:slot1:" + kSize}));
  EXPECT_EQ(backend.written.back(), kProcessedSlot);
}

TEST_F(AudioNotificationsTest, DoneWithoutAUsableSlotWritesNothing) {
  Player().DeviceHandle = 0x77;
  WAVEHDR header{};

  EXPECT_EQ(Send(MM_WOM_DONE, 0x77, 0), MM_WOM_DONE * 3 + 1);  // no header at all
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(Blocks(), 0);

  // Outside the ring: the block processor refuses it itself, without a frame played; there is
  // no header to queue.
  header.dwUser = 4;
  Send(MM_WOM_DONE, 0x77, reinterpret_cast<std::intptr_t>(&header));
  header.dwUser = static_cast<std::uintptr_t>(std::numeric_limits<std::int32_t>::max());
  Send(MM_WOM_DONE, 0x77, reinterpret_cast<std::intptr_t>(&header));
  EXPECT_EQ(Blocks(), 2);
  EXPECT_EQ(Player().FramePos, 0);
  EXPECT_TRUE(log.empty());

  // Not a 32-bit slot number at all.
  header.dwUser = std::uintptr_t{1} << 40;
  Send(MM_WOM_DONE, 0x77, reinterpret_cast<std::intptr_t>(&header));
  EXPECT_EQ(Blocks(), 2);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(previousCalls.size(), 4u);
}

TEST_F(AudioNotificationsTest, FailuresStayInsideTheWindowProcedure) {
  scope.toolkit().failingOps = {"status"};
  EXPECT_EQ(Send(MM_WOM_OPEN, 0x77, 0), MM_WOM_OPEN * 3 + 1);
  EXPECT_EQ(previousCalls.size(), 1u);

  Player().PrevWndProc = &ThrowingProc;
  EXPECT_EQ(Send(0x000F, 0, 0), 0);

  // Before any hook there is no previous procedure: the message is simply done with.
  Player().PrevWndProc = nullptr;
  scope.toolkit().failingOps.clear();
  EXPECT_EQ(PlayerWindowProc(0x5150, MM_WOM_CLOSE, 0, 0), 0);
  EXPECT_EQ(scope.toolkit().status, "Riproduzione interrotta");
}

}  // namespace
}  // namespace corvane
