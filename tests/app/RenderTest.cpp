// The render without a window against what the real device plays: the same file and sliders
// played on SDL's disk driver give the same samples, block for block, after the four silent
// slots that open the ring. And a failure leaves no file behind.

#include "app/Render.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <thread>

#include "audio/BufferRing.h"
#include "audio/Playback.h"
#include "audio/SdlTestSupport.h"
#include "audio/sdl/SdlWaveOut.h"
#include "player/LittleEndian.h"
#include "player/PlayerState.h"
#include "support/RecordingWaveOut.h"
#include "support/WaveFixture.h"
#include "ui/StartUp.h"
#include "wave/DecodedOpen.h"
#include "wave/WaveLoader.h"
#include "wave/sndfile/SndfileDecoder.h"

namespace corvane {
namespace {

using testing::Samples;
using testing::TempDir;

constexpr std::int32_t kFrames = 3000;      // not whole blocks: the loop wraps mid-block
constexpr std::size_t kSlot = kSlotValues;  // values in a slot, as the counts below take them

testing::WaveSpec Tone(std::int32_t sampleRate) {
  Samples interleaved;
  for (std::int32_t i = 0; i < kFrames; ++i) {
    interleaved.push_back(static_cast<std::int16_t>((i * 37) % 20001 - 10000));
    interleaved.push_back(static_cast<std::int16_t>(5000 - (i * 53) % 10001));
  }
  testing::WaveSpec spec;
  spec.sampleRate = sampleRate;
  spec.data = testing::Bytes16(interleaved);
  return spec;
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> Names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

/// Plays `path` with the sliders at (cf, pl, ph) on the disk driver until the device has handed
/// back 90 slots (about a second), the test's thread standing in for the window; returns the
/// captured stream and, in `played`, how many values of it came from blocks the device is
/// known to have played.
Samples PlayOnDiskDriver(const std::string& path, const std::string& capture, std::int32_t cf,
                         std::int32_t pl, std::int32_t ph, std::size_t& played) {
  Player() = {};
  Ring() = {};
  testing::ToolkitScope scope;
  testing::RecordingToolkit& toolkit = scope.toolkit();
  toolkit.sliders = {{SliderId::slCF, cf}, {SliderId::slPL, pl}, {SliderId::slPH, ph}};
  RunStartUp();
  OpenPath(path);
  SdlWaveOut backend(toolkit);
  testing::BackendScope installed(backend);
  SDL_setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);
  played = 4 * kSlot;  // the four slots queued at Play
  PlayCommand();
  auto deliver = [&] {
    for (const WindowMessage& m : toolkit.TakePosted()) {
      toolkit.windowProc(m.window, m.msg, m.wParam, m.lParam);
      if (m.msg == MM_WOM_DONE && Player().DeviceHandle != 0) played += kSlot;
    }
  };
  // Counted in blocks rather than seconds: a loaded machine plays the same stream, later.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (played < 94 * kSlot && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    deliver();
  }
  const std::uint64_t releases = backend.Releases();
  PauseCommand();
  deliver();
  // The stream is whole once SDL has closed the device, which the window does not wait for.
  EXPECT_TRUE(testing::Eventually([&] { return backend.Releases() > releases; }));
  played -= 4 * kSlot;  // the last four DONEs: their slots were refilled, not all played
  return testing::ReadStream(capture);
}

TEST(Render, WritesBitForBitWhatTheDevicePlaysAfterPlay) {
  TempDir dir;
  const std::string input = dir.Write("tono.wav", Tone(44100));
  const struct {
    std::int32_t cf, pl, ph;
  } cases[] = {{50, 0, 0}, {50, 30, 60}, {100, 100, 0}, {0, 0, 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "--cf " << c.cf << " --pl " << c.pl << " --ph " << c.ph);
    RenderSettings settings;
    settings.input = input;
    settings.output = (dir.path() / "resa.wav").string();
    settings.cutoff = c.cf;
    settings.lowGain = c.pl;
    settings.highGain = c.ph;
    settings.blocks = 200;  // more than a second of play
    Player() = {};
    Ring() = {};
    ASSERT_EQ(RunRender(settings), 0);
    const std::vector<std::uint8_t> file = ReadBytes(settings.output);
    ASSERT_EQ(file.size(), 44u + 200u * kSlotBytes);

    // The device's stream: the four slots queued at Play, as they were (silent), then blocks.
    Samples expected(4 * kSlot, 0);
    for (std::size_t i = 44; i + 1 < file.size(); i += 2)
      expected.push_back(LoadLittleEndian<std::int16_t>(&file[i]));
    std::size_t played = 0;
    const Samples captured =
        PlayOnDiskDriver(input, (dir.path() / "play.raw").string(), c.cf, c.pl, c.ph, played);
    ASSERT_GE(played, 90 * kSlot) << "the device stopped handing slots back";
    testing::ExpectPlayed(captured, expected, played);
  }
}

TEST(Render, WritesACanonicalHeaderAndOnePassRoundedUpToWholeBlocks) {
  TempDir dir;
  RenderSettings settings;
  settings.input = dir.Write("tono.wav", Tone(22050));
  settings.output = (dir.path() / "resa.wav").string();
  ASSERT_EQ(RunRender(settings), 0);
  const std::vector<std::uint8_t> file = ReadBytes(settings.output);
  const std::uint32_t dataBytes = 6 * kSlotBytes;  // 3000 frames: six blocks
  ASSERT_EQ(file.size(), 44u + dataBytes);
  auto u32 = [&](std::size_t at) { return LoadLittleEndian<std::uint32_t>(&file[at]); };
  auto u16 = [&](std::size_t at) { return LoadLittleEndian<std::uint16_t>(&file[at]); };
  EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIFF");
  EXPECT_EQ(u32(4), 36 + dataBytes);
  EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(u32(16), 16u);
  EXPECT_EQ(u16(20), 1u);      // PCM
  EXPECT_EQ(u16(22), 2u);      // stereo
  EXPECT_EQ(u32(24), 22050u);  // the input's rate
  EXPECT_EQ(u32(28), 88200u);
  EXPECT_EQ(u16(32), 4u);
  EXPECT_EQ(u16(34), 16u);
  EXPECT_EQ(std::string(file.begin() + 36, file.begin() + 40), "data");
  EXPECT_EQ(u32(40), dataBytes);
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"resa.wav", "tono.wav"}));
}

// An odd header is told on stderr, a line for each marked field and the conversion last, and
// the render goes on as Play would; a canonical one says nothing. A load that fails names the
// file and the field.
TEST(Render, OddHeadersAreToldOnStderrAndStillRendered) {
  TempDir dir;
  testing::WaveSpec odd = Tone(44100);
  odd.audioFormat = 3;
  odd.dataTag = "LIST";
  testing::WaveSpec empty = Tone(44100);
  empty.dataSize = 0;
  const struct {
    testing::WaveSpec spec;
    int status;
    std::string says;
  } cases[] = {
      {Tone(44100), 0, ""},
      {odd, 0,
       "corvane: attenzione: AudioFormat 3 (virgola mobile) invece di 1 (PCM intero): letto come "
       "PCM intero: si sentirà rumore\n"
       "corvane: attenzione: Subchunk2ID \"LIST\" invece di \"data\": qui non iniziano i "
       "campioni; Subchunk2Size è la lunghezza di questo blocco, i cui byte sono suonati come "
       "campioni: si sentiranno clic o rumore\n"
       "corvane: per convertire il file in uno che Corvane legge come si deve: sox input.wav -b "
       "16 -e signed-integer -t wavpcm output.wav\n"},
      {empty, 1,
       "corvane: Indice non compreso nell'intervallo (file \"prova.wav\": Subchunk2Size 0: "
       "nessun dato da leggere)\n"},
  };
  for (const auto& c : cases) {
    RenderSettings settings;
    settings.input = dir.Write("prova.wav", c.spec);
    settings.output = (dir.path() / "resa.wav").string();
    std::filesystem::remove(settings.output);
    Player() = {};
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunRender(settings), c.status);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.says);
    EXPECT_EQ(std::filesystem::exists(settings.output), c.status == 0);
  }
}

TEST(Render, AFailureSaysWhyInItalianAndLeavesNoFileBehind) {
  TempDir dir;
  const std::string input = dir.Write("tono.wav", Tone(44100));
  const std::string old = dir.Write("vecchio.wav", std::vector<std::uint8_t>{1, 2, 3});
  std::filesystem::create_directory(dir.path() / "cartella");
  const struct {
    std::string input, output, says;
  } cases[] = {
      {(dir.path() / "manca.wav").string(), old,
       "Impossibile aprire il file \"" + (dir.path() / "manca.wav").string() +
           "\": File non trovato"},
      {input, (dir.path() / "nessuna" / "resa.wav").string(),
       "Impossibile scrivere il file \"" + (dir.path() / "nessuna" / "resa.wav").string() +
           "\": Cartella non trovata"},
      // Written in full, then refused at the rename: the temporary file goes too.
      {input, (dir.path() / "cartella").string(),
       "Impossibile scrivere il file \"" + (dir.path() / "cartella").string() +
           "\": Il percorso indica una cartella"},
  };
  for (const auto& c : cases) {
    RenderSettings settings;
    settings.input = c.input;
    settings.output = c.output;
    Player() = {};
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunRender(settings), 1) << c.output;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "corvane: " + c.says + "\n");
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"cartella", "tono.wav", "vecchio.wav"}));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "cartella"));
    EXPECT_EQ(ReadBytes(old), (std::vector<std::uint8_t>{1, 2, 3})) << "the old file stays";
  }
}

TEST(Render, DecodeRendersTheImageThatApriConvertitoLoads) {
  TempDir dir;
  // The tone as 24-bit samples: exactly the 16-bit tone, 8 bits lower.
  const testing::WaveSpec tone = Tone(22050);
  testing::WaveSpec deeper = tone;
  deeper.bitsPerSample = 24;
  deeper.data.clear();
  for (std::size_t i = 0; i < tone.data.size(); i += 2) {
    deeper.data.push_back(0);
    deeper.data.push_back(tone.data[i]);
    deeper.data.push_back(tone.data[i + 1]);
  }
  SndfileDecoder decoder;
  SetSoundDecoder(&decoder);
  const auto render = [&](const std::string& name, const testing::WaveSpec& spec, bool decode) {
    RenderSettings settings;
    settings.input = dir.Write(name, spec);
    settings.output = (dir.path() / (name + ".out")).string();
    settings.decode = decode;
    Player() = {};
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunRender(settings), 0) << name;
    const std::string said = ::testing::internal::GetCapturedStderr();
    return std::pair{ReadBytes(settings.output), said};
  };
  const auto [canonical, quiet] = render("tono.wav", tone, false);
  const auto [decoded, none] = render("profondo.wav", deeper, true);
  EXPECT_EQ(decoded, canonical);
  EXPECT_EQ(none, "");
  // Without --decode the 24-bit file renders as silence, and the marks say how to do better.
  const auto [silent, marks] = render("profondo.wav", deeper, false);
  EXPECT_NE(silent, canonical);
  EXPECT_NE(marks.find("corvane: per sentirlo come si deve: lo stesso comando con --decode\n"),
            std::string::npos)
      << marks;
  EXPECT_EQ(marks.find("sox"), std::string::npos) << marks;
  SetSoundDecoder(nullptr);
}

// Renders `input` into `output`, with stderr kept in `said`; the exit status.
int RenderInto(const std::string& input, const std::string& output, std::string& said) {
  RenderSettings settings;
  settings.input = input;
  settings.output = output;
  Player() = {};
  ::testing::internal::CaptureStderr();
  const int status = RunRender(settings);
  said = ::testing::internal::GetCapturedStderr();
  return status;
}

// Everything a descriptor gives until its writer closes it, read on a thread of its own.
std::future<std::vector<std::uint8_t>> ReadAll(int descriptor) {
  return std::async(std::launch::async, [descriptor] {
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[4096];
    for (ssize_t got; (got = ::read(descriptor, chunk, sizeof chunk)) > 0;)
      bytes.insert(bytes.end(), chunk, chunk + got);
    ::close(descriptor);
    return bytes;
  });
}

TEST(Render, WritesIntoWhatOutNamesAndKeepsWhatItIs) {
  TempDir dir;
  const std::string input = dir.Write("tono.wav", Tone(44100));
  std::string said;
  ASSERT_EQ(RenderInto(input, (dir.path() / "piano.wav").string(), said), 0) << said;
  const std::vector<std::uint8_t> rendered = ReadBytes(dir.path() / "piano.wav");
  ASSERT_GT(rendered.size(), 44u);
  const bool root = ::geteuid() == 0;

  namespace fs = std::filesystem;
  const fs::path folder = dir.path();
  struct Case {
    const char* what;
    std::function<std::string()> make;  // makes what OUT names; returns OUT
    fs::file_type stays;                // what OUT is once rendered
    fs::path holds;                     // the plain file that ends up with the render
    bool needsRoot = false;
  };
  const Case cases[] = {
      {"a plain file that is there",
       [&] {
         return dir.Write("vecchio.wav", std::vector<std::uint8_t>{1, 2, 3});
       },
       fs::file_type::regular, folder / "vecchio.wav"},
      {"a link to a plain file",
       [&] {
         dir.Write("destinazione.wav", std::vector<std::uint8_t>{1, 2, 3});
         fs::create_symlink("destinazione.wav", folder / "collegamento.wav");
         return (folder / "collegamento.wav").string();
       },
       fs::file_type::symlink, folder / "destinazione.wav"},
      {"a link to a file not there yet, through a link to its folder",
       [&] {
         fs::create_directory(folder / "vera");
         fs::create_directory_symlink("vera", folder / "cartella");
         fs::create_symlink("cartella/nuovo.wav", folder / "sospeso.wav");
         return (folder / "sospeso.wav").string();
       },
       fs::file_type::symlink, folder / "vera" / "nuovo.wav"},
      {"a name at the system's limit, past which the temporary name would go",
       [&] {
         fs::path deep = folder;
         while (deep.string().size() < 3800) deep /= std::string(200, 'c');
         fs::create_directories(deep);
         const std::size_t left = 4090 - deep.string().size() - 1;
         return (deep / std::string(left, 'n')).string();
       },
       fs::file_type::regular,
       {}},
      {"a device node, written in place",
       [&] {
         const std::string node = (folder / "nulla").string();
         EXPECT_EQ(::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);  // /dev/null's
         return node;
       },
       fs::file_type::character,
       {},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needsRoot && !root) continue;  // mknod is root's
    const std::string out = c.make();
    ASSERT_EQ(RenderInto(input, out, said), 0) << said;
    EXPECT_EQ(fs::symlink_status(out).type(), c.stays);
    const fs::path holds = c.holds.empty() ? fs::path(out) : c.holds;
    if (c.stays != fs::file_type::character) {
      EXPECT_EQ(ReadBytes(holds), rendered);
    }
    // Nothing is left beside it: no temporary file.
    for (const auto& entry : fs::directory_iterator(holds.parent_path()))
      EXPECT_EQ(entry.path().filename().string().find(".wav."), std::string::npos) << entry.path();
  }

  // A FIFO and a pipe: their reader gets the whole render, and they stay what they were.
  const std::string fifo = (folder / "coda").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto fromFifo = std::async(std::launch::async, [&] {
    const int descriptor = ::open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
    return ReadAll(descriptor).get();
  });
  EXPECT_EQ(RenderInto(input, fifo, said), 0) << said;
  // A render that never opened the FIFO leaves its reader waiting: a writer of ours ends it.
  const int unblock = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (unblock >= 0) ::close(unblock);
  EXPECT_EQ(fromFifo.get(), rendered);
  EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo);

  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  auto fromPipe = ReadAll(ends[0]);
  const int status = RenderInto(input, "/proc/self/fd/" + std::to_string(ends[1]), said);
  ::close(ends[1]);
  EXPECT_EQ(status, 0) << said;
  EXPECT_EQ(fromPipe.get(), rendered);
}

TEST(Render, AWriteThatFailsSaysItsOwnCause) {
  if (::geteuid() != 0) GTEST_SKIP() << "mknod is root's";
  TempDir dir;
  const std::string input = dir.Write("tono.wav", Tone(44100));
  const std::string full = (dir.path() / "pieno").string();
  ASSERT_EQ(::mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);  // a copy of /dev/full
  std::string said;
  EXPECT_EQ(RenderInto(input, full, said), 1);
  EXPECT_EQ(said,
            "corvane: Impossibile scrivere il file \"" + full + "\": Spazio esaurito sul disco\n");
  EXPECT_EQ(std::filesystem::status(full).type(), std::filesystem::file_type::character);
}

}  // namespace
}  // namespace corvane
