#include "wave/WaveLoader.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <new>

#include "audio/BufferRing.h"
#include "player/Checked.h"
#include "player/Failure.h"
#include "player/PlayerState.h"
#include "ui/Toolkit.h"
#include "wave/HeaderMarks.h"
#include "wave/SizeFresh.h"
#include "wave/WaveDecode.h"
#include "wave/WaveFile.h"
#include "wave/WaveHeaderFields.h"
#include "wave/WaveProgress.h"

namespace corvane {

namespace {

// Every load takes the next number. The event pump can start another load in the middle of
// this one; a load that finds a newer number after a pump has been overtaken and ends silently,
// leaving the caller's storage to the newer one.
std::uint64_t loadGeneration = 0;

constexpr std::int64_t kReadBytes = std::int64_t{1} << 20;  // data bytes per positioned read
constexpr std::int64_t kReadPad = 8;  // what the frame that starts last reads beyond the range
constexpr std::int64_t kSilenceBytes = std::int64_t{4} << 20;  // per step past the file's end
// The window is pumped at every change of the progress text and at least this often between.
constexpr auto kPumpInterval = std::chrono::milliseconds(5);

enum class Outcome { Finished, Overtaken };

/// The file's data bytes, read a window at a time, each byte once.
class DataWindows {
 public:
  explicit DataWindows(const WaveFile& file, std::int64_t readEnd)
      : file_(file), readEnd_(readEnd) {}

  /// The bytes from data byte `i` on; `end` is cut to where they stop.
  const std::uint8_t* From(std::int64_t i, std::int64_t& end) {
    if (i >= windowEnd_) {
      const std::int64_t length = std::min(kReadBytes, readEnd_ - i);
      window_.resize(static_cast<std::size_t>(length + kReadPad));
      ReadWaveBytes(file_, kWaveHeaderSize + i, window_.data(), length + kReadPad);
      windowStart_ = i;
      windowEnd_ = i + length;
    }
    end = std::min(end, windowEnd_);
    return window_.data() + (i - windowStart_);
  }

 private:
  const WaveFile& file_;
  std::int64_t readEnd_;
  std::vector<std::uint8_t> window_;
  std::int64_t windowStart_ = 0, windowEnd_ = 0;  // data bytes that `window_` holds
};

/// The window's pump during a load: at least every kPumpInterval of loading, from the sizing of
/// the first array to the last data byte.
class WindowPump {
 public:
  explicit WindowPump(std::uint64_t generation)
      : generation_(generation), lastPump_(Clock::now()) {}

  /// Pumps now. False when a newer load ran in the pump and this one is overtaken.
  bool Pump() {
    CurrentToolkit().PumpEvents();
    lastPump_ = Clock::now();
    return loadGeneration == generation_;
  }

  /// Pumps when kPumpInterval has passed since the last pump; false as Pump.
  bool PumpIfDue() { return Clock::now() - lastPump_ < kPumpInterval || Pump(); }

 private:
  using Clock = std::chrono::steady_clock;
  std::uint64_t generation_;
  Clock::time_point lastPump_;
};

/// The progress text at every change of its percentage, and a pump of the window at each
/// change and whenever one is due in between.
class ProgressPump {
 public:
  ProgressPump(std::int64_t count, WindowPump& pump) : count_(count), pump_(pump) {}

  /// Where the step from byte `i` ends: after that byte when it changes the text (so that a
  /// pump sees everything as it stands after it), else at the next change, within `limit`.
  std::int64_t StepEnd(std::int64_t i, std::int64_t limit) const {
    if (ProgressPercent(i, count_) != shown_) return i + 1;
    return std::min(NextProgressChange(i, count_), limit);
  }

  /// After the step from byte `i`: the text it changes, and the pump that is due. False when
  /// a newer load ran in the pump and this one is overtaken.
  bool After(std::int64_t i) {
    const int percent = ProgressPercent(i, count_);
    if (percent == shown_) return pump_.PumpIfDue();
    CurrentToolkit().SetStatusText(ProgressText(percent));
    shown_ = percent;
    return pump_.Pump();
  }

 private:
  std::int64_t count_;
  WindowPump& pump_;
  int shown_ = -1;
};

/// Past the end of the file every byte is zero. RawBytes was sized with zeros, and so were the
/// channels, which need setting only where a zero byte is not a zero sample (8-bit data, where
/// long runs are mapped rather than written). Returns where the step ends.
std::int64_t DecodeZeroTail(DecodingMode mode, std::int64_t i, std::int64_t end,
                            std::vector<std::int16_t>& leftSamples,
                            std::vector<std::int16_t>& rightSamples) {
  if (ZeroBytesAreZeroSamples(mode)) return end;
  end = std::min(end, i + kSilenceBytes);
  DecodeZeros(mode, i, end, leftSamples.data(), rightSamples.data());
  return end;
}

// Every data byte in order: copied into RawBytes and, where it starts a frame, decoded into the
// channels (see DecodeBytes). Bytes between two pumps are decoded in bulk; a pump finds the
// arrays, RawBytes and the status text exactly as they stand after the byte at which it runs.
Outcome DecodeData(const WaveFile& file, DecodingMode mode, WindowPump& pump,
                   std::vector<std::uint8_t>& rawBytes, std::vector<std::int16_t>& leftSamples,
                   std::vector<std::int16_t>& rightSamples, std::int64_t count,
                   std::int16_t blockAlign, std::string& cause) {
  // Data byte f * bytesPerFrame writes frame f, so this is the first byte whose frame lies
  // outside the arrays; every byte before it writes inside them.
  const auto frames = static_cast<std::int64_t>(std::min(leftSamples.size(), rightSamples.size()));
  const std::int64_t outside = std::min(count, frames * BytesPerFrame(mode));
  const std::int64_t fileEnd = std::max<std::int64_t>(0, file.size - kWaveHeaderSize);
  DataWindows windows(file, std::min(count, fileEnd));
  ProgressPump progress(count, pump);
  for (std::int64_t i = 0; i < outside;) {
    std::int64_t end = progress.StepEnd(i, outside);
    if (i >= fileEnd) {
      end = DecodeZeroTail(mode, i, end, leftSamples, rightSamples);
    } else {
      const std::uint8_t* bytes = windows.From(i, end);
      std::memcpy(rawBytes.data() + i, bytes, static_cast<std::size_t>(end - i));
      DecodeBytes(mode, bytes, i, end, leftSamples.data(), rightSamples.data());
    }
    if (!progress.After(i)) return Outcome::Overtaken;
    i = end;
  }
  if (outside < count) {
    // The byte itself is read before its frame is found to lie outside.
    ReadWaveBytes(file, kWaveHeaderSize + outside, rawBytes.data() + outside, 1);
    cause = "il frame " + std::to_string(outside / BytesPerFrame(mode)) +
            " non sta negli array, che ne hanno " + std::to_string(frames) + " (BlockAlign " +
            std::to_string(blockAlign) + ")";
    throw Failure(FailureKind::IndexOutOfRange);
  }
  return Outcome::Finished;
}

Outcome LoadSteps(const std::string& path, WaveFile& file, std::uint64_t generation,
                  WaveHeader& header, std::vector<std::uint8_t>& rawBytes,
                  std::int32_t& dataByteCount, std::vector<std::int16_t>& leftSamples,
                  std::vector<std::int16_t>& rightSamples, std::int32_t& frameCount,
                  std::string& cause) {
  WindowPump pump(generation);
  // Whatever this load ends in, the player no longer holds the file the marks describe; a
  // load that succeeds sets its own with the boxes' texts.
  for (int box = 1; box <= kWaveHeaderFieldCount; ++box) CurrentToolkit().MarkBox(box, "");
  file = OpenWaveFile(path);

  std::array<std::uint8_t, kWaveHeaderSize> headerBytes{};
  ReadWaveBytes(file, 0, headerBytes.data(), kWaveHeaderSize);
  header = ParseWaveHeader(headerBytes);

  dataByteCount = header.Subchunk2Size;
  cause = "Subchunk2Size " + std::to_string(dataByteCount);
  if (dataByteCount <= 0) {
    cause += dataByteCount == 0 ? ": nessun dato da leggere"
                                : ": negativo, nessun dato da leggere; così lo dichiara un file "
                                  "con più di 2 GiB di dati";
  }
  const std::int32_t lastByte = Sub32(dataByteCount, 1);
  if (lastByte < 0) throw Failure(FailureKind::IndexOutOfRange);  // no data: nothing to size
  // What the file holds of the data; the rest reads as zeros and is never written.
  const auto byteCount = static_cast<std::size_t>(dataByteCount);
  const auto bytesInFile =
      static_cast<std::size_t>(std::clamp<std::int64_t>(file.size - kWaveHeaderSize, 0, byteCount));
  // The sizings touch gigabytes for a large file: the window is pumped between their steps.
  const auto between = [&pump] { return pump.PumpIfDue(); };
  if (!SizeFresh(rawBytes, byteCount, byteCount, bytesInFile, between)) return Outcome::Overtaken;

  cause = "BlockAlign " + std::to_string(header.BlockAlign);
  frameCount = Div32(dataByteCount, header.BlockAlign);

  cause = "FrameCount " + std::to_string(frameCount) + " = Subchunk2Size " +
          std::to_string(dataByteCount) + " / BlockAlign " + std::to_string(header.BlockAlign);
  if (frameCount <= 0) cause += frameCount == 0 ? ": nessun frame intero" : ": negativo";
  const std::int32_t remainder = Mod32(frameCount, kBlockFrames);
  const std::int32_t lastFrame = Sub32(Add32(frameCount, remainder), 1);
  if (lastFrame < 0) throw Failure(FailureKind::IndexOutOfRange);
  const std::size_t arrayCount = static_cast<std::size_t>(lastFrame) + 1;
  // Room for OpenPath's lengthening to frameCount + kBlockFrames + 1, so that it never copies.
  const std::size_t room =
      remainder > 0 ? static_cast<std::size_t>(frameCount) + kBlockFrames + 1 : arrayCount;
  const std::optional<DecodingMode> mode =
      ChooseDecodingMode(header.NumChannels, header.BitsPerSample);
  std::size_t framesWritten = 0;  // no mode: the channels stay silent
  if (mode) {
    // Past the end of the file the decoding fills the channels cheaply (see DecodeZeroTail).
    const std::size_t bytesPerFrame = static_cast<std::size_t>(BytesPerFrame(*mode));
    framesWritten = (bytesInFile + bytesPerFrame - 1) / bytesPerFrame;
  }
  if (!SizeFresh(leftSamples, arrayCount, room, framesWritten, between) ||
      !SizeFresh(rightSamples, arrayCount, room, framesWritten, between))
    return Outcome::Overtaken;

  cause.clear();  // decoding: a failure there says its own cause
  if (mode && DecodeData(file, *mode, pump, rawBytes, leftSamples, rightSamples, dataByteCount,
                         header.BlockAlign, cause) == Outcome::Overtaken)
    return Outcome::Overtaken;
  cause.clear();
  return Outcome::Finished;
}

/// The last path component: what the user chose, without the folders.
std::string FileName(const std::string& path) {
#ifdef _WIN32
  const std::size_t slash = path.find_last_of("/\\");
#else
  const std::size_t slash = path.rfind('/');
#endif
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

/// The description of a failed load: the kind's words first, then the file and, where the
/// step knew it, the field and value that caused it. A file that cannot be opened or read is
/// already named by its own text.
std::string LoadFailureText(const Failure& failure, const std::string& path,
                            const std::string& cause) {
  if (failure.Kind() == FailureKind::FileOpen) return failure.what();
  return std::string(failure.what()) + " (file \"" + PrintableName(FileName(path)) + "\"" +
         (cause.empty() ? "" : ": " + cause) + ")";
}

void ReportFailure(const std::string& description) {
  // A toolkit that fails here as well has nowhere left to report to; each step is still tried.
  Swallowed([&] { CurrentToolkit().SetStatusText(description); });
  Swallowed([&] { CurrentToolkit().ShowMessageBox(description, "Errore"); });
}

}  // namespace

void LoadWave(const std::string& path, WaveHeader& header, std::vector<std::uint8_t>& rawBytes,
              std::int32_t& dataByteCount, std::vector<std::int16_t>& leftSamples,
              std::vector<std::int16_t>& rightSamples, std::int32_t& frameCount) {
  const std::uint64_t generation = ++loadGeneration;
  WaveFile file;
  std::string cause;  // the field and value behind the step that runs, for a failure's text
  try {
    const Outcome outcome = LoadSteps(path, file, generation, header, rawBytes, dataByteCount,
                                      leftSamples, rightSamples, frameCount, cause);
    CloseWaveFile(file);
    if (outcome == Outcome::Overtaken) return;
    const std::array<std::string, kWaveHeaderFieldCount> texts = WaveHeaderTexts(header);
    for (int box = 1; box <= kWaveHeaderFieldCount; ++box)
      CurrentToolkit().SetBoxText(box, texts[static_cast<std::size_t>(box - 1)]);
    for (const HeaderMark& mark : HeaderMarks(header))
      CurrentToolkit().MarkBox(mark.box, HeaderMarkToolTip(mark));
    CurrentToolkit().SetStatusText("File caricato");
  } catch (...) {
    CloseWaveFile(file);
    // A failure that surfaces from a pump in which a newer load ran belongs to nobody.
    if (loadGeneration == generation) ReportFailure(LoadFailureText(CurrentFailure(), path, cause));
  }
}

void OpenPath(const std::string& path) {
  // The load reports its own failures; a failure of the lengthening ends silently.
  Swallowed([&] {
    PlayerState& player = Player();
    const std::uint64_t before = loadGeneration;
    LoadWave(path, player.Header, player.RawBytes, player.DataByteCount, player.LeftSamples,
             player.RightSamples, player.FrameCount);
    if (loadGeneration != before + 1) return;  // overtaken: the newer load owns the arrays
    // Room for the block processor's last, partial block.
    if (Mod32(player.FrameCount, kBlockFrames) > 0) {
      const auto count = static_cast<std::size_t>(Add32(player.FrameCount, kBlockFrames)) + 1;
      player.LeftSamples.resize(count);
      player.RightSamples.resize(count);
    }
  });
}

void OpenCommand() {
  std::string path;
  // A cancelled or failing dialog ends the command silently.
  if (Swallowed([&] { path = CurrentToolkit().ShowOpenDialog(); })) OpenPath(path);
}

}  // namespace corvane
