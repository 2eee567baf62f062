// Fuzzes the whole load: the fuzzer's bytes are the file, which the Open command reads through
// the header, the sizing, the decoding and the lengthening. The last input byte can also start
// a second Open from the event pump, as a click in the middle of a load would.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "player/PlayerState.h"
#include "support/NoOpToolkit.h"
#include "wave/WaveHeader.h"
#include "wave/WaveLoader.h"

namespace corvane {
namespace {

// Declared data sizes above this are folded below it, so that most inputs ask for a few
// megabytes at most; negative sizes, which fail before any sizing, are kept as they are. When
// the last input byte has its top bit set, sizes up to kLargeCap are kept instead: a header
// that declares far more than the file holds is cheap now, and takes paths of its own.
constexpr std::int32_t kDataCap = 1 << 16;
constexpr std::int32_t kLargeCap = 1 << 28;

// The no-op window, but for what the fuzzer checks: one outcome per load, the message box
// repeating the status text, and a second Open started from a chosen pump.
class FuzzToolkit : public testing::NoOpToolkit {
 public:
  std::string path;
  std::string status;
  int messageBoxes = 0, pumps = 0, nestAtPump = 0;

  void SetStatusText(const std::string& text) override { status = text; }
  void SetBoxText(int box, const std::string&) override {
    if (box < 1 || box > 13) std::abort();
  }
  std::string ShowOpenDialog() override { return path; }
  void ShowMessageBox(const std::string& text, const std::string& title) override {
    if (text != status || title != "Errore") std::abort();
    ++messageBoxes;
  }
  void PumpEvents() override {
    if (++pumps == nestAtPump) OpenCommand();
  }
};

// Kept for the whole run (never destroyed) so that the exit handler can still remove it.
const std::string& FuzzPath() {
  static const std::string* path = [] {
    const auto file = std::filesystem::temp_directory_path() /
                      ("corvane-fuzz-" + std::to_string(::getpid()) + ".wav");
    std::atexit([] { std::remove(FuzzPath().c_str()); });
    return new std::string(file.string());
  }();
  return *path;
}

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace
}  // namespace corvane

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvane;
  std::vector<std::uint8_t> bytes(data, data + size);
  if (bytes.size() >= 44) {
    std::int32_t declared =
        static_cast<std::int32_t>(std::uint32_t{bytes[40]} | std::uint32_t{bytes[41]} << 8 |
                                  std::uint32_t{bytes[42]} << 16 | std::uint32_t{bytes[43]} << 24);
    const bool large = size > 44 && (data[size - 1] & 0x80) != 0;
    if (large) {
      if (declared > kLargeCap) declared %= kLargeCap;
    } else if (declared > kDataCap) {
      declared %= kDataCap;
    }
    for (int b = 0; b < 4; ++b)
      bytes[40 + static_cast<std::size_t>(b)] =
          static_cast<std::uint8_t>(static_cast<std::uint32_t>(declared) >> (8 * b));
  }
  const std::string& path = FuzzPath();
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }

  FuzzToolkit toolkit;
  toolkit.path = path;
  toolkit.nestAtPump = size > 44 ? data[size - 1] % 4 : 0;
  SetToolkit(&toolkit);
  Player() = {};
  OpenCommand();

  // The loader reports exactly one outcome, and a finished load leaves consistent sizes.
  const PlayerState& p = Player();
  const bool loaded = toolkit.status == "File caricato";
  Check(toolkit.messageBoxes == (loaded ? 0 : 1));
  if (loaded) {
    Check(p.DataByteCount == p.Header.Subchunk2Size);
    Check(p.RawBytes.size() == static_cast<std::size_t>(p.DataByteCount));
    Check(p.FrameCount == p.DataByteCount / p.Header.BlockAlign);
    const std::int64_t sized = std::int64_t{p.FrameCount} + p.FrameCount % 512;
    const std::int64_t expected = p.FrameCount % 512 > 0 ? p.FrameCount + 513 : sized;
    Check(p.LeftSamples.size() == static_cast<std::size_t>(expected));
    Check(p.RightSamples.size() == p.LeftSamples.size());
  }
  for (const std::string& text : WaveHeaderTexts(p.Header)) Check(!text.empty());
  SetToolkit(nullptr);
  Player() = {};
  return 0;
}
