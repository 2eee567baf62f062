// The SDL backend's side of the waveOut contract, on SDL's dummy driver (plays nowhere, at
// real-time pace): handles, header flags, notifications and their order, refused opens.

#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "audio/SdlTestSupport.h"
#include "audio/WaveOut.h"
#include "audio/sdl/SdlWaveOut.h"
#include "support/RecordingToolkit.h"

namespace corvane {
namespace {

using testing::CollectUntil;
using testing::Eventually;
using testing::RecordingToolkit;
using Messages = std::vector<WindowMessage>;

// The recording toolkit only stores posted messages, so this value needs no real window behind it.
// It is nonzero so that a message's window can be told from the 0 that NullCallbackPostsNothing
// passes.
constexpr WindowHandle kWindow = 0x5150;
constexpr std::uint32_t kSize = sizeof(WAVEHDR);

// Derives the dependent fields so that they agree with each other: 2 channels of 16 bits give a
// block align of 4, and at 44100 Hz 176400 bytes per second. A test that wants an inconsistent
// format changes a field afterwards.
WAVEFORMATEX Format(std::uint32_t rate, std::uint16_t channels = 2, std::uint16_t bits = 16) {
  const auto blockAlign = static_cast<std::uint16_t>(channels * bits / 8);
  return {WAVE_FORMAT_PCM, channels, rate, rate * blockAlign, blockAlign, bits, 0};
}

// A buffer of `frames` stereo 16-bit frames with its header.
struct Buffer {
  // Declared before the header because the header points into this storage. The header's own
  // address matters too: the tests match it against the notices, so a Buffer must stay where it is
  // while queued.
  std::vector<std::int16_t> samples;
  WAVEHDR header{};
  // Two samples and four bytes per frame: 300 frames make 600 samples and a length of 1200 bytes.
  // The samples are nonzero, so they are not silence.
  explicit Buffer(std::size_t frames) : samples(frames * 2, 100) {
    header.lpData = reinterpret_cast<char*>(samples.data());
    header.dwBufferLength = static_cast<std::uint32_t>(frames * 4);
  }
  // A done notice carries its header's address in lParam, which is how the tests tell which buffer
  // came back.
  std::intptr_t Address() { return reinterpret_cast<std::intptr_t>(&header); }
};

// Serves as the condition for CollectUntil, which passes everything gathered so far, so the open
// notice among the messages must not count.
std::size_t CountDone(const Messages& messages) {
  std::size_t done = 0;
  for (const WindowMessage& m : messages) done += m.msg == MM_WOM_DONE ? 1 : 0;
  return done;
}

// Whether the device plays on for `count` more callbacks: the wait for it to have done
// something, or to have had the chance to.
bool PlaysOn(const SdlWaveOut& backend, std::uint64_t count) {
  // The target is relative to the count at the call: at 7 callbacks, a count of 2 waits for the
  // ninth. If the device stalls, Eventually gives up at its default deadline and this returns
  // false.
  const std::uint64_t target = backend.Callbacks() + count;
  return Eventually([&] { return backend.Callbacks() >= target; });
}

class SdlWaveOutTest : public ::testing::Test {
 protected:
  // Must run before a test constructs its backend. The last argument overwrites an existing value,
  // which also undoes the driver name left by OpenFailsCleanlyWithoutAnAudioDriver.
  void SetUp() override { SDL_setenv("SDL_AUDIODRIVER", "dummy", 1); }

  // Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a failed
  // open it therefore carries on and may return handle 0.
  HWAVEOUT OpenDefault(SdlWaveOut& backend) {
    const WAVEFORMATEX format = Format(44100);
    HWAVEOUT handle = 0;
    EXPECT_EQ(backend.Open(&handle, WAVE_MAPPER, &format, kWindow, 0, CALLBACK_WINDOW),
              MMSYSERR_NOERROR);
    EXPECT_NE(handle, 0u);
    return handle;
  }

  // A fixture member, so it outlives the backend, which is a local of each test body and posts its
  // messages here.
  RecordingToolkit toolkit;
};

TEST_F(SdlWaveOutTest, PlaysQueuedBuffersInOrderAndHandsEachBackOnceTaken) {
  SdlWaveOut backend(toolkit);
  const HWAVEOUT handle = OpenDefault(backend);
  // About 7 ms and 1 ms of sound at 44100 Hz, short enough for both to finish without a Reset.
  Buffer first(300), second(40);
  for (Buffer* b : {&first, &second}) {
    ASSERT_EQ(backend.PrepareHeader(handle, &b->header, kSize), MMSYSERR_NOERROR);
    EXPECT_EQ(b->header.dwFlags, WHDR_PREPARED);
  }
  ASSERT_EQ(backend.Write(handle, &first.header, kSize), MMSYSERR_NOERROR);
  ASSERT_EQ(backend.Write(handle, &second.header, kSize), MMSYSERR_NOERROR);

  Messages posted;
  ASSERT_TRUE(CollectUntil(toolkit, posted, [](const Messages& m) { return CountDone(m) == 2; }));
  // One open notice and two done notices. This is an ASSERT because the lines below index the
  // vector.
  ASSERT_EQ(posted.size(), 3u);
  EXPECT_EQ(posted[0].msg, MM_WOM_OPEN);
  EXPECT_EQ(posted[0].wParam, handle);
  EXPECT_EQ(posted[1].lParam, first.Address());
  EXPECT_EQ(posted[2].lParam, second.Address());
  for (const WindowMessage& m : posted) {
    EXPECT_EQ(m.window, kWindow);
    EXPECT_EQ(m.wParam, handle);
  }
  // Read only once both notices have arrived, so this relies on the backend updating a header's
  // flags before it posts the notice for it.
  EXPECT_EQ(first.header.dwFlags, WHDR_PREPARED | WHDR_DONE);
  EXPECT_EQ(second.header.dwFlags, WHDR_PREPARED | WHDR_DONE);

  EXPECT_EQ(backend.UnprepareHeader(handle, &first.header, kSize), MMSYSERR_NOERROR);
  // Unpreparing removes only the prepared flag; the done flag stays. The second header is left
  // prepared, and Close succeeds all the same: what blocks it is a queued buffer, not a prepared
  // one.
  EXPECT_EQ(first.header.dwFlags, WHDR_DONE);
  EXPECT_EQ(backend.Close(handle), MMSYSERR_NOERROR);
  posted = toolkit.TakePosted();  // the queue was empty: Close posts only its own notice
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].msg, MM_WOM_CLOSE);
  EXPECT_EQ(posted[0].wParam, handle);
}

TEST_F(SdlWaveOutTest, ResetHandsBackEveryQueuedBufferInQueueOrderBeforeClose) {
  SdlWaveOut backend(toolkit);
  const HWAVEOUT handle = OpenDefault(backend);
  Buffer a(44100), b(44100), c(44100);  // a second each: none finishes on its own
  for (Buffer* buffer : {&a, &b, &c}) {
    backend.PrepareHeader(handle, &buffer->header, kSize);
    ASSERT_EQ(backend.Write(handle, &buffer->header, kSize), MMSYSERR_NOERROR);
    EXPECT_EQ(buffer->header.dwFlags, WHDR_PREPARED | WHDR_INQUEUE);
  }
  // The device has started on `a`: the second callback from here began after the writes.
  ASSERT_TRUE(PlaysOn(backend, 2));
  // Reset has to finish its work before it returns: the flags are checked straight away, and the
  // messages are later taken once, without waiting.
  EXPECT_EQ(backend.Reset(handle), MMSYSERR_NOERROR);
  for (Buffer* buffer : {&a, &b, &c}) {
    EXPECT_EQ(buffer->header.dwFlags, WHDR_PREPARED | WHDR_DONE);
    EXPECT_EQ(backend.UnprepareHeader(handle, &buffer->header, kSize), MMSYSERR_NOERROR);
  }
  EXPECT_EQ(backend.Close(handle), MMSYSERR_NOERROR);

  const Messages posted = toolkit.TakePosted();
  std::vector<std::uint32_t> msgs;
  for (const WindowMessage& m : posted) msgs.push_back(m.msg);
  EXPECT_EQ(msgs, (std::vector<std::uint32_t>{MM_WOM_OPEN, MM_WOM_DONE, MM_WOM_DONE, MM_WOM_DONE,
                                              MM_WOM_CLOSE}));
  // The comparison above does not stop the test when it fails, so the size is asserted before
  // indexing.
  ASSERT_EQ(posted.size(), 5u);
  EXPECT_EQ(posted[1].lParam, a.Address());
  EXPECT_EQ(posted[2].lParam, b.Address());
  EXPECT_EQ(posted[3].lParam, c.Address());
}

TEST_F(SdlWaveOutTest, HeaderFlagsGuardTheQueue) {
  SdlWaveOut backend(toolkit);
  const HWAVEOUT handle = OpenDefault(backend);
  // One second long, so it is still queued while the refusals below are checked.
  Buffer buffer(44100);
  EXPECT_EQ(backend.Write(handle, &buffer.header, kSize), WAVERR_UNPREPARED);
  backend.PrepareHeader(handle, &buffer.header, kSize);
  ASSERT_EQ(backend.Write(handle, &buffer.header, kSize), MMSYSERR_NOERROR);
  EXPECT_EQ(backend.Write(handle, &buffer.header, kSize), WAVERR_STILLPLAYING);
  EXPECT_EQ(backend.UnprepareHeader(handle, &buffer.header, kSize), WAVERR_STILLPLAYING);
  EXPECT_EQ(backend.Close(handle), WAVERR_STILLPLAYING);
  // None of the three refused calls may have changed the flags.
  EXPECT_EQ(buffer.header.dwFlags, WHDR_PREPARED | WHDR_INQUEUE);

  EXPECT_EQ(backend.PrepareHeader(handle, nullptr, kSize), MMSYSERR_INVALPARAM);
  // The buffer is still queued here, yet the answer is the invalid parameter and not
  // WAVERR_STILLPLAYING: the header size is judged before the flags.
  EXPECT_EQ(backend.Write(handle, &buffer.header, kSize - 1), MMSYSERR_INVALPARAM);
  Buffer empty(0);
  empty.header.dwBufferLength = 16;  // a length without data
  EXPECT_EQ(backend.PrepareHeader(handle, &empty.header, kSize), MMSYSERR_INVALPARAM);

  // Empties the queue, after which the same Unprepare and Close that were refused above succeed.
  backend.Reset(handle);
  EXPECT_EQ(backend.UnprepareHeader(handle, &buffer.header, kSize), MMSYSERR_NOERROR);
  EXPECT_EQ(backend.Close(handle), MMSYSERR_NOERROR);
}

TEST_F(SdlWaveOutTest, ClosedAndUnknownHandlesAreRefused) {
  SdlWaveOut backend(toolkit);
  const HWAVEOUT closed = OpenDefault(backend);
  ASSERT_EQ(backend.Close(closed), MMSYSERR_NOERROR);
  const HWAVEOUT open = OpenDefault(backend);
  EXPECT_NE(open, closed);  // a closed handle is never given out again
  // Discards the notices of the two opens and the close, so that the check for an empty list below
  // covers only the refused calls.
  toolkit.TakePosted();

  Buffer buffer(64);
  // No handle at all, one already closed, and one not given out so far.
  for (HWAVEOUT handle : {HWAVEOUT{0}, closed, open + 100}) {
    SCOPED_TRACE(handle);
    EXPECT_EQ(backend.PrepareHeader(handle, &buffer.header, kSize), MMSYSERR_INVALHANDLE);
    // The header was never prepared, so getting MMSYSERR_INVALHANDLE instead of WAVERR_UNPREPARED
    // shows that the handle is checked first.
    EXPECT_EQ(backend.Write(handle, &buffer.header, kSize), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(backend.Reset(handle), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(backend.UnprepareHeader(handle, &buffer.header, kSize), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(backend.Close(handle), MMSYSERR_INVALHANDLE);
  }
  EXPECT_EQ(buffer.header.dwFlags, 0u);
  EXPECT_TRUE(toolkit.TakePosted().empty());
  EXPECT_EQ(backend.Close(open), MMSYSERR_NOERROR);
}

TEST_F(SdlWaveOutTest, OpenRefusesWhatNoDeviceCanPlay) {
  SdlWaveOut backend(toolkit);
  WAVEFORMATEX wrongTag = Format(44100);
  wrongTag.wFormatTag = 3;
  WAVEFORMATEX wrongAlign = Format(44100);
  // Two channels of 16 bits need 4 bytes per frame, so 2 contradicts the other fields.
  wrongAlign.nBlockAlign = 2;
  struct Case {
    const char* what;
    WAVEFORMATEX format;
    std::uint32_t deviceId, flags;
    MMRESULT expected;
  };
  // Each case spoils one thing and keeps the rest consistent, so the expected code can be pinned
  // to it. Three channels, for example, come with a matching block align of 6 and are refused for
  // their number, not their alignment. The negative rate wraps to 4294923196 as an unsigned value.
  const Case cases[] = {
      {"rate 0", Format(0), WAVE_MAPPER, CALLBACK_WINDOW, WAVERR_BADFORMAT},
      {"rate above the bound", Format(SdlWaveOut::kMaxSampleRate + 1), WAVE_MAPPER, CALLBACK_WINDOW,
       WAVERR_BADFORMAT},
      {"negative rate", Format(static_cast<std::uint32_t>(-44100)), WAVE_MAPPER, CALLBACK_WINDOW,
       WAVERR_BADFORMAT},
      {"three channels", Format(44100, 3), WAVE_MAPPER, CALLBACK_WINDOW, WAVERR_BADFORMAT},
      {"24 bits", Format(44100, 2, 24), WAVE_MAPPER, CALLBACK_WINDOW, WAVERR_BADFORMAT},
      {"not PCM", wrongTag, WAVE_MAPPER, CALLBACK_WINDOW, WAVERR_BADFORMAT},
      {"block align", wrongAlign, WAVE_MAPPER, CALLBACK_WINDOW, WAVERR_BADFORMAT},
      {"no such device", Format(44100), 999, CALLBACK_WINDOW, MMSYSERR_BADDEVICEID},
      {"function callback", Format(44100), WAVE_MAPPER, 0x00030000u, MMSYSERR_INVALFLAG},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWAVEOUT handle = 0;
    EXPECT_EQ(backend.Open(&handle, c.deviceId, &c.format, kWindow, 0, c.flags), c.expected);
    // A refused open must leave the caller's handle untouched at 0.
    EXPECT_EQ(handle, 0u);
  }
  const WAVEFORMATEX format = Format(44100);
  EXPECT_EQ(backend.Open(nullptr, WAVE_MAPPER, &format, kWindow, 0, CALLBACK_WINDOW),
            MMSYSERR_INVALPARAM);
  EXPECT_TRUE(toolkit.TakePosted().empty());
}

TEST_F(SdlWaveOutTest, OpensEveryFormatItAcceptsUpToTheBound) {
  SdlWaveOut backend(toolkit);
  // The last rate is exactly the bound; OpenRefusesWhatNoDeviceCanPlay checks that one more is
  // refused. Each device is closed before the next opens, which gives the alternating notices
  // expected below.
  for (const WAVEFORMATEX& format :
       {Format(8000, 1, 8), Format(22050, 2, 8), Format(SdlWaveOut::kMaxSampleRate)}) {
    SCOPED_TRACE(format.nSamplesPerSec);
    HWAVEOUT handle = 0;
    ASSERT_EQ(backend.Open(&handle, WAVE_MAPPER, &format, kWindow, 0, CALLBACK_WINDOW),
              MMSYSERR_NOERROR);
    EXPECT_EQ(backend.Close(handle), MMSYSERR_NOERROR);
  }
  std::vector<std::uint32_t> msgs;
  for (const WindowMessage& m : toolkit.TakePosted()) msgs.push_back(m.msg);
  EXPECT_EQ(msgs, (std::vector<std::uint32_t>{MM_WOM_OPEN, MM_WOM_CLOSE, MM_WOM_OPEN, MM_WOM_CLOSE,
                                              MM_WOM_OPEN, MM_WOM_CLOSE}));
}

TEST_F(SdlWaveOutTest, OpenFailsCleanlyWithoutAnAudioDriver) {
  // Set before the backend is constructed. The constructor must cope with the missing driver,
  // because the failure is expected from Open.
  SDL_setenv("SDL_AUDIODRIVER", "corvane-no-such-driver", 1);
  SdlWaveOut backend(toolkit);
  const WAVEFORMATEX format = Format(44100);
  HWAVEOUT handle = 0;
  EXPECT_EQ(backend.Open(&handle, WAVE_MAPPER, &format, kWindow, 0, CALLBACK_WINDOW),
            MMSYSERR_NODRIVER);
  EXPECT_EQ(handle, 0u);
  EXPECT_TRUE(toolkit.TakePosted().empty());
}

TEST_F(SdlWaveOutTest, UnderrunsCountOnlyWhileOutputRuns) {
  SdlWaveOut backend(toolkit);
  const HWAVEOUT handle = OpenDefault(backend);
  ASSERT_TRUE(PlaysOn(backend, 3));  // silence before any Write
  EXPECT_EQ(backend.Underruns(), 0u);

  // About 1.5 ms of sound: once it is taken, nothing follows it while output still runs, so the
  // count must rise.
  Buffer buffer(64);
  backend.PrepareHeader(handle, &buffer.header, kSize);
  backend.Write(handle, &buffer.header, kSize);
  Messages posted;
  ASSERT_TRUE(CollectUntil(toolkit, posted, [](const Messages& m) { return CountDone(m) == 1; }));
  EXPECT_TRUE(Eventually([&] { return backend.Underruns() > 0; }))
      << "the queue ran dry while output was running";

  backend.Reset(handle);
  // Taken after Reset, since underruns may go on being counted until then. From here on the empty
  // queue must add none.
  const std::uint64_t afterReset = backend.Underruns();
  ASSERT_TRUE(PlaysOn(backend, 3));
  EXPECT_EQ(backend.Underruns(), afterReset);  // asked-for silence is no underrun
  backend.Close(handle);
}

TEST_F(SdlWaveOutTest, NullCallbackPostsNothing) {
  SdlWaveOut backend(toolkit);
  const WAVEFORMATEX format = Format(44100);
  HWAVEOUT handle = 0;
  // Window 0 and flags 0 ask for no notification, so this test cannot use OpenDefault or wait with
  // CollectUntil.
  ASSERT_EQ(backend.Open(&handle, WAVE_MAPPER, &format, 0, 0, 0), MMSYSERR_NOERROR);
  Buffer buffer(64);
  backend.PrepareHeader(handle, &buffer.header, kSize);
  backend.Write(handle, &buffer.header, kSize);
  // With nothing posted, the first underrun tells that the buffer has been taken.
  ASSERT_TRUE(Eventually([&] { return backend.Underruns() > 0; }));
  // No Reset is needed first: the buffer has already left the queue, so Close does not answer
  // WAVERR_STILLPLAYING.
  EXPECT_EQ(backend.Close(handle), MMSYSERR_NOERROR);
  EXPECT_EQ(buffer.header.dwFlags, WHDR_PREPARED | WHDR_DONE);
  EXPECT_TRUE(toolkit.TakePosted().empty());
}

}  // namespace
}  // namespace corvane
