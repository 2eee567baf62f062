#include "app/Render.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "audio/BufferRing.h"
#include "dsp/BlockProcessor.h"
#include "dsp/FilterControls.h"
#include "player/Failure.h"
#include "player/PlayerState.h"
#include "ui/Toolkit.h"
#include "wave/WaveLoader.h"

namespace corvane {

namespace {

constexpr std::int64_t kBlockFrames = 512;
constexpr std::int64_t kBlockBytes = kBlockFrames * 4;  // 16-bit stereo

/// The window's part without a window: the sliders answer the command line, the dialog
/// answers the input file, the failure box keeps its text, and texts and the scope go nowhere.
class QuietToolkit final : public Toolkit {
 public:
  explicit QuietToolkit(const RenderSettings& settings) : settings_(settings) {}
  std::string failure;  // the first text the window would have shown in its box

  void SetStatusText(const std::string&) override {}
  void SetBoxText(int, const std::string&) override {}
  std::int32_t ReadSlider(SliderId slider) override {
    switch (slider) {
      case SliderId::slCF:
        return settings_.cutoff;
      case SliderId::slPL:
        return settings_.lowGain;
      case SliderId::slPH:
        return settings_.highGain;
    }
    throw Failure(FailureKind::InvalidOperation);
  }
  void ClearPicture() override {}
  void DrawLine(float, float, float, float, Colour) override {}
  void SetScale(float, float) override {}
  float PictureLeft() override { return 0; }
  float PictureTop() override { return 0; }
  void SetPictureWidth(float) override {}
  void SetPictureHeight(float) override {}
  float InnerWidth() override { return 0; }
  float InnerHeight() override { return 0; }
  WindowState State() override { return WindowState::Normal; }
  WindowHandle Handle() override { return 0; }
  std::string ShowOpenDialog() override { return settings_.input; }
  void ShowMessageBox(const std::string& text, const std::string&) override {
    if (failure.empty()) failure = text;
  }
  void PumpEvents() override {}
  WindowProc ReplaceWindowProc(WindowHandle, WindowProc) override { return nullptr; }
  void PostWindowMessage(WindowHandle, std::uint32_t, std::uintptr_t, std::intptr_t) override {}

 private:
  const RenderSettings& settings_;
};

// The temporary file's name, for the signal handler: Ctrl+C must not leave it behind.
char temporaryPath[4096];

extern "C" void RemoveTemporaryAndDie(int signal) {
  ::unlink(temporaryPath);  // async-signal-safe
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

Failure WriteFailure(const std::string& path, int error) {
  return Failure(FailureKind::FileOpen, "Impossibile scrivere il file \"" + path + "\": " +
                                            (error == ENOENT ? std::string("Cartella non trovata")
                                                             : SystemErrorReason(error)));
}

/// The output while it is written: a temporary file beside it, removed unless committed.
class PendingFile {
 public:
  explicit PendingFile(const std::string& path) : path_(path) {
    if (path.empty() || path.find('\0') != std::string::npos ||
        path.size() + 8 > sizeof temporaryPath)
      throw Failure(FailureKind::FileOpen,
                    "Impossibile scrivere il file \"" + path + "\": Nome di file non valido");
    const std::string pattern = path + ".XXXXXX";
    std::memcpy(temporaryPath, pattern.c_str(), pattern.size() + 1);
    for (int signal : kSignals) previous_.push_back(std::signal(signal, RemoveTemporaryAndDie));
    descriptor_ = ::mkostemp(temporaryPath, O_CLOEXEC);
    if (descriptor_ < 0) {
      const int error = errno;
      Restore();
      throw WriteFailure(path, error);
    }
    // mkstemp makes it private; the output gets the mode a new file gets.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(descriptor_, 0666 & ~mask);
  }
  ~PendingFile() {
    if (descriptor_ >= 0) ::close(descriptor_);
    if (!committed_) ::unlink(temporaryPath);
    Restore();
  }
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  void Write(const std::uint8_t* bytes, std::size_t count) {
    while (count > 0) {
      const ssize_t written = ::write(descriptor_, bytes, count);
      if (written < 0) {
        if (errno == EINTR) continue;
        throw WriteFailure(path_, errno);
      }
      bytes += written;
      count -= static_cast<std::size_t>(written);
    }
  }

  void Commit() {
    const int descriptor = descriptor_;
    descriptor_ = -1;
    if (::close(descriptor) != 0) throw WriteFailure(path_, errno);
    if (::rename(temporaryPath, path_.c_str()) != 0) throw WriteFailure(path_, errno);
    committed_ = true;
  }

 private:
  static constexpr std::array<int, 3> kSignals{SIGINT, SIGTERM, SIGHUP};

  void Restore() {
    for (std::size_t i = 0; i < previous_.size(); ++i) std::signal(kSignals[i], previous_[i]);
    previous_.clear();
  }

  std::string path_;
  int descriptor_ = -1;
  bool committed_ = false;
  std::vector<void (*)(int)> previous_;
};

void PutLittleEndian(std::uint8_t* at, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

/// The canonical 44-byte header of 16-bit stereo PCM.
std::array<std::uint8_t, 44> CanonicalHeader(std::int32_t sampleRate, std::uint32_t dataBytes) {
  std::array<std::uint8_t, 44> header{};
  std::memcpy(&header[0], "RIFF", 4);
  PutLittleEndian(&header[4], 36 + dataBytes, 4);
  std::memcpy(&header[8], "WAVEfmt ", 8);
  PutLittleEndian(&header[16], 16, 4);
  PutLittleEndian(&header[20], 1, 2);  // PCM
  PutLittleEndian(&header[22], 2, 2);  // stereo
  PutLittleEndian(&header[24], static_cast<std::uint32_t>(sampleRate), 4);
  PutLittleEndian(&header[28], static_cast<std::uint32_t>(sampleRate) * 4, 4);
  PutLittleEndian(&header[32], 4, 2);
  PutLittleEndian(&header[34], 16, 2);
  std::memcpy(&header[36], "data", 4);
  PutLittleEndian(&header[40], dataBytes, 4);
  return header;
}

/// A bar on stderr that redraws only when its percentage changes.
class ProgressBar {
 public:
  explicit ProgressBar(std::int64_t total) : total_(total), shown_(::isatty(STDERR_FILENO)) {}
  void Show(std::int64_t done) {
    if (!shown_) return;
    const int percent = total_ > 0 ? static_cast<int>(done * 100 / total_) : 100;
    if (percent == percent_) return;
    percent_ = percent;
    const int filled = percent * 40 / 100;
    std::fprintf(stderr, "\rElaborazione [%s%s] %3d%%", std::string(filled, '#').c_str(),
                 std::string(40 - filled, '.').c_str(), percent);
    if (percent == 100) std::fputc('\n', stderr);
    std::fflush(stderr);
  }

 private:
  std::int64_t total_;
  bool shown_;
  int percent_ = -1;
};

void Render(const RenderSettings& settings, QuietToolkit& toolkit) {
  // The window's load: the sliders' mappings in its order, then Apri with the input.
  ApplyLowGain();
  ApplyHighGain();
  ApplyCutoff();
  OpenCommand();
  if (!toolkit.failure.empty()) throw Failure(FailureKind::FileOpen, toolkit.failure);

  const PlayerState& player = Player();
  const std::int64_t blocks =
      settings.blocks >= 0 ? settings.blocks
                           : (std::int64_t{player.FrameCount} + kBlockFrames - 1) / kBlockFrames;
  if (blocks > kMaxRenderBlocks)
    throw Failure(FailureKind::Overflow,
                  "Il risultato supera i 4 GB di un file WAV: indicare meno blocchi con --blocks");
  const auto dataBytes = static_cast<std::uint32_t>(blocks * kBlockBytes);

  PendingFile out(settings.output);
  const auto header = CanonicalHeader(player.Header.SampleRate, dataBytes);
  out.Write(header.data(), header.size());
  // The device gets the slots in turn, each refilled as it comes back: slot b % 4 for block b.
  constexpr std::int64_t kBatch = 64;
  std::vector<std::uint8_t> batch;
  batch.reserve(kBatch * kBlockBytes);
  ProgressBar progress(blocks);
  for (std::int64_t block = 0; block < blocks; ++block) {
    const auto slot = static_cast<std::int32_t>(block % std::ssize(Ring().SlotSamples));
    ProcessBlock(slot);
    const auto& samples = Ring().SlotSamples[static_cast<std::size_t>(slot)];
    const std::size_t at = batch.size();
    batch.resize(at + sizeof samples);
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(batch.data() + at, samples.data(), sizeof samples);
    } else {
      for (std::size_t i = 0; i < samples.size(); ++i)
        PutLittleEndian(&batch[at + 2 * i], static_cast<std::uint16_t>(samples[i]), 2);
    }
    if (std::ssize(batch) == kBatch * kBlockBytes || block + 1 == blocks) {
      out.Write(batch.data(), batch.size());
      batch.clear();
      progress.Show(block + 1);
    }
  }
  progress.Show(blocks);
  out.Commit();
}

}  // namespace

int RunRender(const RenderSettings& settings) {
  QuietToolkit toolkit(settings);
  SetToolkit(&toolkit);
  int status = 0;
  try {
    Render(settings, toolkit);
  } catch (...) {
    std::fprintf(stderr, "corvane: %s\n", CurrentFailure().what());
    status = 1;
  }
  SetToolkit(nullptr);
  return status;
}

}  // namespace corvane
