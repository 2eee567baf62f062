// signal_bench_wave PATH: writes the ten-minute benchmark signal as a canonical 16-bit stereo
// WAV file.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

#include "BenchSignal.h"

namespace {

void Put(std::vector<char>& out, std::uint32_t value, int bytes) {
  for (int b = 0; b < bytes; ++b) out.push_back(static_cast<char>((value >> (8 * b)) & 0xFF));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE.wav\n", argv[0]);
    return 2;
  }
  using namespace corvane::bench;
  const BenchSignal signal = MakeBenchSignal(kTenMinutesOfFrames);
  const std::uint32_t dataSize = static_cast<std::uint32_t>(kTenMinutesOfFrames) * 4u;

  std::vector<char> out;
  out.reserve(44 + dataSize);
  const auto tag = [&out](const char* text) { out.insert(out.end(), text, text + 4); };
  tag("RIFF");
  Put(out, 36 + dataSize, 4);
  tag("WAVE");
  tag("fmt ");
  Put(out, 16, 4);
  Put(out, 1, 2);                      // PCM
  Put(out, 2, 2);                      // stereo
  Put(out, kBenchRate, 4);
  Put(out, kBenchRate * 4, 4);         // bytes per second
  Put(out, 4, 2);                      // bytes per frame
  Put(out, 16, 2);                     // bits per sample
  tag("data");
  Put(out, dataSize, 4);
  for (std::size_t n = 0; n < signal.left.size(); ++n) {
    Put(out, static_cast<std::uint16_t>(signal.left[n]), 2);
    Put(out, static_cast<std::uint16_t>(signal.right[n]), 2);
  }

  std::ofstream file(argv[1], std::ios::binary);
  file.write(out.data(), static_cast<std::streamsize>(out.size()));
  return file ? 0 : 1;
}
