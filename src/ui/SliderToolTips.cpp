/*
 * Builds the Italian tooltip of a slider from a parameter value. The two public functions differ
 * only in where that value comes from, the player's record or a thumb position put through
 * SliderParameter; both then use the same formatters, so a drag previews the wording in the same
 * form.
 */
#include "ui/SliderToolTips.h"

#include <cmath>
#include <cstdint>

#include "dsp/Cutoff.h"
#include "dsp/FilterControls.h"
#include "player/PlayerState.h"

namespace corvane {

namespace {

/// A whole number with its thousands grouped by dots: 9.060, 384.000.
std::string ItalianNumber(long long value) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  // Works from the right, so a dot already inserted never shifts the next place: 1234567 gets one
  // at 4, then at 1, giving 1.234.567. Stopping at 0 keeps 384 from gaining a leading dot.
  for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3)
    digits.insert(static_cast<std::size_t>(at), 1, '.');
  return value < 0 ? "-" + digits : digits;
}

std::string CutoffToolTip(float resistance) {
  // The record holds 0 before any file, and a file that says 0 cannot play: show what the
  // slider means at the usual rate.
  const std::int32_t rate = Player().Header.SampleRate != 0 ? Player().Header.SampleRate : 44100;
  const Cutoff cutoff = LowBandCutoff(resistance, rate);
  switch (cutoff.Kind) {
    case CutoffKind::Frequency:
      return "Frequenza di taglio: " + ItalianNumber(std::lround(cutoff.Hertz)) + " Hz";
    case CutoffKind::AboveNyquist:
      // Whole-number halving: a rate of 44100 reads 22.050.
      return "Frequenza di taglio: oltre " + ItalianNumber(rate / 2) + " Hz";
    case CutoffKind::Unstable:
      break;
  }
  return "Frequenza di taglio: nessuna, il filtro è instabile a " + ItalianNumber(rate) + " Hz";
}

std::string GainToolTip(const std::string& band, float gain) {
  return band + ": " + std::to_string(GainPercent(gain)) + "%";
}

}  // namespace

// Rounds to the nearest percent, halves away from zero: 0.5 gives 50.
long GainPercent(float gain) { return std::lround(double{gain} * 100.0); }

std::string SliderToolTip(SliderId slider) {
  switch (slider) {
    case SliderId::slCF:
      return CutoffToolTip(Player().Resistance);
    case SliderId::slPL:
      return GainToolTip("Guadagno dei bassi", Player().LowGain);
    case SliderId::slPH:
      return GainToolTip("Guadagno degli acuti", Player().HighGain);
  }
  return {};
}

std::string SliderToolTipAt(SliderId slider, std::int32_t position) {
  const float value = SliderParameter(slider, position);
  switch (slider) {
    case SliderId::slCF:
      return CutoffToolTip(value);
    case SliderId::slPL:
      return GainToolTip("Guadagno dei bassi", value);
    case SliderId::slPH:
      return GainToolTip("Guadagno degli acuti", value);
  }
  return {};
}

}  // namespace corvane
