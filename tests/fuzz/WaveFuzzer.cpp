// Fuzzes the whole load: the fuzzer's bytes are the file, which the Open command reads through
// the header, the sizing, the decoding and the lengthening. The last input byte can also start
// a second Open from the event pump, as a click in the middle of a load would.

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "player/LittleEndian.h"
#include "player/PlayerState.h"
#include "ui/NoOpToolkit.h"
#include "wave/WaveHeader.h"
#include "wave/WaveLoader.h"

namespace corvane {
namespace {

// Declared data sizes above this are folded below it, so that most inputs ask for little
// memory; negative sizes, which fail before any sizing, are kept as they are. When the two top
// bits of the last input byte are set (a quarter of the inputs), sizes up to kLargeCap are kept
// instead: a header that declares far more than the file holds takes paths of its own (sizings
// of several steps with pumps between them, zeros given back, the mapped runs of an 8-bit
// tail). 512 KiB reaches them: the arrays of such an 8-bit mono declaration take 1 MiB, which
// crosses one of the loader's 2 MiB step boundaries half of the time, and a fuzzing build gives
// back and maps stretches of a page, which a percent of the tail (the decoding's step) holds.
// Every further share of such inputs, and larger ones, cost each run fresh memory and its
// sanitizer shadow, the most of the fuzzer's time: at 1 MiB a large input took 20 times as
// long as a small one.
constexpr std::int32_t kDataCap = 1 << 14;
constexpr std::int32_t kLargeCap = 1 << 19;

// Names the check that failed, so that a crash found by the fuzzer says what it broke.
void Check(bool condition, int line) {
  if (condition) return;
  std::fprintf(stderr, "check failed at line %d of the fuzz target\n", line);
  std::abort();
}

// The no-op window, but for what the fuzzer checks: one outcome per load, the message box
// repeating the status text, and a second Open started from a chosen pump.
class FuzzToolkit : public NoOpToolkit {
 public:
  std::string path;
  std::string status;
  int messageBoxes = 0, pumps = 0, nestAtPump = 0;

  void SetStatusText(const std::string& text) override { status = text; }
  void SetBoxText(int box, const std::string&) override { Check(box >= 1 && box <= 13, __LINE__); }
  std::string ShowOpenDialog() override { return path; }
  void ShowMessageBox(const std::string& text, const std::string& title) override {
    Check(text == status && title == "Errore", __LINE__);
    ++messageBoxes;
  }
  void PumpEvents() override {
    if (++pumps == nestAtPump) OpenCommand();
  }
};

// The input is the file: a file in memory, which the loader opens by its name under /proc like
// any other, so that no input waits on a file system.
struct MemoryFile {
  int descriptor = -1;
  std::string path;
};

const MemoryFile& FuzzFile() {
  static const MemoryFile file = [] {
    const int descriptor = ::memfd_create("corvane-fuzz.wav", MFD_CLOEXEC);
    Check(descriptor >= 0, __LINE__);
    return MemoryFile{descriptor, "/proc/self/fd/" + std::to_string(descriptor)};
  }();
  return file;
}

void WriteFuzzFile(const std::vector<std::uint8_t>& bytes) {
  const MemoryFile& file = FuzzFile();
  while (::ftruncate(file.descriptor, 0) != 0) Check(errno == EINTR, __LINE__);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::pwrite(file.descriptor, bytes.data() + done, bytes.size() - done,
                                   static_cast<off_t>(done));
    if (wrote < 0 && errno == EINTR) continue;
    Check(wrote > 0, __LINE__);
    done += static_cast<std::size_t>(wrote);
  }
}

}  // namespace
}  // namespace corvane

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvane;
  std::vector<std::uint8_t> bytes(data, data + size);
  if (bytes.size() > 40) {
    // The loader reads a header cut short with zeros in place of its missing bytes, so a file
    // of 41 to 43 bytes declares up to 16 MiB with what it has: it is folded the same way.
    std::array<std::uint8_t, 4> field{};
    const std::size_t held = std::min<std::size_t>(4, bytes.size() - 40);
    std::copy_n(&bytes[40], held, field.begin());
    std::int32_t declared = LoadLittleEndian<std::int32_t>(field.data());
    const bool large = size > 44 && (data[size - 1] & 0xC0) == 0xC0;
    if (large) {
      if (declared > kLargeCap) declared %= kLargeCap;
    } else if (declared > kDataCap) {
      declared %= kDataCap;
    }
    StoreLittleEndian(field.data(), declared);
    std::copy_n(field.begin(), held, &bytes[40]);  // a folded size fits in what was held
  }
  WriteFuzzFile(bytes);

  FuzzToolkit toolkit;
  toolkit.path = FuzzFile().path;
  toolkit.nestAtPump = size > 44 ? data[size - 1] % 4 : 0;
  SetToolkit(&toolkit);
  Player() = {};
  OpenCommand();

  // The loader reports exactly one outcome, and a finished load leaves consistent sizes.
  const PlayerState& p = Player();
  const bool loaded = toolkit.status == "File caricato";
  Check(toolkit.messageBoxes == (loaded ? 0 : 1), __LINE__);
  if (loaded) {
    Check(p.DataByteCount == p.Header.Subchunk2Size, __LINE__);
    Check(p.RawBytes.size() == static_cast<std::size_t>(p.DataByteCount), __LINE__);
    Check(p.FrameCount == p.DataByteCount / p.Header.BlockAlign, __LINE__);
    const std::int64_t sized = std::int64_t{p.FrameCount} + p.FrameCount % 512;
    const std::int64_t expected = p.FrameCount % 512 > 0 ? p.FrameCount + 513 : sized;
    Check(p.LeftSamples.size() == static_cast<std::size_t>(expected), __LINE__);
    Check(p.RightSamples.size() == p.LeftSamples.size(), __LINE__);
    // Past the end of the file every data byte is zero: -32768 in the 8-bit modes, whose long
    // runs are mapped rather than written. A few bytes of that stretch stand for all of it.
    const std::int64_t fileEnd = static_cast<std::int64_t>(bytes.size()) - 44;
    const std::int64_t count = p.DataByteCount;
    const bool eightBit =
        p.Header.BitsPerSample == 8 && (p.Header.NumChannels == 1 || p.Header.NumChannels == 2);
    if (eightBit && fileEnd >= 0 && fileEnd < count) {
      for (const std::int64_t i : {fileEnd, (fileEnd + count) / 2, count - 1}) {
        Check(p.RawBytes[static_cast<std::size_t>(i)] == 0, __LINE__);
        const auto at = static_cast<std::size_t>(p.Header.NumChannels == 1 ? i : i / 2);
        if (p.Header.NumChannels == 1 || i % 2 == 0) Check(p.LeftSamples[at] == -32768, __LINE__);
        if (p.Header.NumChannels == 1 || i % 2 == 1) Check(p.RightSamples[at] == -32768, __LINE__);
      }
    }
  }
  for (const std::string& text : WaveHeaderTexts(p.Header)) Check(!text.empty(), __LINE__);
  SetToolkit(nullptr);
  Player() = {};
  return 0;
}
