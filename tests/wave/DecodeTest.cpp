// Decoding: the six modes and their conversions, the sizes of the arrays, and the files whose
// sizes do not line up (partial frames, a BlockAlign that disagrees, data past the end).

#include <gtest/gtest.h>

#ifndef _WIN32  // the forked loads below
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <climits>
#include <fstream>
#include <functional>

#include "WaveTestSupport.h"
#include "player/PlayerState.h"
#include "support/RecordingToolkit.h"
#include "support/WaveFixture.h"
#include "wave/SizeFresh.h"
#include "wave/WaveLoader.h"

namespace corvane::testing {
namespace {

using Samples = std::vector<std::int16_t>;

struct ModeCase {
  const char* name;
  std::int16_t channels, bits;
  std::vector<std::uint8_t> data;
  Samples left, right;
};

// Names the case in test listings rather than dumping its bytes.
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class DecodingMode : public ::testing::TestWithParam<ModeCase> {};

TEST_P(DecodingMode, DecodesEveryFrameIntoBothArrays) {
  const ModeCase& c = GetParam();
  ToolkitScope scope;
  TempDir dir;
  WaveSpec spec;
  spec.numChannels = c.channels;
  spec.bitsPerSample = c.bits;
  spec.data = c.data;
  LoadIntoPlayer(dir.Write("mode.wav", spec));

  const PlayerState& p = Player();
  const auto frames = static_cast<std::int32_t>(c.left.size());
  EXPECT_EQ(scope.toolkit().status, "File caricato");
  EXPECT_EQ(p.DataByteCount, static_cast<std::int32_t>(c.data.size()));
  EXPECT_EQ(p.FrameCount, frames);
  EXPECT_EQ(p.RawBytes, c.data);
  Samples left = c.left, right = c.right;
  left.resize(static_cast<std::size_t>(frames + frames % 512));  // the rest stays zero
  right.resize(left.size());
  EXPECT_EQ(p.LeftSamples, left);
  EXPECT_EQ(p.RightSamples, right);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, DecodingMode,
    ::testing::Values(
        ModeCase{"Mono8",
                 1,
                 8,
                 {0, 128, 255, 1},
                 {-32768, 0, 32512, -32512},
                 {-32768, 0, 32512, -32512}},
        ModeCase{"Stereo8", 2, 8, {0, 255, 128, 64}, {-32768, 0}, {32512, -16384}},
        ModeCase{"Mono16",
                 1,
                 16,
                 Bytes16({1, -1, 32767, -32768}),
                 {1, -1, 32767, -32768},
                 {1, -1, 32767, -32768}},
        ModeCase{"Stereo16", 2, 16, Bytes16({100, -200, 300, -400}), {100, 300}, {-200, -400}},
        ModeCase{"Mono32",
                 1,
                 32,
                 Bytes32({-1, -65536, -65537, 65535, INT_MAX, INT_MIN, 5 * 65536 + 3, -131072}),
                 {0, -1, -1, 0, 32767, -32768, 5, -2},
                 {0, -1, -1, 0, 32767, -32768, 5, -2}},
        ModeCase{"Stereo32", 2, 32, Bytes32({-1, -65536, -65537, 65535}), {0, -1}, {-1, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DecodingModes, LongRunsOfEdgeValuesDecodeAsOneFrameAtATimeDoes) {
  // Enough frames for the runs that take several frames at once, starting and ending off
  // their stride: each mode reads the same bytes, full of values at the edges of its
  // conversion, and must write what the byte-at-a-time model writes.
  std::vector<std::int32_t> values;
  const std::int32_t edges[] = {
      -1,     -65536,  -65537,     65535,      65536,
      -65535, INT_MAX, INT_MIN,    0,          1,
      131071, -131073, 0x00807F80, 0x7F80FF00, static_cast<std::int32_t>(0x80FF0080u)};
  for (int round = 0; round < 70; ++round)
    for (std::int32_t edge : edges) values.push_back(edge ^ (round * 0x01010101));
  std::vector<std::uint8_t> data = Bytes32(values);
  data.resize(data.size() + 5, 0x81);
  const struct {
    std::int16_t channels, bits;
  } modes[] = {{1, 8}, {1, 16}, {1, 32}, {2, 8}, {2, 16}, {2, 32}};
  for (const auto& m : modes) {
    SCOPED_TRACE(::testing::Message() << m.channels << " x " << m.bits << " bits");
    ToolkitScope scope;
    TempDir dir;
    WaveSpec spec;
    spec.numChannels = m.channels;
    spec.bitsPerSample = m.bits;
    spec.data = data;
    LoadIntoPlayer(dir.Write("bordi.wav", spec));
    const auto count = static_cast<std::int32_t>(data.size());
    const std::int32_t frames = count / (m.channels * m.bits / 8);
    const Channels model = ModelDecode(m.channels, m.bits, data, count,
                                       static_cast<std::size_t>(frames + frames % 512));
    EXPECT_EQ(Player().LeftSamples, model.left);
    EXPECT_EQ(Player().RightSamples, model.right);
  }
}

struct SizeCase {
  std::int32_t frames;
  std::size_t afterLoad, afterOpen;
};
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.frames << " frames"; }

class ArraySizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ArraySizes, LoadLeavesRoomForTheLastBlockAndOpenLengthensInPlace) {
  const SizeCase& c = GetParam();
  ToolkitScope scope;
  TempDir dir;
  WaveSpec spec;
  Samples interleaved;
  for (std::int32_t f = 0; f < c.frames; ++f) {
    interleaved.push_back(static_cast<std::int16_t>(f + 1));
    interleaved.push_back(static_cast<std::int16_t>(-f - 1));
  }
  spec.data = Bytes16(interleaved);
  const std::string path = dir.Write("sized.wav", spec);

  LoadIntoPlayer(path);
  EXPECT_EQ(Player().FrameCount, c.frames);
  EXPECT_EQ(Player().LeftSamples.size(), c.afterLoad);
  EXPECT_EQ(Player().RightSamples.size(), c.afterLoad);

  const std::int16_t* leftStorage = nullptr;
  scope.toolkit().onPump = [&] { leftStorage = Player().LeftSamples.data(); };
  scope.toolkit().dialogAnswers = {path};
  OpenCommand();
  const PlayerState& p = Player();
  ASSERT_EQ(p.LeftSamples.size(), c.afterOpen);
  ASSERT_EQ(p.RightSamples.size(), c.afterOpen);
  EXPECT_EQ(p.LeftSamples.data(), leftStorage) << "the lengthening moved the array";
  for (std::size_t f = 0; f < c.afterOpen; ++f) {
    const bool inFile = f < static_cast<std::size_t>(c.frames);
    ASSERT_EQ(p.LeftSamples[f], inFile ? static_cast<std::int16_t>(f + 1) : 0) << f;
    ASSERT_EQ(p.RightSamples[f], inFile ? static_cast<std::int16_t>(-1 - static_cast<int>(f)) : 0)
        << f;
  }
}

INSTANTIATE_TEST_SUITE_P(Frames, ArraySizes,
                         ::testing::Values(SizeCase{1, 2, 514}, SizeCase{100, 200, 613},
                                           SizeCase{512, 512, 512}, SizeCase{513, 514, 1026},
                                           SizeCase{1024, 1024, 1024}));

struct UnmatchedCase {
  std::int16_t channels, bits;
};
void PrintTo(const UnmatchedCase& c, std::ostream* os) {
  *os << c.channels << " channels of " << c.bits << " bits";
}

class UnmatchedMode : public ::testing::TestWithParam<UnmatchedCase> {};

TEST_P(UnmatchedMode, LoadsAsSilenceOfFullSizeWithoutProgress) {
  ToolkitScope scope;
  TempDir dir;
  WaveSpec spec;
  spec.numChannels = GetParam().channels;
  spec.bitsPerSample = GetParam().bits;
  spec.blockAlign = 4;
  spec.data = PatternBytes(40);
  LoadIntoPlayer(dir.Write("other.wav", spec));

  const PlayerState& p = Player();
  EXPECT_EQ(p.FrameCount, 10);
  EXPECT_EQ(p.RawBytes, std::vector<std::uint8_t>(40));
  EXPECT_EQ(p.LeftSamples, Samples(20));
  EXPECT_EQ(p.RightSamples, Samples(20));
  // Pumps here come from the clock alone, at most one after each of the three sizings (a slow
  // system, wine among them, takes that long to open a file): never one per byte.
  EXPECT_LE(scope.toolkit().pumps, 3);
  const auto& calls = scope.toolkit().calls;
  ASSERT_EQ(calls.size(), 14u) << "thirteen boxes and the final status, nothing else";
  EXPECT_EQ(calls.front(), "box:1:RIFF");
  EXPECT_EQ(calls.back(), "status:File caricato");
}

INSTANTIATE_TEST_SUITE_P(Formats, UnmatchedMode,
                         ::testing::Values(UnmatchedCase{2, 24}, UnmatchedCase{6, 16},
                                           UnmatchedCase{0, 8}, UnmatchedCase{-2, 16},
                                           UnmatchedCase{1, 12}, UnmatchedCase{3, 8}));

TEST(PartialFrame, LastFrameTakesInTheBytesThatFollowTheData) {
  ToolkitScope scope;
  TempDir dir;
  for (const bool withTrailer : {true, false}) {
    WaveSpec spec;
    Samples samples(200, 9);
    samples.push_back(-5);  // half of frame 100
    spec.data = Bytes16(samples);
    if (withTrailer) spec.trailer = {0x34, 0x12, 0xAA};
    LoadIntoPlayer(dir.Write("partial.wav", spec));
    const PlayerState& p = Player();
    EXPECT_EQ(scope.toolkit().status, "File caricato");
    EXPECT_EQ(p.FrameCount, 100);
    ASSERT_EQ(p.LeftSamples.size(), 200u);
    EXPECT_EQ(p.LeftSamples[100], -5);
    // Past the end of the file the bytes read as zero.
    EXPECT_EQ(p.RightSamples[100], withTrailer ? 0x1234 : 0);
    EXPECT_EQ(p.LeftSamples[101], 0);
  }
}

TEST(PartialFrame, StereoEightBitWritesOnlyTheLeftSampleOfTheLastFrame) {
  ToolkitScope scope;
  TempDir dir;
  WaveSpec spec;
  spec.numChannels = 2;
  spec.bitsPerSample = 8;
  spec.data = {10, 20, 30, 40, 50};
  spec.trailer = {60};
  LoadIntoPlayer(dir.Write("partial8.wav", spec));
  EXPECT_EQ(Player().FrameCount, 2);
  EXPECT_EQ(Player().LeftSamples, (Samples{-30208, -25088, -19968, 0}));
  EXPECT_EQ(Player().RightSamples, (Samples{-27648, -22528, 0, 0}));
}

TEST(PartialFrame, FailsAfterTheWholeFramesWhenNoRoomIsLeft) {
  ToolkitScope scope;
  TempDir dir;
  WaveSpec spec;
  spec.data = PatternBytes(512 * 4 + 2);
  LoadIntoPlayer(dir.Write("full.wav", spec));

  const PlayerState& p = Player();
  const auto& calls = scope.toolkit().calls;
  const std::string failure =
      StandardDescription(FailureKind::IndexOutOfRange) +
      " (file \"full.wav\": il frame 512 non sta negli array, che ne hanno 512 (BlockAlign 4))";
  EXPECT_EQ(scope.toolkit().messageBoxes,
            (std::vector<std::pair<std::string, std::string>>{{failure, "Errore"}}));
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls[calls.size() - 3], "status:99%");
  EXPECT_EQ(calls[calls.size() - 2], "status:" + failure);
  EXPECT_EQ(p.FrameCount, 512);
  ASSERT_EQ(p.LeftSamples.size(), 512u);
  const Channels model = ModelDecode(2, 16, spec.data, 2048, 512);
  EXPECT_EQ(p.LeftSamples, model.left);
  EXPECT_EQ(p.RightSamples, model.right);
  // The failing byte itself was read; the one after it was not.
  EXPECT_EQ(p.RawBytes[2048], spec.data[2048]);
  EXPECT_EQ(p.RawBytes[2049], 0);
}

// Stereo 16-bit data whose BlockAlign disagrees with its four bytes a frame: FrameCount follows
// BlockAlign, the bytes decode as four a frame, and a frame past the arrays fails the load.
// OpenPath lengthens to FrameCount + 513 after a failed load as after any.
TEST(BlockAlignMismatch, FrameCountFollowsBlockAlignAndTheBytesDecodeAsFourAFrame) {
  const struct {
    const char* name;
    std::int16_t blockAlign;
    std::size_t dataBytes;
    std::int32_t frameCount;
    std::int64_t decodedBytes;  // those before the first frame outside the arrays
    std::size_t arrayFrames;    // as the load sizes them
    bool fails;
  } cases[] = {
      {"smaller: the upper half stays silent", 2, 400, 200, 400, 400, false},
      {"larger: fits while the arrays hold every frame", 8, 400, 50, 400, 100, false},
      // 1100 frames declared as 550: arrays of 588
      {"larger: fails at the first frame outside", 8, 1100 * 4, 550, 588 * 4, 588, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ToolkitScope scope;
    Player() = {};
    TempDir dir;
    WaveSpec spec;
    spec.blockAlign = c.blockAlign;
    spec.data = PatternBytes(c.dataBytes);
    OpenPath(dir.Write("ba.wav", spec));

    const PlayerState& p = Player();
    EXPECT_EQ(scope.toolkit().status,
              c.fails ? StandardDescription(FailureKind::IndexOutOfRange) +
                            " (file \"ba.wav\": il frame 588 non sta negli array, che ne hanno "
                            "588 (BlockAlign 8))"
                      : "File caricato");
    EXPECT_EQ(scope.toolkit().messageBoxes.size(), c.fails ? 1u : 0u);
    EXPECT_EQ(p.FrameCount, c.frameCount);
    Channels model = ModelDecode(2, 16, spec.data, c.decodedBytes, c.arrayFrames);
    model.left.resize(static_cast<std::size_t>(c.frameCount) + 513);
    model.right.resize(model.left.size());
    EXPECT_EQ(p.LeftSamples, model.left);
    EXPECT_EQ(p.RightSamples, model.right);
  }
}

TEST(PastTheEnd, DeclaredDataBeyondTheFileReadsAsZeroBytes) {
  ToolkitScope scope;
  TempDir dir;
  WaveSpec spec;
  spec.numChannels = 1;
  spec.bitsPerSample = 8;
  spec.dataSize = 1000;
  spec.data = PatternBytes(10);
  LoadIntoPlayer(dir.Write("short-data.wav", spec));
  const PlayerState& p = Player();
  EXPECT_EQ(scope.toolkit().status, "File caricato");
  std::vector<std::uint8_t> raw = spec.data;
  raw.resize(1000);
  EXPECT_EQ(p.RawBytes, raw);
  const Channels model = ModelDecode(1, 8, spec.data, 1000, 1000 + 1000 % 512);
  EXPECT_EQ(p.LeftSamples, model.left);
  EXPECT_EQ(p.LeftSamples[999], -32768);
  EXPECT_EQ(p.RightSamples, model.right);
}

TEST(PastTheEnd, EveryModeReadsTheFileOnceAndItsTailAsZerosWhereverTheFileEnds) {
  // Steps of the load end at every percent, here in the middle of a frame, and the file ends in
  // the middle of one: each frame still takes its bytes as they lie in the file, whatever step
  // they fall in, and zeros from where the file ends. The second table's data ends in the
  // middle of a frame that takes the bytes after the data in the file.
  const struct {
    std::int16_t channels, bits;
  } modes[] = {{1, 8}, {1, 16}, {1, 32}, {2, 8}, {2, 16}, {2, 32}};
  const struct {
    const char* name;
    std::size_t held;       // data bytes the file holds
    std::int32_t declared;  // Subchunk2Size
    std::size_t trailer;    // bytes after the data
  } ends[] = {{"the file ends before the data does", 300007, 700013, 0},
              {"the data ends before the file does", 300007, 300005, 16}};
  for (const auto& m : modes)
    for (const auto& e : ends) {
      SCOPED_TRACE(::testing::Message() << m.channels << " x " << m.bits << " bits, " << e.name);
      ToolkitScope scope;
      TempDir dir;
      WaveSpec spec;
      spec.numChannels = m.channels;
      spec.bitsPerSample = m.bits;
      spec.data = PatternBytes(e.held);
      spec.dataSize = e.declared;
      spec.trailer = PatternBytes(e.trailer);
      LoadIntoPlayer(dir.Write("coda.wav", spec));
      const PlayerState& p = Player();
      ASSERT_EQ(scope.toolkit().status, "File caricato");
      std::vector<std::uint8_t> file = spec.data;
      file.insert(file.end(), spec.trailer.begin(), spec.trailer.end());
      std::vector<std::uint8_t> raw = file;
      raw.resize(static_cast<std::size_t>(e.declared));
      EXPECT_TRUE(p.RawBytes == raw);
      const std::int32_t frames = e.declared / (m.channels * m.bits / 8);
      const Channels model = ModelDecode(m.channels, m.bits, file, e.declared,
                                         static_cast<std::size_t>(frames + frames % 512));
      EXPECT_TRUE(p.LeftSamples == model.left);
      EXPECT_TRUE(p.RightSamples == model.right);
    }
}

TEST(PastTheEnd, TinyFileDeclaringManyMegabytesLoadsWithTheSameProgress) {
  ToolkitScope scope;
  TempDir dir;
  WaveSpec spec;
  spec.numChannels = 2;
  spec.bitsPerSample = 8;
  spec.dataSize = 64 << 20;
  spec.data = {200, 100, 50};
  LoadIntoPlayer(dir.Write("huge.wav", spec));

  const PlayerState& p = Player();
  EXPECT_EQ(scope.toolkit().status, "File caricato");
  EXPECT_EQ(p.FrameCount, 32 << 20);
  ASSERT_EQ(p.LeftSamples.size(), std::size_t{32} << 20);
  EXPECT_EQ(p.LeftSamples[0], 18432);
  EXPECT_EQ(p.RightSamples[0], -7168);
  EXPECT_EQ(p.LeftSamples[1], -19968);
  EXPECT_EQ(p.RightSamples[1], -32768);  // a zero byte, 128 below the zero line
  EXPECT_EQ(p.LeftSamples.back(), -32768);
  EXPECT_EQ(p.RightSamples.back(), -32768);
  EXPECT_EQ(std::count(p.LeftSamples.begin() + 2, p.LeftSamples.end(), -32768),
            static_cast<std::ptrdiff_t>(p.LeftSamples.size() - 2));
  int progressTexts = 0;
  for (const std::string& call : scope.toolkit().calls) progressTexts += call.back() == '%' ? 1 : 0;
  EXPECT_EQ(progressTexts, 100);
}

}  // namespace
}  // namespace corvane::testing

namespace corvane::testing {
namespace {

// The loads in a child process of their own, the peak memory measured there and the mapped
// runs of -32768 are POSIX only.
#ifndef _WIN32
// What a forked child found: its failed checks, one a line, and its peak resident memory once
// the load was done.
struct ChildReport {
  std::string failures;
  long peakKiB = 0;
};

// Runs `body` in a forked child, so that the peak resident memory is that of the load alone
// and not of whatever this process ran before. `body` appends a line to the failures for each
// check that fails and returns the peak it measured.
ChildReport RunInChild(const std::function<long(std::string& failures)>& body) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return {"no pipe", 0};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeEnds[0]);
    std::string failures;
    const long peak = body(failures);
    const std::string report = std::to_string(peak) + "\n" + failures;
    const bool sent =
        ::write(pipeEnds[1], report.data(), report.size()) == static_cast<ssize_t>(report.size());
    ::_exit(sent ? 0 : 1);
  }
  ::close(pipeEnds[1]);
  std::string report;
  char buffer[4096];
  for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
    report.append(buffer, static_cast<std::size_t>(got));
  ::close(pipeEnds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || report.find('\n') == std::string::npos)
    return {"the child did not finish: status " + std::to_string(status) + "\n" + report, 0};
  const std::size_t line = report.find('\n');
  return {report.substr(line + 1), std::stol(report.substr(0, line))};
}

std::size_t MappedRegions() {
  std::ifstream maps("/proc/self/maps");
  std::size_t regions = 0;
  for (std::string line; std::getline(maps, line);) ++regions;
  return regions;
}

// A WAV written through a pipe declares about 2 GiB of data and holds a few seconds. The arrays
// take the declared length and read as zeros past the end of the file, as for any short file;
// the zeros that nothing writes must cost no memory and the load no per-byte work.
TEST(DeclaredBeyondTheFile, ArraysTakeTheDeclaredLengthButOnlyWhatTheFileHoldsTakesMemory) {
  constexpr std::int32_t kDeclared = 512 << 20;
  const struct {
    const char* name;
    std::int16_t channels;
  } cases[] = {{"mono", 1}, {"stereo", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WaveSpec spec;
    spec.numChannels = c.channels;
    spec.sampleRate = 22050;
    spec.data = PatternBytes(3 * 22050 * 2 * static_cast<std::size_t>(c.channels));
    spec.dataSize = kDeclared;
    const std::string path = dir.Write("pipe.wav", spec);

    const ChildReport report = RunInChild([&](std::string& failures) {
      const auto expect = [&](bool ok, const std::string& what) {
        if (!ok) failures += what + "\n";
      };
      ToolkitScope scope;
      LoadIntoPlayer(path);
      // Checked before reading the arrays: on some kernels reading a page of zeros takes
      // memory too.
      rusage usage{};
      getrusage(RUSAGE_SELF, &usage);

      const PlayerState& p = Player();
      expect(scope.toolkit().status == "File caricato", "status: " + scope.toolkit().status);
      expect(p.DataByteCount == kDeclared, "DataByteCount");
      expect(p.RawBytes.size() == static_cast<std::size_t>(kDeclared), "RawBytes length");
      const auto frames = static_cast<std::size_t>(kDeclared / (2 * c.channels));
      expect(p.LeftSamples.size() == frames, "LeftSamples length");
      expect(p.RightSamples.size() == frames, "RightSamples length");
      if (!failures.empty()) return usage.ru_maxrss;
      expect(std::equal(spec.data.begin(), spec.data.end(), p.RawBytes.begin()), "RawBytes data");
      const Channels model = ModelDecode(c.channels, 16, spec.data,
                                         static_cast<std::int64_t>(spec.data.size()), 66150);
      expect(std::equal(model.left.begin(), model.left.end(), p.LeftSamples.begin()), "left data");
      expect(std::equal(model.right.begin(), model.right.end(), p.RightSamples.begin()),
             "right data");
      for (std::size_t i = 66150; i < frames; i += frames / 8)
        expect(p.LeftSamples[i] == 0 && p.RightSamples[i] == 0,
               "sample " + std::to_string(i) + " past the file");
      expect(p.LeftSamples.back() == 0, "the last left sample");
      for (std::size_t i = spec.data.size(); i < p.RawBytes.size(); i += p.RawBytes.size() / 8)
        expect(p.RawBytes[i] == 0, "RawBytes " + std::to_string(i) + " past the file");
      // Every percent was still shown on the way.
      const auto texts =
          std::count_if(scope.toolkit().calls.begin(), scope.toolkit().calls.end(),
                        [](const std::string& call) { return call.rfind("status:", 0) == 0; });
      expect(texts == 101, "status texts: " + std::to_string(texts));
      return usage.ru_maxrss;
    });
    EXPECT_EQ(report.failures, "");
    EXPECT_GT(report.peakKiB, 0);
    // Without giving the zeros back, the arrays of the declared length alone would take
    // 1.5 GiB at their peak.
    EXPECT_LT(report.peakKiB, 300L * 1024) << "peak resident KiB of the load";
  }
}

// An 8-bit WAV written through a pipe: every sample past the few seconds it holds is -32768,
// the value of a zero byte, and both arrays of the declared length must still cost about what
// the file holds. Without the mapped runs the two arrays alone would take 1 GiB here, and 8 GiB
// for the 2 GiB such a file declares.
TEST(DeclaredBeyondTheFile, EightBitTailReadsLowestAndCostsWhatTheFileHolds) {
  constexpr std::int32_t kDeclared = 512 << 20;
  TempDir dir;
  WaveSpec spec;
  spec.numChannels = 1;
  spec.bitsPerSample = 8;
  spec.sampleRate = 8000;
  spec.data = PatternBytes(3 * 8000 + 1001);  // ends inside a page of the arrays
  spec.dataSize = kDeclared;
  const std::string path = dir.Write("pipe8.wav", spec);
  const auto held = static_cast<std::ptrdiff_t>(spec.data.size());

  const ChildReport report = RunInChild([&](std::string& failures) {
    const auto expect = [&](bool ok, const std::string& what) {
      if (!ok) failures += what + "\n";
    };
    long peak = 0;
    {
      ToolkitScope scope;
      RecordingToolkit& toolkit = scope.toolkit();
      int sizingPumps = 0;  // before the first progress text, while the arrays are sized
      toolkit.onPump = [&] { sizingPumps += toolkit.status.empty() ? 1 : 0; };
      const std::size_t regionsBefore = MappedRegions();
      LoadIntoPlayer(path);
      rusage usage{};
      getrusage(RUSAGE_SELF, &usage);  // before the checks read the tail in
      peak = usage.ru_maxrss;

      PlayerState& p = Player();
      std::vector<std::string> expected;
      for (int percent = 0; percent < 100; ++percent)
        expected.push_back("status:" + std::to_string(percent) + "%");
      expected.push_back("status:File caricato");
      std::vector<std::string> texts;
      for (const std::string& call : toolkit.calls)
        if (call.rfind("status:", 0) == 0) texts.push_back(call);
      expect(texts == expected, "progress texts 0% to 99%, then File caricato");
      expect(toolkit.boxes[13] == std::to_string(kDeclared), "Text13: " + toolkit.boxes[13]);
      // Touching 1.5 GiB of fresh memory takes far longer than the pump's interval.
      expect(sizingPumps > 0, "no pump while the arrays were sized");

      expect(p.RawBytes.size() == std::size_t{kDeclared}, "RawBytes length");
      expect(p.LeftSamples.size() == std::size_t{kDeclared}, "LeftSamples length");
      expect(p.RightSamples.size() == std::size_t{kDeclared}, "RightSamples length");
      if (!failures.empty()) return peak;
      expect(std::equal(spec.data.begin(), spec.data.end(), p.RawBytes.begin()), "RawBytes data");
      expect(std::all_of(p.RawBytes.begin() + held, p.RawBytes.end(),
                         [](std::uint8_t b) { return b == 0; }),
             "RawBytes past the file");
      const Channels model = ModelDecode(1, 8, spec.data, held, spec.data.size());
      expect(std::equal(model.left.begin(), model.left.end(), p.LeftSamples.begin()), "left data");
      expect(std::equal(model.right.begin(), model.right.end(), p.RightSamples.begin()),
             "right data");
      // A write into a mapped run changes that sample alone: the run is never shared with it.
      const std::size_t written = p.LeftSamples.size() / 3;
      p.LeftSamples[written] = 1;
      for (const auto* samples : {&p.LeftSamples, &p.RightSamples}) {
        const auto wrong = std::find_if(samples->begin() + held, samples->end(), [&](auto& s) {
          return s != (&s == &p.LeftSamples[written] ? 1 : -32768);
        });
        expect(wrong == samples->end(),
               "sample " + std::to_string(wrong - samples->begin()) + " past the file");
      }
      const std::size_t regionsLoaded = MappedRegions();
      Player() = {};
      // The runs' mappings (hundreds here) go with the arrays; the allocators may keep a few
      // regions of their own.
      expect(MappedRegions() <= regionsBefore + 64,
             "regions " + std::to_string(MappedRegions()) + " after the arrays went, " +
                 std::to_string(regionsLoaded) + " loaded, " + std::to_string(regionsBefore) +
                 " before");
    }
    return peak;
  });
  EXPECT_EQ(report.failures, "");
  EXPECT_GT(report.peakKiB, 0);
  // Written out, the tail alone would take 2 GiB; the sanitizers' shadow of the arrays adds
  // about a third of a gigabyte to what the load itself holds.
  EXPECT_LT(report.peakKiB, 512L * 1024) << "peak resident KiB of the load";
}

#endif  // _WIN32

// Freed arrays' memory is reused by the allocator, mapped runs and all; pages given back must
// still read as zeros there, as a mapped page given back would read as the run again.
TEST(DeclaredBeyondTheFile, PagesGivenBackReadAsZerosWhereARunWasMapped) {
  std::vector<std::int16_t> values(std::size_t{1} << 20);
  FillLowest(values.data(), values.data() + values.size());
  ASSERT_TRUE(std::all_of(values.begin(), values.end(), [](auto s) { return s == -32768; }));
  std::fill(values.begin(), values.end(), std::int16_t{0});
  ReleaseZeroPages(values.data(), values.size() * sizeof(std::int16_t));
  EXPECT_EQ(std::count(values.begin(), values.end(), 0),
            static_cast<std::ptrdiff_t>(values.size()));
}

}  // namespace
}  // namespace corvane::testing
