// The decoded open on libsndfile: files of every kind it reads, written by the test (with
// libsndfile's writer, or by hand) and by sox and ffmpeg where they are installed, each
// loaded decoded and compared with the signal it holds or with libsndfile's own reading; the
// faithful open of the same files is what it is without a decoder.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>

#include "player/PlayerState.h"
#include "support/FakeSoundDecoder.h"
#include "support/RecordingToolkit.h"
#include "support/WaveFixture.h"
#include "wave/DecodedImage.h"
#include "wave/DecodedOpen.h"
#include "wave/WaveLoader.h"
#include "wave/sndfile/SndfileDecoder.h"

namespace corvane::testing {
namespace {

constexpr int kFrames = 3000;
constexpr int kRate = 22050;

/// A stereo 16-bit signal with both ends of the range in it: left a ramp, right a square.
std::vector<std::int16_t> Signal(int channels) {
  std::vector<std::int16_t> samples;
  for (int f = 0; f < kFrames; ++f)
    for (int c = 0; c < channels; ++c)
      samples.push_back(static_cast<std::int16_t>(c % 2 == 0 ? (f * 37 + c * 1000) % 65536 - 32768
                                                             : ((f / 50) % 2 ? 32767 : -32768)));
  return samples;
}

/// Writes the signal with libsndfile in `format`; false when this build of it cannot.
bool WriteWithLibsndfile(const std::string& path, int format, int channels) {
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = channels;
  info.format = format;
  if (!sf_format_check(&info)) return false;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr) return false;
  // Integers written as floats keep their full scale at ±1.
  sf_command(file, SFC_SET_SCALE_INT_FLOAT_WRITE, nullptr, SF_TRUE);
  const std::vector<std::int16_t> samples = Signal(channels);
  const sf_count_t written = sf_writef_short(file, samples.data(), kFrames);
  sf_close(file);
  return written == kFrames;
}

/// A stereo 16-bit WAV with a LIST chunk between "fmt " and "data", as ffmpeg writes it.
void WriteWithList(const std::string& path) {
  WaveSpec spec;
  spec.sampleRate = kRate;
  std::vector<std::uint8_t> bytes = WaveHeaderBytes(spec);
  const std::vector<std::uint8_t> data = Bytes16(Signal(2));
  bytes.resize(36);  // RIFF, WAVE and the 16-byte "fmt " chunk
  static constexpr char kList[] = "LIST\x1a\0\0\0INFOISFT\x0e\0\0\0Lavf59.27.100";
  const std::string list(kList, sizeof kList);  // with the text's closing NUL
  bytes.insert(bytes.end(), list.begin(), list.end());
  const std::uint32_t size = static_cast<std::uint32_t>(data.size());
  const std::uint8_t dataHeader[] = {'d',
                                     'a',
                                     't',
                                     'a',
                                     std::uint8_t(size),
                                     std::uint8_t(size >> 8),
                                     std::uint8_t(size >> 16),
                                     std::uint8_t(size >> 24)};
  bytes.insert(bytes.end(), std::begin(dataHeader), std::end(dataHeader));
  bytes.insert(bytes.end(), data.begin(), data.end());
  const std::uint32_t riff = static_cast<std::uint32_t>(bytes.size() - 8);
  for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<std::uint8_t>(riff >> (8 * i));
  WriteFile(path, bytes);
}

/// What libsndfile itself reads from `path`, as the image's samples: the reference for lossy
/// encodings.
std::vector<std::int16_t> LibsndfileReading(const std::string& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  EXPECT_NE(file, nullptr) << path;
  if (file == nullptr) return {};
  std::vector<double> values(static_cast<std::size_t>(info.frames * info.channels));
  sf_readf_double(file, values.data(), info.frames);
  sf_close(file);
  std::vector<std::int16_t> samples;
  for (double v : values) samples.push_back(ImageSample(v));
  return samples;
}

/// The image's frames as interleaved samples, from the player.
std::vector<std::int16_t> Loaded(int channels) {
  const PlayerState& player = Player();
  std::vector<std::int16_t> samples;
  for (std::int32_t f = 0; f < player.FrameCount; ++f) {
    samples.push_back(player.LeftSamples[static_cast<std::size_t>(f)]);
    if (channels == 2) samples.push_back(player.RightSamples[static_cast<std::size_t>(f)]);
  }
  return samples;
}

bool Have(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

enum class Expect { Signal, LibsndfileReading };

struct Kind {
  const char* name;
  /// Writes the file at the path; false when this machine cannot make it.
  std::function<bool(const std::string&)> make;
  int channels;   // of the source
  Expect expect;  // what the image must hold
  const char* encoding;
  const char* extension = "wav";  // what tells sox and ffmpeg the container
};

std::function<bool(const std::string&)> Libsndfile(int format, int channels = 2) {
  return [=](const std::string& path) { return WriteWithLibsndfile(path, format, channels); };
}

/// A tool's conversion of the canonical 16-bit signal, where the tool is installed.
std::function<bool(const std::string&)> Tool(const char* tool, std::string arguments) {
  return [=](const std::string& path) {
    if (!Have(tool)) return false;
    const std::string source = path + ".src.wav";
    if (!WriteWithLibsndfile(source, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2)) return false;
    std::string command = arguments;
    command.replace(command.find("IN"), 2, "'" + source + "'");
    command.replace(command.find("OUT"), 3, "'" + path + "'");
    return std::system((std::string(tool) + " " + command + " >/dev/null 2>&1").c_str()) == 0;
  };
}

const Kind kKinds[] = {
    {"wav-pcm16", Libsndfile(SF_FORMAT_WAV | SF_FORMAT_PCM_16), 2, Expect::Signal, "16 bit"},
    {"wav-pcm16-mono", Libsndfile(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1), 1, Expect::Signal,
     "16 bit"},
    {"wav-pcm24", Libsndfile(SF_FORMAT_WAV | SF_FORMAT_PCM_24), 2, Expect::Signal, "24 bit"},
    {"wav-pcm32", Libsndfile(SF_FORMAT_WAV | SF_FORMAT_PCM_32), 2, Expect::Signal, "32 bit"},
    {"wav-u8", Libsndfile(SF_FORMAT_WAV | SF_FORMAT_PCM_U8), 2, Expect::LibsndfileReading, "8 bit"},
    {"wav-float", Libsndfile(SF_FORMAT_WAV | SF_FORMAT_FLOAT), 2, Expect::Signal,
     "virgola mobile 32 bit"},
    {"wav-double", Libsndfile(SF_FORMAT_WAV | SF_FORMAT_DOUBLE), 2, Expect::Signal,
     "virgola mobile 64 bit"},
    {"wav-alaw", Libsndfile(SF_FORMAT_WAV | SF_FORMAT_ALAW), 2, Expect::LibsndfileReading, "A-law"},
    {"wav-ulaw", Libsndfile(SF_FORMAT_WAV | SF_FORMAT_ULAW), 2, Expect::LibsndfileReading, "μ-law"},
    {"wav-ima-adpcm", Libsndfile(SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM), 2, Expect::LibsndfileReading,
     "IMA ADPCM"},
    {"wav-ms-adpcm", Libsndfile(SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM), 2, Expect::LibsndfileReading,
     "MS ADPCM"},
    {"wav-gsm-mono", Libsndfile(SF_FORMAT_WAV | SF_FORMAT_GSM610, 1), 1, Expect::LibsndfileReading,
     "GSM 6.10"},
    {"wavex-pcm24", Libsndfile(SF_FORMAT_WAVEX | SF_FORMAT_PCM_24), 2, Expect::Signal, "24 bit"},
    {"rf64-pcm16", Libsndfile(SF_FORMAT_RF64 | SF_FORMAT_PCM_16), 2, Expect::Signal, "RF64 16 bit"},
    {"wav-list",
     [](const std::string& path) {
       WriteWithList(path);
       return true;
     },
     2, Expect::Signal, "16 bit"},
    {"aiff-pcm16", Libsndfile(SF_FORMAT_AIFF | SF_FORMAT_PCM_16), 2, Expect::Signal, "AIFF 16 bit"},
    {"au-pcm16", Libsndfile(SF_FORMAT_AU | SF_FORMAT_PCM_16), 2, Expect::Signal, "AU 16 bit"},
    {"caf-pcm24", Libsndfile(SF_FORMAT_CAF | SF_FORMAT_PCM_24), 2, Expect::Signal, "CAF 24 bit"},
    {"w64-float", Libsndfile(SF_FORMAT_W64 | SF_FORMAT_FLOAT), 2, Expect::Signal,
     "W64 virgola mobile 32 bit"},
    {"flac-16", Libsndfile(SF_FORMAT_FLAC | SF_FORMAT_PCM_16), 2, Expect::Signal, "FLAC 16 bit"},
    {"ogg-vorbis", Libsndfile(SF_FORMAT_OGG | SF_FORMAT_VORBIS), 2, Expect::LibsndfileReading,
     "Ogg Vorbis"},
    // What the everyday tools write: sox's 24 bits and float (WAVE_FORMAT_EXTENSIBLE or an
    // 18-byte "fmt "), ffmpeg's ordinary WAV (a LIST chunk) and its RF64.
    {"sox-24", Tool("sox", "IN -b 24 OUT"), 2, Expect::Signal, "24 bit"},
    {"sox-float", Tool("sox", "IN -e floating-point -b 32 OUT"), 2, Expect::Signal,
     "virgola mobile 32 bit"},
    {"sox-ulaw", Tool("sox", "IN -e mu-law OUT"), 2, Expect::LibsndfileReading, "μ-law"},
    {"sox-aiff", Tool("sox", "IN OUT"), 2, Expect::Signal, "AIFF 16 bit", "aiff"},
    {"ffmpeg-wav", Tool("ffmpeg", "-nostdin -y -i IN OUT"), 2, Expect::Signal, "16 bit"},
    {"ffmpeg-s24", Tool("ffmpeg", "-nostdin -y -i IN -c:a pcm_s24le OUT"), 2, Expect::Signal,
     "24 bit"},
    {"ffmpeg-rf64", Tool("ffmpeg", "-nostdin -y -i IN -rf64 always OUT"), 2, Expect::Signal,
     "RF64 16 bit"},
};

class SndfileKinds : public ::testing::TestWithParam<Kind> {};

void PrintTo(const Kind& kind, std::ostream* os) { *os << kind.name; }

TEST_P(SndfileKinds, DecodedOpenHoldsTheSignalAndFaithfulOpenIsUnchanged) {
  const Kind& kind = GetParam();
  TempDir dir;
  const std::string path = (dir.path() / (std::string(kind.name) + "." + kind.extension)).string();
  if (!kind.make(path)) GTEST_SKIP() << "this machine cannot write " << kind.name;

  // The faithful open, first without a decoder and then with one: the same player, boxes and
  // texts but for the hint that replaces the sox line.
  ToolkitScope scope;
  RecordingToolkit& toolkit = scope.toolkit();
  OpenPath(path);
  const PlayerState faithful = Player();
  const auto beforeBoxes = toolkit.boxes;
  const auto beforeMarks = toolkit.marks;
  const std::string beforeStatus = toolkit.status;
  SndfileDecoder decoder;
  DecoderScope installed(&decoder);
  Player() = {};
  toolkit.messageBoxes.clear();
  OpenPath(path);
  const PlayerState& again = Player();
  EXPECT_EQ(again.Header.Subchunk2Size, faithful.Header.Subchunk2Size);
  EXPECT_EQ(again.RawBytes, faithful.RawBytes);
  EXPECT_EQ(again.FrameCount, faithful.FrameCount);
  EXPECT_EQ(again.LeftSamples, faithful.LeftSamples);
  EXPECT_EQ(again.RightSamples, faithful.RightSamples);
  EXPECT_EQ(toolkit.boxes, beforeBoxes);
  EXPECT_EQ(toolkit.status.substr(0, beforeStatus.size()), beforeStatus);
  for (int box = 1; box <= 13; ++box) {
    const std::string& note = beforeMarks[static_cast<std::size_t>(box)];
    const std::string problem = note.substr(0, note.find('\n'));
    EXPECT_EQ(toolkit.marks[static_cast<std::size_t>(box)].substr(0, problem.size()), problem);
  }

  // The decoded open: a canonical 16-bit image that holds what the file does.
  const std::vector<std::int16_t> expected =
      kind.expect == Expect::Signal ? Signal(kind.channels) : LibsndfileReading(path);
  Player() = {};
  OpenDecodedPath(path);
  const int channels = ImageChannels(kind.channels);
  EXPECT_EQ(toolkit.status, "File caricato (convertito: " + std::string(kind.encoding) + ", " +
                                std::to_string(kind.channels) +
                                (kind.channels == 1 ? " canale" : " canali") + " → 16 bit, " +
                                std::to_string(channels) +
                                (channels == 1 ? " canale)" : " canali)"));
  const PlayerState& decoded = Player();
  EXPECT_EQ(decoded.Header.AudioFormat, 1);
  EXPECT_EQ(decoded.Header.BitsPerSample, 16);
  EXPECT_EQ(decoded.Header.NumChannels, channels);
  EXPECT_EQ(decoded.Header.SampleRate, kRate);
  EXPECT_EQ(std::ssize(expected), std::int64_t{decoded.FrameCount} * channels);
  EXPECT_EQ(Loaded(channels), expected);
  if (channels == 1) {
    EXPECT_EQ(decoded.LeftSamples, decoded.RightSamples);
  }
  for (int box = 1; box <= 13; ++box) EXPECT_EQ(toolkit.marks[static_cast<std::size_t>(box)], "");
}

INSTANTIATE_TEST_SUITE_P(Kinds, SndfileKinds, ::testing::ValuesIn(kKinds), [](const auto& info) {
  std::string name = info.param.name;
  for (char& c : name)
    if (c == '-') c = '_';
  return name;
});

TEST(SndfileDownmix, SixChannelsMixToTwoAsTheMixRuleSays) {
  TempDir dir;
  const std::string path = (dir.path() / "six.wav").string();
  ASSERT_TRUE(WriteWithLibsndfile(path, SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 6));
  ToolkitScope scope;
  SndfileDecoder decoder;
  DecoderScope installed(&decoder);
  OpenDecodedPath(path);
  ASSERT_EQ(Player().FrameCount, kFrames);
  const std::vector<std::int16_t> source = Signal(6);
  for (int f : {0, 1, 777, kFrames - 1}) {
    const std::int16_t* s = &source[static_cast<std::size_t>(f) * 6];
    // Left: front left, centre, left surround; right: front right, centre, right surround.
    EXPECT_EQ(Player().LeftSamples[static_cast<std::size_t>(f)],
              ImageSample((s[0] + s[2] + s[4]) / 3.0 / 32768))
        << f;
    EXPECT_EQ(Player().RightSamples[static_cast<std::size_t>(f)],
              ImageSample((s[1] + s[2] + s[5]) / 3.0 / 32768))
        << f;
  }
}

/// Values at full scale 2^31 on both sides of every rounding case of a 16-bit step: a step's
/// half exactly, at an even and an odd step, just above and below it, both ends of the range.
std::vector<std::int32_t> RoundingValues() {
  std::vector<std::int32_t> values{INT32_MAX, INT32_MIN, 0x7FFF8000, 0x7FFF7FFF, -0x7FFF8000, 0};
  for (std::int32_t step : {0, 1, 2, 3, 1000, 1001, 32766, -1, -2, -3, -1001, -32767, -32768})
    for (std::int32_t rest : {0x0000, 0x0100, 0x7F00, 0x8000, 0x8100, 0xFF00})
      values.push_back(static_cast<std::int32_t>(static_cast<std::uint32_t>(step) << 16) + rest);
  return values;
}

/// Whether libsndfile wrote `frames` frames of `values` (cycled over the channels and frames,
/// as ints at 2^31 or as floats at ±1, and some floats beyond: over full scale, NaN).
bool WriteRoundingFile(const std::string& path, int format, int channels, std::int64_t frames) {
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = channels;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr) return false;
  const std::vector<std::int32_t> values = RoundingValues();
  std::vector<std::int32_t> ints;
  std::vector<float> floats;
  for (std::int64_t i = 0; i < frames * channels; ++i) {
    // A stride prime to the count, so every channel of a mix meets every value.
    const std::int32_t value = values[static_cast<std::size_t>(i * 7 % std::ssize(values))];
    ints.push_back(value);
    floats.push_back(i % 29 == 0   ? 1.75f
                     : i % 31 == 0 ? -2.5f
                     : i % 37 == 0 ? std::numeric_limits<float>::quiet_NaN()
                                   : static_cast<float>(value / 2147483648.0));
  }
  const bool isFloat = (format & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT ||
                       (format & SF_FORMAT_SUBMASK) == SF_FORMAT_DOUBLE;
  const sf_count_t written = isFloat ? sf_writef_float(file, floats.data(), frames)
                                     : sf_writef_int(file, ints.data(), frames);
  sf_close(file);
  return written == frames;
}

TEST(SndfileNativeReads, EveryTypeGivesTheBytesOfTheDoubleReading) {
  // The decoder reads each kind as its narrowest exact type; the image must be what libsndfile's
  // doubles give through the same rounding and mix, for every rounding case and channel count.
  const struct {
    const char* name;
    int format;
    int channels;
  } cases[] = {
      {"pcm16", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2},
      {"pcm16-6", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 6},
      {"u8-5", SF_FORMAT_WAVEX | SF_FORMAT_PCM_U8, 5},
      {"pcm24", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2},
      {"pcm24-mono", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1},
      {"pcm24-3", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 3},
      {"pcm24-6", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 6},
      {"pcm32", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 2},
      {"pcm32-8", SF_FORMAT_WAVEX | SF_FORMAT_PCM_32, 8},
      {"float", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2},
      {"float-6", SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, 6},
      {"float-7", SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, 7},
      {"double-4", SF_FORMAT_WAVEX | SF_FORMAT_DOUBLE, 4},
      {"ulaw-6", SF_FORMAT_WAVEX | SF_FORMAT_ULAW, 6},
      {"ima-adpcm", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 2},
      {"ms-adpcm", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 2},
      {"flac-24", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 2},
  };
  // More than one read of the decoder, the last one short.
  constexpr std::int64_t kLong = 70001;
  TempDir dir;
  ToolkitScope scope;
  SndfileDecoder decoder;
  DecoderScope installed(&decoder);
  for (const auto& c : cases) {
    const std::string path = (dir.path() / (std::string(c.name) + ".wav")).string();
    if (!WriteRoundingFile(path, c.format, c.channels, kLong)) {
      // FLAC is missing where libsndfile is built without its external libraries (Windows);
      // the WAV family never is.
      if ((c.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_FLAC)
        ADD_FAILURE() << "libsndfile cannot write " << c.name;
      continue;
    }
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << c.name;
    std::vector<double> values(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_double(file, values.data(), info.frames);
    sf_close(file);
    const int channels = ImageChannels(c.channels);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.frames * channels * 2));
    MixImageFrames(values.data(), c.channels, info.frames, bytes.data());
    std::vector<std::int16_t> expected;
    for (std::size_t i = 0; i < bytes.size(); i += 2)
      expected.push_back(static_cast<std::int16_t>(bytes[i] | bytes[i + 1] << 8));

    Player() = {};
    OpenDecodedPath(path);
    EXPECT_EQ(Player().FrameCount, info.frames) << c.name;
    EXPECT_EQ(Loaded(channels), expected) << c.name;
  }
}

TEST(SndfileRefusals, UnreadableFilesAreRefusedWithTheReasonAndTheName) {
  TempDir dir;
  ToolkitScope scope;
  SndfileDecoder decoder;
  DecoderScope installed(&decoder);
  const struct {
    std::string name;
    std::vector<std::uint8_t> bytes;
    std::string reason;
  } cases[] = {
      {"testo.wav", {'c', 'i', 'a', 'o', '\n'}, "formato non riconosciuto"},
      // A RIFF/WAVE header whose "fmt " chunk is cut short.
      {"rotto.wav",
       {'R', 'I', 'F', 'F', 20, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 40, 0, 0, 0, 1, 0},
       "file danneggiato o malformato"},
  };
  for (const auto& c : cases) {
    OpenDecodedPath(dir.Write(c.name, c.bytes));
    const std::string text = "Impossibile convertire il file \"" + c.name + "\": ";
    EXPECT_EQ(scope.toolkit().status.substr(0, text.size()), text) << c.name;
    EXPECT_NE(scope.toolkit().status.find(c.reason), std::string::npos) << scope.toolkit().status;
  }
  EXPECT_EQ(Player().FrameCount, 0);
}

TEST(SndfileDecoderExtensions, ListTheKindsItReadsButNotRawData) {
  const std::vector<std::string> extensions = SndfileDecoder().Extensions();
  for (const char* extension : {"wav", "aiff", "au", "caf", "w64", "rf64"})
    EXPECT_NE(std::find(extensions.begin(), extensions.end(), extension), extensions.end())
        << extension;
  EXPECT_EQ(std::find(extensions.begin(), extensions.end(), "raw"), extensions.end());
}

}  // namespace
}  // namespace corvane::testing
