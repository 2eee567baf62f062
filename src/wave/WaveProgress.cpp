#include "wave/WaveProgress.h"

#include <algorithm>
#include <cmath>

namespace corvane {

int ProgressPercent(std::int64_t index, std::int64_t count) {
  const double fraction = static_cast<double>(index) / static_cast<double>(count);
  return static_cast<int>(std::floor(fraction * 100.0));
}

std::string ProgressText(int percent) { return std::to_string(percent) + "%"; }

std::int64_t NextProgressChange(std::int64_t index, std::int64_t count) {
  const int percent = ProgressPercent(index, count);
  if (percent >= 99) return count;
  // The exact quotient would reach the next percent at this byte; the two roundings of the
  // double arithmetic can move that by a byte or so either way.
  std::int64_t next = std::max(index + 1, ((percent + 1) * count + 99) / 100);
  while (next > index + 1 && ProgressPercent(next - 1, count) > percent) --next;
  while (next < count && ProgressPercent(next, count) == percent) ++next;
  return next;
}

}  // namespace corvane
