// What both windows show of a file: a header tag's bytes, and the status bar's summary of the
// loaded file.

#include <gtest/gtest.h>

#include "player/LoadedFile.h"
#include "player/PlayerState.h"
#include "ui/FileSummary.h"
#include "ui/VisibleText.h"

namespace corvane {
namespace {

TEST(VisibleText, ShowsEachControlByteAsASymbolAndKeepsTheRest) {
  const struct {
    std::string bytes;
    const char* shown;
  } cases[] = {
      {std::string("\0\0fa", 4), "\u2400\u2400fa"},  // a float file's Subchunk2ID
      {"data", "data"},
      {"\x1f\x7f\x09 ", "\u241f\u2421\u2409 "},
      {"caf\xc3\xa9", "caf\u00e9"},              // UTF-8 stays as it is
      {"\xe9t\xe9\x85", "\u00e9t\u00e9\ufffd"},  // no UTF-8: Latin-1, a C1 byte replaced
      {"\xc3\xa9\xff", "\u00c3\u00a9\u00ff"},    // cut-off or invalid UTF-8 is Latin-1 too
      {"\xed\xa0\x80", "\u00ed\u00a0\ufffd"},    // a surrogate is no UTF-8
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(VisibleText(c.bytes), c.shown) << c.shown;
}

TEST(LoadedFileSummary, NamesTheFileAndItsLengthInTime) {
  const struct {
    LoadedFile file;
    std::int32_t frames, rate;
    const char* summary;
  } cases[] = {
      {{}, 0, 0, "Nessun file caricato"},
      {{"/home/anna/Musica/voce.wav", true}, 1378125, 22050, "voce.wav, durata 1:02,5"},
      {{"corto.wav", true}, 511, 44100, "corto.wav, durata 0:00,0"},
      {{"lungo.wav", true}, 2147483647, 8000, "lungo.wav, durata 74:33:55,4"},
      {{"zero.wav", true}, 100, 0, "zero.wav, durata sconosciuta (SampleRate 0)"},
      {{"/tmp/LEGGIMI.md", false}, 0, 0, "LEGGIMI.md: caricamento non riuscito"},
  };
  for (const auto& c : cases) {
    Player() = {};
    CurrentFile() = c.file;
    Player().FrameCount = c.frames;
    Player().Header.SampleRate = c.rate;
    EXPECT_EQ(LoadedFileSummary(), c.summary);
  }
  CurrentFile() = {};
}

}  // namespace
}  // namespace corvane
