// The hooked window procedure: routing of every message, the status texts, and the refill and
// requeue of a returned slot. ProcessBlock is replaced by a double that logs its calls into the
// same log as the waveOut calls, so that their order is seen.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "audio/BufferRing.h"
#include "audio/Notifications.h"
#include "audio/Playback.h"
#include "dsp/BlockProcessor.h"
#include "player/PlayerState.h"
#include "support/RecordingToolkit.h"
#include "support/RecordingWaveOut.h"

namespace corvane {

namespace {
std::vector<std::string>* processLog = nullptr;
}  // namespace

void ProcessBlock(std::int32_t slotIndex) {
  if (processLog != nullptr) processLog->push_back("process:" + std::to_string(slotIndex));
  if (slotIndex >= 0 && slotIndex < 4) {
    Ring().SlotSamples[static_cast<std::size_t>(slotIndex)].fill(7);
    Player().FramePos += 512;
  }
}

namespace {

using testing::BackendScope;
using testing::RecordingWaveOut;
using testing::ToolkitScope;
using Calls = std::vector<std::string>;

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

class AudioNotificationsTest : public ::testing::Test {
 protected:
  AudioNotificationsTest() {
    processLog = &log;
    previousCalls.clear();
    scope.toolkit().windowProc = &PreviousProc;
    InstallNotificationHook();
  }
  ~AudioNotificationsTest() override { processLog = nullptr; }

  std::intptr_t Send(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) {
    return scope.toolkit().windowProc(scope.toolkit().handle, msg, wParam, lParam);
  }
  static std::intptr_t HeaderAddress(std::size_t slot) {
    return reinterpret_cast<std::intptr_t>(&Ring().SlotHeaders[slot]);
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
      {0x5150, 0x000F, 0, 0},                              // an ordinary window message
      {0x5150, 0x0000, ~std::uintptr_t{0}, -1},
      {0x5150, MM_WOM_OPEN, 0x77, 0},
      {0x5150, MM_WOM_CLOSE, 0x77, 0},
      {0x5150, MM_WOM_DONE, 0x77, HeaderAddress(1)},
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

TEST_F(AudioNotificationsTest, DoneRefillsTheReturnedSlotAndQueuesItsHeaderAgain) {
  Player().DeviceHandle = 0x77;
  Ring().SlotHeaders[2].dwUser = 2;
  Send(MM_WOM_DONE, 0x12345, HeaderAddress(2));  // wParam plays no part
  EXPECT_EQ(log, (Calls{"process:2", "write:77:slot2:" + kSize}));
  EXPECT_EQ(Ring().SlotSamples[2][1023], 7);
}

TEST_F(AudioNotificationsTest, SlotNumberComesFromTheHeaderNotFromItsAddress) {
  Player().DeviceHandle = 0x77;
  WAVEHDR stray{};
  stray.dwUser = 3;
  Send(MM_WOM_DONE, 0x77, reinterpret_cast<std::intptr_t>(&stray));
  EXPECT_EQ(log, (Calls{"process:3", "write:77:slot3:" + kSize}));
}

TEST_F(AudioNotificationsTest, DoneAfterPauseRefillsAndWritesToHandleZero) {
  Player().DeviceHandle = 0;
  Player().FramePos = 1024;
  Ring().SlotHeaders[0].dwUser = 0;
  Send(MM_WOM_DONE, 0x77, HeaderAddress(0));
  EXPECT_EQ(log, (Calls{"process:0", "write:0:slot0:" + kSize}));
  EXPECT_EQ(Player().FramePos, 1536);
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
  for (std::size_t slot = 0; slot < 4; ++slot) Send(MM_WOM_DONE, 0x77, HeaderAddress(slot));
  EXPECT_TRUE(log.empty()) << "no block processed, no header written";
  EXPECT_EQ(Ring().SlotSamples, slotsBefore);
  EXPECT_EQ(Player().FramePos, framePosBefore);
  EXPECT_EQ(previousCalls.size(), 5u) << "the messages still reach the previous procedure";

  // Once the new device hands a slot back, it turns as ever.
  backend.Reset(Player().DeviceHandle);
  log.clear();
  Send(MM_WOM_DONE, 0x77, HeaderAddress(1));
  EXPECT_EQ(log, (Calls{"process:1", "write:77:slot1:" + kSize}));
}

TEST_F(AudioNotificationsTest, DoneWithoutAUsableSlotWritesNothing) {
  Player().DeviceHandle = 0x77;
  WAVEHDR header{};

  EXPECT_EQ(Send(MM_WOM_DONE, 0x77, 0), MM_WOM_DONE * 3 + 1);  // no header at all
  EXPECT_TRUE(log.empty());

  // Outside the ring: the block processor refuses it itself; there is no header to queue.
  header.dwUser = 4;
  Send(MM_WOM_DONE, 0x77, reinterpret_cast<std::intptr_t>(&header));
  header.dwUser = static_cast<std::uintptr_t>(std::numeric_limits<std::int32_t>::max());
  Send(MM_WOM_DONE, 0x77, reinterpret_cast<std::intptr_t>(&header));
  EXPECT_EQ(log, (Calls{"process:4", "process:2147483647"}));

  // Not a 32-bit slot number at all.
  log.clear();
  header.dwUser = std::uintptr_t{1} << 40;
  Send(MM_WOM_DONE, 0x77, reinterpret_cast<std::intptr_t>(&header));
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
