// The winmm backend against the system's own winmm: Corvane's six calls and records go through
// unchanged, and winmm's notifications reach the callback window carrying Corvane's headers.
// The device part needs a sound device (under wine, a sound server) and is skipped without one.

// audio/WaveOut.h first (the rule written in WinmmWaveOut.h): after <windows.h> the upper-case
// names are the system's macros, equal to Corvane's values.
#include "audio/WaveOut.h"
#include "audio/winmm/WinmmWaveOut.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "support/MessageOnlyWindow.h"

namespace corvane::testing {
namespace {

struct Message {
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};
std::vector<Message> received;

LRESULT CALLBACK RecordingProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg >= MM_WOM_OPEN && msg <= MM_WOM_DONE) {
    received.push_back({msg, wParam, lParam});
    return 0;
  }
  return ::DefWindowProcW(window, msg, wParam, lParam);
}

// A message-only window of the test's own, as the program's window receives winmm's messages.
class CallbackWindow {
 public:
  CallbackWindow() {
    handle_ = CreateMessageOnlyWindow(L"CorvaneWinmmTest", RecordingProc);
    received.clear();
  }
  ~CallbackWindow() { ::DestroyWindow(handle_); }
  std::uintptr_t Handle() const { return reinterpret_cast<std::uintptr_t>(handle_); }
  // Dispatches messages until `count` of winmm's have arrived; the test's timeout bounds it.
  void WaitFor(std::size_t count) {
    MSG message;
    while (received.size() < count && ::GetMessageW(&message, nullptr, 0, 0) > 0)
      ::DispatchMessageW(&message);
  }

 private:
  HWND handle_ = nullptr;
};

class WinmmWaveOutTest : public ::testing::Test {
 protected:
  void SetUp() override { corvane::SetWaveOutBackend(&backend_); }
  void TearDown() override { corvane::SetWaveOutBackend(nullptr); }
  corvane::WinmmWaveOut backend_;
};

TEST_F(WinmmWaveOutTest, HandleZeroIsRefusedByEveryCallAsCorvanesBackendsRefuseIt) {
  corvane::WAVEHDR header{};
  EXPECT_EQ(corvane::waveOutPrepareHeader(0, &header, corvane::kWaveHdrSize), MMSYSERR_INVALHANDLE);
  EXPECT_EQ(corvane::waveOutWrite(0, &header, corvane::kWaveHdrSize), MMSYSERR_INVALHANDLE);
  EXPECT_EQ(corvane::waveOutReset(0), MMSYSERR_INVALHANDLE);
  EXPECT_EQ(corvane::waveOutClose(0), MMSYSERR_INVALHANDLE);
  EXPECT_EQ(header.dwFlags, 0u);
  // winmm looks at the header before the handle: a header that is not prepared is let go
  // at once, whatever the handle, where the SDL backend refuses handle 0 first. The transport
  // ignores what unpreparing answers, so both serve it.
  EXPECT_EQ(corvane::waveOutUnprepareHeader(0, &header, corvane::kWaveHdrSize), MMSYSERR_NOERROR);
  corvane::SetHeaderFlags(header, WHDR_PREPARED);
  EXPECT_EQ(corvane::waveOutUnprepareHeader(0, &header, corvane::kWaveHdrSize),
            MMSYSERR_INVALHANDLE);
  EXPECT_EQ(corvane::HeaderFlags(header), static_cast<DWORD>(WHDR_PREPARED));
}

TEST_F(WinmmWaveOutTest, CorvanesHeadersPlayInPlaceAndComeBackInOrderWithTheirAddresses) {
  CallbackWindow window;
  const corvane::WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, 44100, 44100 * 4, 4, 16, 0};
  corvane::HWAVEOUT device = 0;
  const MMRESULT opened =
      corvane::waveOutOpen(&device, WAVE_MAPPER, &format, window.Handle(), 0, CALLBACK_WINDOW);
  if (opened == MMSYSERR_NODRIVER || opened == MMSYSERR_BADDEVICEID)
    GTEST_SKIP() << "no sound device (" << opened << ")";
  ASSERT_EQ(opened, MMSYSERR_NOERROR);
  ASSERT_NE(device, 0u);
  window.WaitFor(1);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].msg, static_cast<UINT>(MM_WOM_OPEN));
  EXPECT_EQ(received[0].wParam, device);

  std::array<std::array<std::int16_t, 1024>, 3> samples{};
  std::array<corvane::WAVEHDR, 3> headers{};
  for (std::size_t i = 0; i < headers.size(); ++i) {
    headers[i].lpData = reinterpret_cast<char*>(samples[i].data());
    headers[i].dwBufferLength = sizeof samples[i];
    headers[i].dwUser = 100 + i;
    ASSERT_EQ(corvane::waveOutPrepareHeader(device, &headers[i], corvane::kWaveHdrSize),
              MMSYSERR_NOERROR);
    EXPECT_EQ(corvane::HeaderFlags(headers[i]), static_cast<DWORD>(WHDR_PREPARED)) << i;
  }
  for (auto& header : headers)
    ASSERT_EQ(corvane::waveOutWrite(device, &header, corvane::kWaveHdrSize), MMSYSERR_NOERROR);
  window.WaitFor(1 + headers.size());
  ASSERT_EQ(received.size(), 1 + headers.size());
  for (std::size_t i = 0; i < headers.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(received[1 + i].msg, static_cast<UINT>(MM_WOM_DONE));
    EXPECT_EQ(received[1 + i].wParam, device);
    EXPECT_EQ(received[1 + i].lParam, reinterpret_cast<LPARAM>(&headers[i]));
    EXPECT_TRUE(corvane::HeaderFlags(headers[i]) & WHDR_DONE);
    EXPECT_EQ(headers[i].dwUser, 100 + i) << "winmm wrote outside its own fields";
  }

  EXPECT_EQ(corvane::waveOutReset(device), MMSYSERR_NOERROR);
  for (auto& header : headers) {
    EXPECT_EQ(corvane::waveOutUnprepareHeader(device, &header, corvane::kWaveHdrSize),
              MMSYSERR_NOERROR);
    EXPECT_FALSE(corvane::HeaderFlags(header) & WHDR_PREPARED);
  }
  ASSERT_EQ(corvane::waveOutClose(device), MMSYSERR_NOERROR);
  window.WaitFor(2 + headers.size());
  ASSERT_EQ(received.size(), 2 + headers.size());
  EXPECT_EQ(received.back().msg, static_cast<UINT>(MM_WOM_CLOSE));
  EXPECT_EQ(corvane::waveOutClose(device), MMSYSERR_INVALHANDLE) << "a closed handle";
}

}  // namespace
}  // namespace corvane::testing
