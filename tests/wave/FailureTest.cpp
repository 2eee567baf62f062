// Failures: each takes the one path (status text, then an "Errore" box), leaves the boxes
// showing the previous file and rolls nothing back; the Open command fails silently.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <functional>

#include "WaveTestSupport.h"
#include "player/PlayerState.h"
#include "support/RecordingToolkit.h"
#include "support/SystemAccess.h"
#include "support/WaveFixture.h"
#include "wave/SizeFresh.h"
#include "wave/WaveLoader.h"

namespace corvane::testing {
namespace {

using Boxes = std::array<std::string, 14>;
using MessageBoxes = std::vector<std::pair<std::string, std::string>>;

// A first, good file, so that a failing load has something to leave in place.
Boxes LoadGoodFile(const TempDir& dir, const RecordingToolkit& toolkit) {
  WaveSpec good;
  good.data = Bytes16({1, 2, 3, 4});
  LoadIntoPlayer(dir.Write("good.wav", good));
  EXPECT_EQ(toolkit.status, "File caricato");
  return toolkit.boxes;
}

void ExpectReported(RecordingToolkit& toolkit, const std::string& description,
                    const Boxes& boxesBefore) {
  EXPECT_EQ(toolkit.status, description);
  EXPECT_EQ(toolkit.messageBoxes, (MessageBoxes{{description, "Errore"}}));
  EXPECT_EQ(toolkit.calls.back(), "message:Errore:" + description);
  EXPECT_EQ(toolkit.boxes, boxesBefore);
}

struct HeaderCase {
  const char* name;
  std::function<void(std::vector<std::uint8_t>&)> patch;  // on a 3-byte stereo 16-bit file
  FailureKind kind;
  std::string cause;           // what the description says after the kind's words and the file
  std::int32_t dataByteCount;  // as left behind: nothing is rolled back
  std::size_t rawBytes;        // size of RawBytes left behind (the good file's is 8)
};

// Names the case in test listings rather than dumping its bytes.
void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

class HeaderFailure : public ::testing::TestWithParam<HeaderCase> {};

// What the description says of a data size below zero, the top bit of a large one among them.
std::string NegativeSize(std::int32_t size) {
  return "Subchunk2Size " + std::to_string(size) +
         ": negativo, nessun dato da leggere; così lo dichiara un file con più di 2 GiB di dati";
}

TEST_P(HeaderFailure, IsReportedOnceAndKeepsWhatWasWritten) {
  const HeaderCase& c = GetParam();
  ToolkitScope scope;
  TempDir dir;
  const Boxes before = LoadGoodFile(dir, scope.toolkit());
  scope.toolkit().messageBoxes.clear();

  WaveSpec spec;
  spec.data = PatternBytes(12);
  std::vector<std::uint8_t> bytes = WaveBytes(spec);
  c.patch(bytes);
  LoadIntoPlayer(dir.Write("bad.wav", bytes));

  ExpectReported(scope.toolkit(),
                 StandardDescription(c.kind) + " (file \"bad.wav\": " + c.cause + ")", before);
  const PlayerState& p = Player();
  EXPECT_EQ(p.Header.Subchunk2Size, c.dataByteCount) << "the new header stays";
  EXPECT_EQ(p.DataByteCount, c.dataByteCount);
  EXPECT_EQ(p.RawBytes.size(), c.rawBytes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderFailure,
    ::testing::Values(
        HeaderCase{"BlockAlignZero", [](auto& b) { Patch16(b, 32, 0); },
                   FailureKind::DivisionByZero, "BlockAlign 0", 12, 12},
        HeaderCase{"NoData", [](auto& b) { Patch32(b, 40, 0); }, FailureKind::IndexOutOfRange,
                   "Subchunk2Size 0: nessun dato da leggere", 0, 8},
        HeaderCase{"NegativeDataSize", [](auto& b) { Patch32(b, 40, -4); },
                   FailureKind::IndexOutOfRange, NegativeSize(-4), -4, 8},
        HeaderCase{"DataSizeWithTopBitSet", [](auto& b) { Patch32(b, 40, INT_MIN + 16); },
                   FailureKind::IndexOutOfRange, NegativeSize(INT_MIN + 16), INT_MIN + 16, 8},
        HeaderCase{"SmallestDataSizeOverflows", [](auto& b) { Patch32(b, 40, INT_MIN); },
                   FailureKind::Overflow, NegativeSize(INT_MIN), INT_MIN, 8},
        HeaderCase{"DataShorterThanOneBlock", [](auto& b) { Patch16(b, 32, 16); },
                   FailureKind::IndexOutOfRange,
                   "FrameCount 0 = Subchunk2Size 12 / BlockAlign 16: nessun frame "
                   "intero",
                   12, 12},
        HeaderCase{"NegativeBlockAlign", [](auto& b) { Patch16(b, 32, -4); },
                   FailureKind::IndexOutOfRange,
                   "FrameCount -3 = Subchunk2Size 12 / BlockAlign -4: negativo", 12, 12}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HeaderFailure, FrameCountThatOverflowsWhenRoundedUpFailsAfterSizingRawBytes) {
  ToolkitScope scope;
  TempDir dir;
  const Boxes before = LoadGoodFile(dir, scope.toolkit());
  const std::vector<std::int16_t> oldLeft = Player().LeftSamples;
  WaveSpec spec;
  spec.numChannels = 1;
  spec.bitsPerSample = 8;
  spec.dataSize = INT_MAX;  // FrameCount INT_MAX, and INT_MAX + 511 does not fit
  spec.data = {1, 2, 3};
  LoadIntoPlayer(dir.Write("overflow.wav", spec));
  ExpectReported(scope.toolkit(),
                 StandardDescription(FailureKind::Overflow) +
                     " (file \"overflow.wav\": FrameCount 2147483647 = Subchunk2Size 2147483647 "
                     "/ BlockAlign 1)",
                 before);
  EXPECT_EQ(Player().FrameCount, INT_MAX);
  EXPECT_EQ(Player().RawBytes.size(), std::size_t{INT_MAX});
  EXPECT_EQ(Player().LeftSamples, oldLeft) << "the channel arrays were never sized";
  Player().RawBytes = {};
}

TEST(HeaderFailure, SizeNoAllocatorCanHoldIsOutOfMemoryAndTheOldArrayIsGone) {
  std::vector<std::int16_t> values = {1, 2, 3};
  const std::size_t impossible = values.max_size() + 1;
  try {
    SizeFresh(values, impossible, impossible);
    ADD_FAILURE() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.Kind(), FailureKind::OutOfMemory);
  }
  EXPECT_TRUE(values.empty());
}

struct PathCase {
  const char* name;
  std::function<std::string(const TempDir&)> path;
  std::string reason;
};

// Names the case in test listings rather than dumping its bytes.
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class OpenFailure : public ::testing::TestWithParam<PathCase> {};

TEST_P(OpenFailure, NamesTheFileAndTheCauseAndTouchesNothing) {
  ToolkitScope scope;
  TempDir dir;
  const Boxes before = LoadGoodFile(dir, scope.toolkit());
  scope.toolkit().messageBoxes.clear();
  const WaveHeader header = Player().Header;
  const std::vector<std::int16_t> left = Player().LeftSamples;

  const std::string path = GetParam().path(dir);
  LoadIntoPlayer(path);
  ExpectReported(scope.toolkit(), FileOpenFailure(path, GetParam().reason).what(), before);
  EXPECT_EQ(Player().Header.Subchunk2Size, header.Subchunk2Size);
  EXPECT_EQ(Player().DataByteCount, 8);
  EXPECT_EQ(Player().LeftSamples, left);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, OpenFailure,
    ::testing::Values(
        PathCase{"Missing", [](const TempDir& d) { return (d.path() / "assente.wav").string(); },
                 "File non trovato"},
        PathCase{"Folder", [](const TempDir& d) { return d.path().string(); },
                 "Il percorso indica una cartella"},
        PathCase{"Empty", [](const TempDir&) { return std::string(); }, "Nome di file non valido"},
        PathCase{"EmbeddedNul",
                 [](const TempDir& d) { return (d.path() / "good.wav").string() + '\0' + "x"; },
                 "Nome di file non valido"},
        PathCase{"FileUsedAsFolder",
                 [](const TempDir& d) { return (d.path() / "good.wav" / "a.wav").string(); },
                 "Percorso non trovato"},
        PathCase{"NamedPipe",  // must fail rather than wait for a writer
                 [](const TempDir& d) { return MakeNamedPipe(d); },
                 "Il percorso non indica un file"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OpenFailure, UnreadableFileIsRefused) {
  ToolkitScope scope;
  TempDir dir;
  WaveSpec spec;
  spec.data = Bytes16({1, 2});
  const std::string path = dir.Write("locked.wav", spec);
  WhileUnreadable(path, [&] { LoadIntoPlayer(path); });
  ExpectReported(scope.toolkit(), FileOpenFailure(path, "Autorizzazione negata").what(), {});
}

TEST(OpenFailure, NonAsciiPathOpensLikeAnyOther) {
  ToolkitScope scope;
  TempDir dir;
  WaveSpec spec;
  spec.data = Bytes16({5, 6});
  LoadIntoPlayer(dir.Write("canzone è ñ 音.wav", spec));
  EXPECT_EQ(scope.toolkit().status, "File caricato");
  EXPECT_EQ(Player().LeftSamples[0], 5);
}

// A toolkit step that fails during a load is reported as any load failure, through whatever
// still works; no throw escapes the load.
TEST(ToolkitFailure, AFailingStepIsReportedAsALoadFailure) {
  const struct {
    const char* failing;
    bool statusFails;  // else the status text can still tell the failure
  } cases[] = {{"box", false}, {"status", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failing);
    ToolkitScope scope;
    Player() = {};
    TempDir dir;
    WaveSpec spec;
    spec.data = Bytes16({5, 6});
    scope.toolkit().failingOps = {c.failing};
    int pumpsAfterStatus = 0;
    scope.toolkit().onPump = [&] {
      const std::vector<std::string>& failed = scope.toolkit().failedOps;
      if (std::find(failed.begin(), failed.end(), "status") != failed.end()) ++pumpsAfterStatus;
    };
    LoadIntoPlayer(dir.Write("a.wav", spec));
    const std::string description = StandardDescription(FailureKind::Toolkit) + " (file \"a.wav\")";
    EXPECT_EQ(scope.toolkit().messageBoxes, (MessageBoxes{{description, "Errore"}}));
    if (c.statusFails) {
      // The first progress text ends the load: no pump after it. (Pumps may come before it:
      // they are due by the clock, and a loaded machine can take that long to reach it.)
      EXPECT_EQ(pumpsAfterStatus, 0) << "the first progress text ends the load";
      EXPECT_EQ(scope.toolkit().failedOps.front(), "status");
    } else {
      ExpectReported(scope.toolkit(), description, {});
      EXPECT_EQ(Player().LeftSamples[0], 5) << "the data decoded before the boxes stays";
    }
  }
}

TEST(OpenCommandFailure, CancelledOrFailingDialogEndsSilently) {
  for (const bool dialogFails : {false, true}) {
    ToolkitScope scope;
    Player().FrameCount = 7;
    Player().LeftSamples = {1, 2, 3};
    if (dialogFails) scope.toolkit().failingOps = {"dialog"};
    OpenCommand();
    EXPECT_EQ(scope.toolkit().calls, (std::vector<std::string>(dialogFails ? 0 : 1, "dialog")));
    EXPECT_TRUE(scope.toolkit().messageBoxes.empty());
    EXPECT_EQ(Player().LeftSamples, (std::vector<std::int16_t>{1, 2, 3}));
  }
}

TEST(OpenCommandFailure, FailedLoadIsReportedOnceAndTheArraysKeepTheirLength) {
  ToolkitScope scope;
  TempDir dir;
  WaveSpec good;
  good.data = Bytes16({1, 2, 3, 4});
  WaveSpec bad = good;
  bad.blockAlign = 0;
  scope.toolkit().dialogAnswers = {dir.Write("good.wav", good), dir.Write("bad.wav", bad)};
  OpenCommand();
  ASSERT_EQ(Player().LeftSamples.size(), 2u + 513u);
  OpenCommand();
  EXPECT_EQ(scope.toolkit().messageBoxes,
            (MessageBoxes{{StandardDescription(FailureKind::DivisionByZero) +
                               " (file \"bad.wav\": BlockAlign 0)",
                           "Errore"}}));
  EXPECT_EQ(Player().FrameCount, 2);
  EXPECT_EQ(Player().LeftSamples.size(), 2u + 513u);
  EXPECT_EQ(Player().LeftSamples[1], 3);
}

}  // namespace
}  // namespace corvane::testing

namespace corvane::testing {
namespace {

// A file cut short by another program while it loads is a read failure; a file that was short
// from the start reads zeros past its end, and one that grows is read as it stood when opened.
TEST(ReadFailure, AFileCutShortWhileItLoadsIsReportedNamingIt) {
  ToolkitScope scope;
  TempDir dir;
  WaveSpec spec;
  spec.data = PatternBytes(3 << 20);  // several reads, with pumps between them
  const std::string path = dir.Write("tagliato.wav", spec);
  const Boxes before = LoadGoodFile(dir, scope.toolkit());
  scope.toolkit().messageBoxes.clear();
  bool cut = false;
  scope.toolkit().onPump = [&] {
    if (!cut) {
      CutFile(path, 1 << 20);
    }
    cut = true;
  };
  LoadIntoPlayer(path);
  ASSERT_TRUE(cut);
  ExpectReported(
      scope.toolkit(),
      "Impossibile leggere il file \"" + path + "\": Il file è stato accorciato durante la lettura",
      before);
}

TEST(ReadFailure, AFileThatGrowsWhileItLoadsIsReadAsItWasOpened) {
  ToolkitScope scope;
  TempDir dir;
  WaveSpec spec;
  spec.data = PatternBytes(3 << 20);
  spec.dataSize = 4 << 20;  // a quarter more than the file holds: zeros
  const std::string path = dir.Write("cresce.wav", spec);
  bool grown = false;
  scope.toolkit().onPump = [&] {
    if (!grown) {
      std::ofstream more(path, std::ios::binary | std::ios::app);
      more << std::string(2 << 20, '\x7f');
    }
    grown = true;
  };
  LoadIntoPlayer(path);
  ASSERT_TRUE(grown);
  EXPECT_EQ(scope.toolkit().status, "File caricato");
  const auto& raw = Player().RawBytes;
  EXPECT_TRUE(std::equal(spec.data.begin(), spec.data.end(), raw.begin()));
  EXPECT_TRUE(std::all_of(raw.begin() + (3 << 20), raw.end(), [](auto b) { return b == 0; }));
}

}  // namespace
}  // namespace corvane::testing
