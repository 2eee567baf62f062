#include "ui/Layout.h"

#include "player/Checked.h"
#include "player/Failure.h"
#include "ui/Toolkit.h"

namespace corvane {

void ApplyLayout() {
  Toolkit& window = CurrentToolkit();
  if (window.State() == WindowState::Minimized) return;
  // A step that fails leaves its dimension as it was, and the rule goes on with the next one.
  Swallowed([&] {
    float width =
        StoreFloat(double{window.InnerWidth()} - window.PictureLeft() - kPictureRightMargin);
    window.SetPictureWidth(width);
  });
  Swallowed([&] {
    float height =
        StoreFloat(double{window.InnerHeight()} - window.PictureTop() - kPictureBottomMargin);
    window.SetPictureHeight(height);
  });
}

}  // namespace corvane
