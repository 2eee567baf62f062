// The header rules without any device: what each misuse answers and leaves in the flags, and
// the order in which bytes are taken and headers handed back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/HeaderQueue.h"

namespace corvane {
namespace {

// Tests a queue of WAVEHDR headers in two ways. A table sets one header's flags, makes a single
// Prepare, Write or Unprepare call, and compares the answer, the flags and whether the queue is
// still empty. The fixture then runs three prepared headers through Write, Take and Reset, whose
// callback records the headers handed back so that their order can be checked. The queue links the
// callers' own headers through lpNext, so a header has to stay alive while it is queued.
constexpr std::uint32_t kSize = kWaveHdrSize;

TEST(HeaderQueueTest, EachCallAnswersItsMisuseAndLeavesTheFlagsAsWinmmDoes) {
  enum class Call { Prepare, Write, Unprepare };
  struct Case {
    const char* what;
    Call call;
    bool noHeader;
    std::uint32_t size;
    bool noData;  // lpData null with a length of 4
    // Set directly rather than by earlier calls. A header marked queued is thus refused with
    // WAVERR_STILLPLAYING even though this case's queue is empty: the flag alone decides.
    std::uint32_t flagsBefore;
    MMRESULT expected;
    std::uint32_t flagsAfter;
  };
  const std::uint32_t kPrepared = WHDR_PREPARED;
  const std::uint32_t kQueued = WHDR_PREPARED | WHDR_INQUEUE;
  // Flags are compared as a whole, so a row also catches a bit changed by accident. A refused call
  // must leave them as they were; an accepted write turns PREPARED | DONE into PREPARED | INQUEUE.
  const Case cases[] = {
      {"prepare", Call::Prepare, false, kSize, false, 0, MMSYSERR_NOERROR, kPrepared},
      {"prepare keeps other flags", Call::Prepare, false, kSize, false, WHDR_DONE, MMSYSERR_NOERROR,
       kPrepared | WHDR_DONE},
      {"prepare, no header", Call::Prepare, true, kSize, false, 0, MMSYSERR_INVALPARAM, 0},
      {"prepare, short size", Call::Prepare, false, kSize - 1, false, 0, MMSYSERR_INVALPARAM, 0},
      {"prepare, bytes without data", Call::Prepare, false, kSize, true, 0, MMSYSERR_INVALPARAM, 0},
      {"write clears done", Call::Write, false, kSize, false, kPrepared | WHDR_DONE,
       MMSYSERR_NOERROR, kQueued},
      {"write, unprepared", Call::Write, false, kSize, false, WHDR_DONE, WAVERR_UNPREPARED,
       WHDR_DONE},
      {"write, queued already", Call::Write, false, kSize, false, kQueued, WAVERR_STILLPLAYING,
       kQueued},
      {"write, no header", Call::Write, true, kSize, false, 0, MMSYSERR_INVALPARAM, 0},
      {"write, short size", Call::Write, false, 0, false, kPrepared, MMSYSERR_INVALPARAM,
       kPrepared},
      {"unprepare keeps done", Call::Unprepare, false, kSize, false, kPrepared | WHDR_DONE,
       MMSYSERR_NOERROR, WHDR_DONE},
      {"unprepare, queued", Call::Unprepare, false, kSize, false, kQueued, WAVERR_STILLPLAYING,
       kQueued},
      {"unprepare, short size", Call::Unprepare, false, kSize - 1, false, kPrepared,
       MMSYSERR_INVALPARAM, kPrepared},
      {"unprepare, no header", Call::Unprepare, true, kSize, false, 0, MMSYSERR_INVALPARAM, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    char data[4] = {};
    WAVEHDR header{};
    header.lpData = c.noData ? nullptr : data;
    header.dwBufferLength = sizeof data;
    header.dwFlags = c.flagsBefore;
    WAVEHDR* argument = c.noHeader ? nullptr : &header;
    HeaderQueue queue;
    // No row expects this value, so a case that made no call could not pass.
    MMRESULT result = MMSYSERR_ERROR;
    switch (c.call) {
      case Call::Prepare:
        result = HeaderQueue::Prepare(argument, c.size);
        break;
      case Call::Write:
        result = queue.Write(argument, c.size);
        break;
      case Call::Unprepare:
        result = HeaderQueue::Unprepare(argument, c.size);
        break;
    }
    EXPECT_EQ(result, c.expected);
    // In the rows without a header this looks at the local one, which the call never received, so
    // both flag columns are 0 there.
    EXPECT_EQ(header.dwFlags, c.flagsAfter);
    // Only an accepted write may fill the queue; a refused header must not be left linked in it.
    EXPECT_EQ(queue.Empty(), !(c.call == Call::Write && c.expected == MMSYSERR_NOERROR));
  }
}

class HeaderQueueOrderTest : public ::testing::Test {
 protected:
  // Three buffers of 3, 0 and 2 bytes: "abc", "", "de".
  HeaderQueueOrderTest() {
    for (std::size_t i = 0; i < 3; ++i) {
      // The header borrows the string's buffer, so the texts must not change while their headers
      // are in use. The empty text still gives a non-null pointer, with length 0.
      headers[i].lpData = texts[i].data();
      headers[i].dwBufferLength = static_cast<std::uint32_t>(texts[i].size());
      headers[i].lpNext = &headers[(i + 1) % 3];  // stale links that a write must not follow
      EXPECT_EQ(HeaderQueue::Prepare(&headers[i], kSize), MMSYSERR_NOERROR);
    }
  }
  void WriteAll() {
    // A failed assertion here leaves only this helper; the calling test runs on.
    for (WAVEHDR& header : headers) ASSERT_EQ(queue.Write(&header, kSize), MMSYSERR_NOERROR);
  }
  // Takes `wanted` bytes; the text taken, with '.' for each byte the queue did not fill.
  std::string Take(std::uint32_t wanted) {
    std::string out(wanted, '.');
    const std::uint32_t filled =
        queue.Take(out.data(), wanted, [this](WAVEHDR* done) { retired.push_back(done); });
    EXPECT_LE(filled, wanted);
    // The tail is built from new dots instead of being read from the buffer, so bytes past the
    // filled count cannot affect the result: 3 wanted and 1 filled gives "e..".
    return out.substr(0, filled) + std::string(wanted - filled, '.');
  }

  std::string texts[3] = {"abc", "", "de"};
  WAVEHDR headers[3]{};
  HeaderQueue queue;
  std::vector<WAVEHDR*> retired;
};

TEST_F(HeaderQueueOrderTest, BytesAreTakenInWriteOrderAndEachHeaderTakenInFullComesBackDone) {
  WriteAll();
  EXPECT_EQ(headers[0].lpNext, &headers[1]);
  // The constructor had pointed this link back at the first header; had Write kept it, the list
  // would be a ring without an end.
  EXPECT_EQ(headers[2].lpNext, nullptr);

  EXPECT_EQ(Take(2), "ab");
  EXPECT_TRUE(retired.empty()) << "a header partly taken stays queued";
  EXPECT_EQ(headers[0].dwFlags, WHDR_PREPARED | WHDR_INQUEUE);
  // The rest of the first, the empty one passed over, the start of the third.
  EXPECT_EQ(Take(2), "cd");
  // One byte finishes "abc", the empty header finishes without giving any, and one byte of "de" is
  // used, which leaves the third header queued.
  EXPECT_EQ(retired, (std::vector<WAVEHDR*>{&headers[0], &headers[1]}));
  EXPECT_EQ(Take(3), "e..") << "the queue runs dry";
  EXPECT_EQ(retired, (std::vector<WAVEHDR*>{&headers[0], &headers[1], &headers[2]}));
  for (const WAVEHDR& header : headers) {
    EXPECT_EQ(header.dwFlags, WHDR_PREPARED | WHDR_DONE);
    EXPECT_EQ(header.lpNext, nullptr);
  }
  EXPECT_TRUE(queue.Empty());
  EXPECT_EQ(Take(1), ".");

  // A header handed back is written again and played from its first byte.
  ASSERT_EQ(queue.Write(&headers[2], kSize), MMSYSERR_NOERROR);
  EXPECT_EQ(headers[2].dwFlags, WHDR_PREPARED | WHDR_INQUEUE);
  // The read position starts again at 'd', although this header was already read to its end.
  EXPECT_EQ(Take(2), "de");
}

TEST_F(HeaderQueueOrderTest, ResetHandsBackEveryQueuedHeaderInOrderAndTheNextPlaysFromItsStart) {
  WriteAll();
  // Leaves the queue one byte into the first header, so the reset meets one that is partly taken.
  EXPECT_EQ(Take(1), "a");
  queue.Reset([this](WAVEHDR* done) { retired.push_back(done); });
  EXPECT_EQ(retired, (std::vector<WAVEHDR*>{&headers[0], &headers[1], &headers[2]}));
  EXPECT_TRUE(queue.Empty());
  for (WAVEHDR& header : headers) {
    EXPECT_EQ(header.dwFlags, WHDR_PREPARED | WHDR_DONE);
    // Succeeds only because the reset has cleared WHDR_INQUEUE; a header still queued would be
    // refused.
    EXPECT_EQ(HeaderQueue::Unprepare(&header, kSize), MMSYSERR_NOERROR);
    EXPECT_EQ(header.dwFlags, WHDR_DONE);
  }
  queue.Reset([this](WAVEHDR* done) { retired.push_back(done); });
  EXPECT_EQ(retired.size(), 3u) << "an empty queue hands back nothing";

  // The header cut short by the reset plays in full once written again.
  retired.clear();
  // The loop above unprepared this header, and Write refuses one without WHDR_PREPARED.
  ASSERT_EQ(HeaderQueue::Prepare(&headers[0], kSize), MMSYSERR_NOERROR);
  ASSERT_EQ(queue.Write(&headers[0], kSize), MMSYSERR_NOERROR);
  EXPECT_EQ(Take(4), "abc.");
  EXPECT_EQ(retired, (std::vector<WAVEHDR*>{&headers[0]}));
}

}  // namespace
}  // namespace corvane
