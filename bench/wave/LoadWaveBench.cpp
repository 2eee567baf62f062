// Loading ten minutes of 44100 Hz audio in three formats with the no-op toolkit, side by side
// with `sox FILE -n` (which reads and decodes the same file) and `cat FILE > /dev/null` (the
// page cache alone). All three run on the same files in the same process run.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "player/PlayerState.h"
#include "support/WaveFixture.h"
#include "ui/NoOpToolkit.h"
#include "wave/WaveLoader.h"

namespace corvane::bench {
namespace {

constexpr std::int32_t kRate = 44100;
// 26460000 frames, held in 64 bits so that the byte counts worked out from it are 64-bit too.
constexpr std::int64_t kFrames = std::int64_t{kRate} * 600;

struct Format {
  const char* name;
  int channels, bits;
};
// The name becomes part of both the file name and the benchmark name, so it must be unique and fit
// for a path.
constexpr Format kFormats[] = {{"mono8", 1, 8}, {"stereo16", 2, 16}, {"stereo32", 2, 32}};

// Writes the file once; later runs reuse it when its size is right.
std::string BenchFile(const Format& format) {
  const std::string path =
      std::string(CORVANE_BENCH_DATA_DIR) + "/wave-bench-" + format.name + ".wav";
  const int blockAlign = format.channels * format.bits / 8;
  const std::int64_t dataSize = kFrames * blockAlign;
  std::error_code error;
  // For a missing file the error_code overload returns the largest uintmax_t instead of throwing,
  // which never equals the wanted size, so the file gets written. Only the size is compared: after
  // a change to the signal below, delete the old files by hand.
  if (std::filesystem::file_size(path, error) == static_cast<std::uintmax_t>(44 + dataSize))
    return path;
  testing::WaveSpec spec;
  spec.numChannels = static_cast<std::int16_t>(format.channels);
  spec.sampleRate = kRate;
  spec.bitsPerSample = static_cast<std::int16_t>(format.bits);
  // The largest format, stereo32, needs 26460000 * 8 = 211680000 bytes, which fits the 32-bit
  // field.
  spec.dataSize = static_cast<std::int32_t>(dataSize);
  // Only the header is built in memory; the samples follow in pieces.
  const std::vector<std::uint8_t> header = testing::WaveHeaderBytes(spec);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(header.data()),
            static_cast<std::streamsize>(header.size()));
  std::vector<char> block;
  std::uint32_t noise = 1;
  for (std::int64_t f = 0; f < kFrames; ++f) {
    for (int c = 0; c < format.channels; ++c) {
      noise = noise * 1664525u + 1013904223u;
      const double tone =
          0.6 * std::sin(2 * std::numbers::pi * (440.0 + 110 * c) * static_cast<double>(f) / kRate);
      // The top 24 bits of the noise give a value in [0, 1), so the noise term stays within 0.05
      // either way and the sum within 0.65: no format clips.
      const double value = tone + 0.1 * (static_cast<double>(noise >> 8) / (1 << 24) - 0.5);
      if (format.bits == 8) {
        // 8-bit WAV samples are unsigned around 128; a value of 0.5 gives 128 + 64 = 192.
        block.push_back(static_cast<char>(128 + std::lround(value * 127)));
      } else {
        const auto sample = static_cast<std::uint32_t>(
            std::lround(value * (format.bits == 16 ? 32767.0 : 2147483647.0)));
        // Lowest byte first, as WAV stores integers; the 16-bit sample -2 goes out as FE FF.
        for (int b = 0; b < format.bits / 8; ++b)
          block.push_back(static_cast<char>(sample >> (8 * b)));
      }
    }
    if (block.size() >= (1 << 20)) {
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
      block.clear();
    }
  }
  out.write(block.data(), static_cast<std::streamsize>(block.size()));
  return path;
}

std::int64_t FileBytes(const std::string& path) {
  return static_cast<std::int64_t>(std::filesystem::file_size(path));
}

void RunCommand(benchmark::State& state, const std::string& command, const std::string& path) {
  // A trial run outside the timing, which catches a missing tool and also brings the file into the
  // page cache. The timed runs below do not look at the exit status.
  if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) {
    state.SkipWithError(("failed: " + command).c_str());
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(std::system(command.c_str()));
  state.SetBytesProcessed(state.iterations() * FileBytes(path));
}

void BM_LoadWave(benchmark::State& state, const Format& format) {
  const std::string path = BenchFile(format);
  NoOpToolkit toolkit;
  SetToolkit(&toolkit);
  PlayerState& p = Player();
  for (auto _ : state) {
    LoadWave(path, p.Header, p.RawBytes, p.DataByteCount, p.LeftSamples, p.RightSamples,
             p.FrameCount);
    benchmark::DoNotOptimize(p.LeftSamples.data());
  }
  if (p.FrameCount != kFrames) state.SkipWithError("the file did not load");
  state.SetBytesProcessed(state.iterations() * FileBytes(path));
  // Releases the loaded arrays so that the next benchmark does not start with them in memory.
  p = PlayerState{};
  SetToolkit(nullptr);
}

void BM_Sox(benchmark::State& state, const Format& format) {
  const std::string path = BenchFile(format);
  RunCommand(state, "sox '" + path + "' -n", path);
}

void BM_Cat(benchmark::State& state, const Format& format) {
  const std::string path = BenchFile(format);
  RunCommand(state, "cat '" + path + "' > /dev/null", path);
}

// Registration happens while this constant is initialised, before main runs, because the names are
// put together from the two loops, as in "Sox/stereo16". Real time is used since sox and cat work
// in child processes, whose CPU time is not this process's own.
[[maybe_unused]] const bool registered = [] {
  for (const Format& format : kFormats) {
    for (const auto& [tool, run] : {std::pair{"LoadWave", &BM_LoadWave}, std::pair{"Sox", &BM_Sox},
                                    std::pair{"Cat", &BM_Cat}}) {
      benchmark::RegisterBenchmark((std::string(tool) + "/" + format.name).c_str(), run, format)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->MinTime(1.0);
    }
  }
  return true;
}();

}  // namespace
}  // namespace corvane::bench

BENCHMARK_MAIN();
