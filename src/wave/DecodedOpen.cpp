#include "wave/DecodedOpen.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "player/Failure.h"
#include "player/LoadedFile.h"
#include "player/PlayerState.h"
#include "ui/Toolkit.h"
#include "wave/DecodedImage.h"
#include "wave/SoundDecoder.h"
#include "wave/WaveFile.h"
#include "wave/WaveHeaderWriter.h"
#include "wave/WaveLoader.h"
#include "wave/WaveProgress.h"

namespace corvane {

namespace {

SoundDecoder* installedDecoder = nullptr;

// Every decoded open takes the next number; one that finds a newer number, or a newer open of
// any kind, after a pump has been overtaken and ends silently.
std::uint64_t decodeGeneration = 0;
bool running = false;
bool cancelled = false;

constexpr std::int64_t kChunkFrames = 32768;  // frames per read of the decoder: about 1 ms
constexpr auto kPumpInterval = std::chrono::milliseconds(5);

enum class Outcome { Finished, Cancelled, Overtaken };

/// The image of `path` in `image`, its frames counted in `frames`.
Outcome DecodeInto(const std::string& path, std::uint64_t generation, std::uint64_t opens,
                   ImageFile& image, SoundInfo& info, std::int64_t& frames) {
  SoundDecoder* decoder = installedDecoder;
  if (decoder == nullptr)
    throw Failure(FailureKind::FileOpen, "Questa versione di Corvane non sa convertire i file");
  const FileStamp before = StampOf(path);
  const std::unique_ptr<SoundSource> source = decoder->Open(path);
  info = source->Info();
  if (info.channels < 1 || info.sampleRate < 1)
    throw Failure(FailureKind::FileOpen, "Il file non dichiara canali o frequenza validi");
  const int channels = ImageChannels(info.channels);
  const std::int64_t maxFrames = MaxImageFrames(channels);
  // Refused on what the file declares, before anything is sized; a file that holds more than it
  // declares is refused as soon as it passes the limit.
  if (info.frames > maxFrames) throw Failure(FailureKind::Overflow, TooLongText(info));

  // Read as the decoder's narrowest exact type, in bytes enough for a double of each.
  const SampleType type = source->NativeType();
  std::vector<double> samples(static_cast<std::size_t>(kChunkFrames * info.channels));
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(kChunkFrames * channels * 2));
  using Clock = std::chrono::steady_clock;
  Clock::time_point lastPump = Clock::now();
  int shown = 0;
  frames = 0;
  // The window answers from the start, and the status bar says at once what goes on.
  CurrentToolkit().SetStatusText("Conversione: " + ProgressText(0));
  const auto pump = [&] {
    CurrentToolkit().PumpEvents();
    lastPump = Clock::now();
    if (generation != decodeGeneration || opens != OpenCount()) return Outcome::Overtaken;
    return cancelled ? Outcome::Cancelled : Outcome::Finished;
  };
  if (const Outcome outcome = pump(); outcome != Outcome::Finished) return outcome;
  for (;;) {
    const std::int64_t got = source->ReadNative(samples.data(), kChunkFrames);
    if (got <= 0) break;
    if (frames + got > maxFrames) {
      info.frames = frames + got;
      throw Failure(FailureKind::Overflow, TooLongText(info));
    }
    MixImageFrames(samples.data(), type, info.channels, got, bytes.data());
    image.Write(kWaveHeaderSize + frames * channels * 2, bytes.data(), got * channels * 2);
    frames += got;
    // A declared length may be an estimate: the percentage never reaches 100 before the end.
    const int percent =
        info.frames > 0 ? static_cast<int>(std::min<std::int64_t>(99, frames * 100 / info.frames))
                        : 0;
    if (percent == shown && Clock::now() - lastPump < kPumpInterval) continue;
    if (percent != shown) CurrentToolkit().SetStatusText("Conversione: " + ProgressText(percent));
    shown = percent;
    if (const Outcome outcome = pump(); outcome != Outcome::Finished) return outcome;
  }
  if (frames == 0) throw Failure(FailureKind::FileOpen, "Il file non contiene campioni");
  if (!(StampOf(path) == before))
    throw Failure(FailureKind::FileOpen, "Il file è cambiato durante la conversione");
  const auto dataBytes = static_cast<std::uint32_t>(frames * channels * 2);
  const auto header = EncodeWaveHeader(
      PcmWaveHeader(static_cast<std::int16_t>(channels), info.sampleRate, 16, dataBytes));
  image.Write(0, header.data(), static_cast<std::int64_t>(header.size()));
  return Outcome::Finished;
}

void Refuse(const std::string& path, const Failure& failure) {
  // A file that cannot be opened at all is already named by its own text.
  const std::string what = failure.what();
  const std::string text = what.starts_with("Impossibile") ? what
                                                           : "Impossibile convertire il file \"" +
                                                                 FileNameOf(path) + "\": " + what;
  Swallowed([&] { CurrentToolkit().SetStatusText(text); });
  Swallowed([&] { CurrentToolkit().ShowMessageBox(text, "Errore"); });
}

}  // namespace

void SetSoundDecoder(SoundDecoder* decoder) { installedDecoder = decoder; }

SoundDecoder* CurrentSoundDecoder() { return installedDecoder; }

void OpenDecodedPath(const std::string& path) {
  const std::uint64_t generation = ++decodeGeneration;
  RememberOpenedPath(path);
  const std::uint64_t opens = OpenCount();
  const bool outer = !running;  // a decoded open started from a pump of another one
  running = true;
  cancelled = false;
  try {
    SoundInfo info;
    std::int64_t frames = 0;
    std::unique_ptr<ImageFile> image = std::make_unique<ImageFile>();
    const Outcome outcome = DecodeInto(path, generation, opens, *image, info, frames);
    if (outcome == Outcome::Cancelled)
      CurrentToolkit().SetStatusText("Conversione annullata: il lettore è com'era");
    if (outcome == Outcome::Finished) {
      running = false;
      OpenPath(image->Path());
      // What the window tells of the loaded file names the file chosen, not its image.
      if (CurrentFile().Path == image->Path()) CurrentFile().Path = path;
      // A newer open in LoadWave's pumps owns the player and the status bar. Otherwise
      // LoadWave said "File caricato", or its own failure.
      if (OpenCount() == opens + 1) {
        RememberOpenedPath(path);
        const PlayerState& player = Player();
        if (player.FrameCount == frames && player.Header.SampleRate == info.sampleRate)
          CurrentToolkit().SetStatusText("File caricato (" + ConversionText(info) + ")");
      }
    }
  } catch (...) {
    if (generation == decodeGeneration) Refuse(path, CurrentFailure());
  }
  if (outer || generation == decodeGeneration) running = false;
}

void OpenDecodedCommand() {
  std::string path;
  const bool chosen = Swallowed([&] {
    SoundDecoder* decoder = installedDecoder;
    path = CurrentToolkit().ShowDecodedOpenDialog(decoder != nullptr ? decoder->Extensions()
                                                                     : std::vector<std::string>{});
  });
  if (chosen) OpenDecodedPath(path);
}

void ReopenDecodedCommand() {
  const std::string path = LastOpenedPath();
  if (!path.empty()) OpenDecodedPath(path);
}

bool DecodedOpenRunning() { return running; }

void CancelDecodedOpen() {
  if (running) cancelled = true;
}

std::string DecodedOpenHint(const std::string& path) {
  SoundDecoder* decoder = installedDecoder;
  if (decoder == nullptr) return {};
  // The decoder's own answer: it opens the file, or it does not.
  if (!Swallowed([&] { decoder->Open(path); })) return {};
  return "Per sentirlo come si deve: Ctrl+Maiusc+O, \"Apri convertito...\", oppure \"Riapri "
         "convertito\" nel menu del tasto destro sui campi o sull'oscilloscopio";
}

}  // namespace corvane
