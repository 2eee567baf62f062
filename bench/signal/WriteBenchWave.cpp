// signal_bench_wave PATH: writes the ten-minute benchmark signal as a canonical 16-bit stereo
// WAV file.

#include <cstdint>
#include <cstdio>
#include <exception>
#include <vector>

#include "BenchSignal.h"
#include "support/WaveFixture.h"

// Exit status: 2 for a wrong argument count, 1 when writing throws, 0 once the file is written.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE.wav\n", argv[0]);
    return 2;
  }
  using namespace corvane;
  const bench::BenchSignal signal = bench::MakeBenchSignal(bench::kTenMinutesOfFrames);
  std::vector<std::int16_t> interleaved;
  // Ten minutes are 26460000 frames, so 52920000 samples; reserving them spares the vector
  // repeated regrowth and copying.
  interleaved.reserve(2 * signal.left.size());
  for (std::size_t n = 0; n < signal.left.size(); ++n) {
    interleaved.push_back(signal.left[n]);
    interleaved.push_back(signal.right[n]);
  }
  // Channel count and sample width stay at the defaults of WaveSpec, which must fit the
  // interleaved pairs.
  testing::WaveSpec spec;
  spec.sampleRate = bench::kBenchRate;
  spec.data = testing::Bytes16(interleaved);
  try {
    testing::WriteFile(argv[1], testing::WaveBytes(spec));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}
