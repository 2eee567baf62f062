#include "ui/Layout.h"

#include <exception>

#include "player/Checked.h"
#include "ui/Toolkit.h"

namespace corvane {

namespace {

// The scope keeps this much room to the right of it and below it (the latter leaves 45 twips
// above the status bar).
constexpr double kRightMargin = 120.0;
constexpr double kBottomMargin = 420.0;

/// Runs one step of the rule; a step that fails leaves its dimension as it was and the rule
/// goes on with the next one, silently.
template <typename Step>
void TryStep(Step&& step) {
  try {
    step();
  } catch (...) {
  }
}

}  // namespace

void ApplyLayout() {
  Toolkit& window = CurrentToolkit();
  if (window.State() == WindowState::Minimized) return;
  TryStep([&] {
    float width = StoreFloat(double{window.InnerWidth()} - window.PictureLeft() - kRightMargin);
    window.SetPictureWidth(width);
  });
  TryStep([&] {
    float height = StoreFloat(double{window.InnerHeight()} - window.PictureTop() - kBottomMargin);
    window.SetPictureHeight(height);
  });
}

}  // namespace corvane
