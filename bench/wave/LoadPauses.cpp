// Loads one file as the Open command does, with a window that only notes when it is pumped,
// and reports what a user feels: the CPU time the load took, the peak resident memory, and the
// longest stretch in which the window was not pumped (from the start of the load to its first
// pump, between two pumps, and from the last pump to the end).
// Usage: wave_load_pauses [--decode] FILE [TIMES]   (one file per process, so that the peak is
// its own; with TIMES, the file is opened again and again, each load dropping the arrays of the
// last; with --decode, as "Apri convertito..." opens it, where the build has libsndfile)

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "player/PlayerState.h"
#include "ui/NoOpToolkit.h"
#include "wave/DecodedOpen.h"
#include "wave/WaveLoader.h"
#ifdef CORVANE_HAS_SNDFILE
#include "wave/sndfile/SndfileDecoder.h"
#endif

namespace {

using Clock = std::chrono::steady_clock;

class PauseToolkit : public corvane::NoOpToolkit {
 public:
  std::string path, status;
  long pumps = 0;
  Clock::time_point last = Clock::now();
  Clock::duration longest{};

  void Note() {
    const Clock::time_point now = Clock::now();
    longest = std::max(longest, now - last);
    last = now;
  }
  std::string ShowOpenDialog() override { return path; }
  std::string ShowDecodedOpenDialog(const std::vector<std::string>&) override { return path; }
  void SetStatusText(const std::string& text) override { status = text; }
  void PumpEvents() override {
    ++pumps;
    Note();
  }
};

// The regions the process has mapped: the mapped runs of an 8-bit tail are regions each.
long MappedRegions() {
  std::FILE* maps = std::fopen("/proc/self/maps", "r");
  if (maps == nullptr) return -1;
  long regions = 0;
  for (int c; (c = std::fgetc(maps)) != EOF;) regions += c == '\n' ? 1 : 0;
  std::fclose(maps);
  return regions;
}

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }

}  // namespace

int main(int argc, char** argv) {
  const bool decode = argc > 1 && std::string(argv[1]) == "--decode";
  if (decode) {
    --argc;
    ++argv;
  }
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: %s [--decode] FILE [TIMES]\n", argv[0]);
    return 2;
  }
#ifdef CORVANE_HAS_SNDFILE
  corvane::SndfileDecoder decoder;
  corvane::SetSoundDecoder(&decoder);
#endif
  const int times = argc == 3 ? std::max(1, std::atoi(argv[2])) : 1;
  PauseToolkit toolkit;
  toolkit.path = argv[1];
  corvane::SetToolkit(&toolkit);
  const Clock::time_point start = Clock::now();
  toolkit.last = start;
  for (int load = 0; load < times; ++load) {
    if (decode) {
      corvane::OpenDecodedCommand();
    } else {
      corvane::OpenCommand();
    }
  }
  toolkit.Note();
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf(
      "%s: %s; frames %d, busy %.2f s (user %.2f, system %.2f), wall %.2f s, "
      "peak resident %ld MB, %ld mapped regions, %ld pumps, longest gap %.1f ms\n",
      argv[1], toolkit.status.c_str(), corvane::Player().FrameCount,
      Seconds(usage.ru_utime) + Seconds(usage.ru_stime), Seconds(usage.ru_utime),
      Seconds(usage.ru_stime), wall, usage.ru_maxrss / 1024, MappedRegions(), toolkit.pumps,
      std::chrono::duration<double, std::milli>(toolkit.longest).count());
  corvane::SetToolkit(nullptr);
  return 0;
}
