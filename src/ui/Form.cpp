/*
 * Builds the form's control descriptions and applies the rules the windows share: slider changes,
 * unit conversion, box numbering and opening a chosen file. Refusals leave as a Failure of a
 * fitting kind, while a slider's mapping error ends here. A path from a dialog passes through
 * ChosenInDialog, which rejects an empty choice before the folder is remembered.
 */
#include "ui/Form.h"

#include <algorithm>
#include <cmath>

#include "dsp/FilterControls.h"
#include "player/Failure.h"
#include "wave/DecodedOpen.h"
#include "wave/WaveLoader.h"

namespace corvane::form {

namespace {

constexpr int kFirstRowTop = 840, kRowHeight = 360;
constexpr std::array<std::string_view, kWaveHeaderFieldCount> kTextNames{
    "Text1", "Text2", "Text3",  "Text4",  "Text5",  "Text6", "Text7",
    "Text8", "Text9", "Text10", "Text11", "Text12", "Text13"};
constexpr std::array<std::string_view, kWaveHeaderFieldCount> kLabelNames{
    "Label1", "Label2", "Label3",  "Label4",  "Label5",  "Label6", "Label7",
    "Label8", "Label9", "Label10", "Label11", "Label12", "Label13"};

}  // namespace

Control TextBox(int n) {
  // A negative `n` becomes a huge index, which at() refuses before the unchecked caption read,
  // since braced values are evaluated in order. Row 2 has its top at 840 + 2 * 360 = 1560.
  const auto row = static_cast<std::size_t>(n);
  // Named by its label's caption, the field it shows.
  return {kTextNames.at(row),
          Kind::TextBox,
          {1680, kFirstRowTop + kRowHeight * n, 1815, 285},
          {},
          kWaveHeaderCaptions[row],
          kHeaderBoxDescription};
}

Control Label(int n) {
  const auto row = static_cast<std::size_t>(n);
  return {kLabelNames.at(row),      Kind::Label, {120, kFirstRowTop + kRowHeight * n, 0, 0},
          kWaveHeaderCaptions[row], {},          {}};
}

std::vector<Control> TabOrder() {
  std::vector<Control> order{kApri};
  for (int n = 0; n < kWaveHeaderFieldCount; ++n) order.push_back(TextBox(n));
  for (const Control& control : {kPlay, kPause, kStop, kPicture, kLowGain, kHighGain, kCutoff})
    order.push_back(control);
  return order;
}

const SliderSettings& Slider(SliderId id) {
  for (const SliderSettings& slider : kSliders)
    if (slider.id == id) return slider;
  throw Failure(FailureKind::InvalidOperation);
}

OpenDialog OpenFileDialog() { return {{{"Audio wave", {"wav"}}, {"Tutti i files", {}}}, {}}; }

OpenDialog DecodedOpenDialog(const std::vector<std::string>& extensions) {
  return {{{"File audio", extensions}, {"Tutti i files", {}}}, "Apri convertito"};
}

void ApplySliderMapping(SliderId slider) {
  switch (slider) {
    case SliderId::slCF:
      Swallowed(ApplyCutoff);
      break;
    case SliderId::slPL:
      Swallowed(ApplyLowGain);
      break;
    case SliderId::slPH:
      Swallowed(ApplyHighGain);
      break;
  }
}

int ScopeFrameIntervalMs(double refreshHz) {
  // 60 Hz gives 16.67, cut to 16; rates above 1000 would cut to 0, hence the minimum of 1. A
  // not-a-number rate fails the comparison and gets 16.
  return refreshHz >= 24.0 ? std::max(1, static_cast<int>(1000.0 / refreshHz)) : 16;
}

int SizeInPixels(float twips, unsigned dpi, double maxPixels) {
  // Written as a negation because a not-a-number fails every comparison, so `twips < 0` would let
  // it through.
  if (!(twips >= 0.0f)) throw Failure(FailureKind::InvalidOperation);
  // An inch is 1440 twips: at 96 dpi, 375 twips make 25 pixels.
  const double pixels = std::round(double{twips} * dpi / 1440.0);
  // Compared while still a double, as converting a value outside int's range is undefined;
  // `maxPixels` must therefore fit an int itself.
  if (pixels > maxPixels) throw Failure(FailureKind::Overflow);
  return static_cast<int>(pixels);
}

std::size_t BoxIndex(int box) {
  if (box < 1 || box > kWaveHeaderFieldCount) throw Failure(FailureKind::IndexOutOfRange);
  return static_cast<std::size_t>(box - 1);
}

std::string ChosenInDialog(LastFolder& folder, std::string path) {
  // Thrown before Remember, so a cancelled dialog leaves the remembered folder as it was.
  if (path.empty()) throw Failure(FailureKind::Cancelled);
  folder.Remember(path);
  return path;
}

void OpenChosenFile(LastFolder& folder, const std::string& path, bool decoded) {
  // Done before the open, so the folder is kept even when the file then fails to load.
  folder.Remember(path);  // the dialog opens where the last file came from, however it came
  if (decoded) {
    OpenDecodedPath(path);
  } else {
    OpenPath(path);
  }
}

}  // namespace corvane::form
