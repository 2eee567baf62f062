#include "ui/FileSummary.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "player/LoadedFile.h"
#include "player/PlayerState.h"

namespace corvane {

namespace {

/// A length in tenths of a second as m:ss,d, or h:mm:ss,d from an hour on.
std::string Duration(std::int64_t tenths) {
  const std::int64_t seconds = tenths / 10;
  char text[48];
  if (seconds >= 3600)
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld,%lld",
                  static_cast<long long>(seconds / 3600), static_cast<long long>(seconds / 60 % 60),
                  static_cast<long long>(seconds % 60), static_cast<long long>(tenths % 10));
  else
    std::snprintf(text, sizeof text, "%lld:%02lld,%lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60), static_cast<long long>(tenths % 10));
  return text;
}

}  // namespace

std::string LoadedFileSummary() {
  const LoadedFile& file = CurrentFile();
  if (file.Path.empty()) return "Nessun file caricato";
  const std::string name = FileNameOf(file.Path);
  if (!file.Loaded) return name + ": caricamento non riuscito";
  const std::int32_t rate = Player().Header.SampleRate;
  if (rate <= 0) return name + ", durata sconosciuta (SampleRate " + std::to_string(rate) + ")";
  // Whole tenths, cut rather than rounded: the length never reads longer than the file.
  const std::int64_t tenths = std::int64_t{std::max(Player().FrameCount, 0)} * 10 / rate;
  return name + ", durata " + Duration(tenths);
}

}  // namespace corvane
