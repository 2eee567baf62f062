// The start-up sequence and the layout rule the window runs on every resize, driven through a
// recording toolkit so that they run without Qt.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/Notifications.h"
#include "player/PlayerState.h"
#include "support/RecordingToolkit.h"
#include "ui/Layout.h"
#include "ui/StartUp.h"

namespace corvane {
namespace {

using testing::RecordingToolkit;
using testing::ToolkitScope;

// Records the two things the start-up sequence does that the shared double does not log:
// replacing the window procedure and reading a slider.
class StartUpToolkit : public RecordingToolkit {
 public:
  std::vector<std::string> steps;

  std::int32_t ReadSlider(SliderId slider) override {
    steps.push_back(slider == SliderId::slCF ? "slCF" : slider == SliderId::slPL ? "slPL" : "slPH");
    return RecordingToolkit::ReadSlider(slider);
  }
  WindowProc ReplaceWindowProc(WindowHandle window, WindowProc proc) override {
    steps.push_back("hook");
    return RecordingToolkit::ReplaceWindowProc(window, proc);
  }
};

class StartUpTest : public ::testing::Test {
 protected:
  ToolkitScope scope;  // zeroes the player
  StartUpToolkit window;
  void SetUp() override { SetToolkit(&window); }
  void TearDown() override { SetToolkit(nullptr); }
};

TEST_F(StartUpTest, InstallsTheHookThenAppliesLowHighCutoffFromTheStartingSliders) {
  RunStartUp();
  EXPECT_EQ(window.steps, (std::vector<std::string>{"hook", "slPL", "slPH", "slCF"}));
  EXPECT_EQ(window.windowProc, &PlayerWindowProc);
  EXPECT_EQ(Player().PrevWndProc, &RecordingToolkit::DefaultWindowProc);
  EXPECT_EQ(Player().LowGain, 1.0f);
  EXPECT_EQ(Player().HighGain, 1.0f);
  EXPECT_EQ(Player().Resistance, static_cast<float>(51.0 / 15000.0));
  // Nothing else happens at start-up: no status text, no box, no drawing, no device.
  EXPECT_TRUE(window.calls.empty());
  EXPECT_EQ(Player().DeviceHandle, 0u);
}

TEST_F(StartUpTest, TakesWhateverTheSlidersStandAt) {
  window.sliders = {{SliderId::slCF, 100}, {SliderId::slPL, 100}, {SliderId::slPH, 25}};
  RunStartUp();
  EXPECT_EQ(Player().LowGain, 0.0f);
  EXPECT_EQ(Player().HighGain, 0.75f);
  EXPECT_EQ(Player().Resistance, static_cast<float>(1.0 / 15000.0));
}

class LayoutTest : public ::testing::Test {
 protected:
  ToolkitScope scope;
  RecordingToolkit& window = scope.toolkit();
};

TEST(Layout, ThePictureFillsTheWindowLessItsMarginsEachDimensionOnItsOwn) {
  // Each case starts from the picture as the form has it: 6855 x 4575 at (3600, 840).
  const struct {
    const char* name;
    WindowState state;
    float innerWidth, innerHeight, width, height;
    std::vector<std::string> calls;
  } cases[] = {
      {"the starting size",
       WindowState::Normal,
       10560,
       5865,
       6840,
       4605,
       {"width:6840", "height:4605"}},
      {"maximized",
       WindowState::Maximized,
       28800,
       15900,
       25080,
       14640,
       {"width:25080", "height:14640"}},
      {"nothing left but the margins",
       WindowState::Normal,
       3720,
       1260,
       0,
       0,
       {"width:0", "height:0"}},
      {"fractions of a twip",
       WindowState::Normal,
       10575.5f,
       5865.25f,
       6855.5f,
       4605.25f,
       {"width:6855.5", "height:4605.25"}},
      {"minimized: nothing set", WindowState::Minimized, 0, 0, 6855, 4575, {}},
      {"too narrow: the width refused",
       WindowState::Normal,
       3705,
       7000,
       6855,
       5740,
       {"height:5740"}},
      {"too low: the height refused", WindowState::Normal, 12000, 1245, 8280, 4575, {"width:8280"}},
      // Less the margins, 2^24 + 1, which no float holds: rounded to a single before it is set.
      {"rounded to a single",
       WindowState::Normal,
       16780937.0f,
       5865,
       16777216.0f,
       4605,
       {"width:16777216", "height:4605"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ToolkitScope fresh;
    RecordingToolkit& w = fresh.toolkit();
    w.state = c.state;
    w.innerWidth = c.innerWidth;
    w.innerHeight = c.innerHeight;
    ApplyLayout();
    EXPECT_EQ(w.pictureWidth, c.width);
    EXPECT_EQ(w.pictureHeight, c.height);
    EXPECT_EQ(w.calls, c.calls);
    EXPECT_EQ(w.pictureLeft, 3600.0f) << "the picture stays where it is";
    EXPECT_EQ(w.pictureTop, 840.0f);
  }
}

TEST_F(LayoutTest, RestoringAfterMinimizedAppliesTheRuleToTheRestoredSize) {
  window.state = WindowState::Minimized;
  window.innerWidth = 0;
  window.innerHeight = 0;
  ApplyLayout();
  window.state = WindowState::Normal;
  window.innerWidth = 12000;
  window.innerHeight = 7000;
  ApplyLayout();
  EXPECT_EQ(window.pictureWidth, 8280.0f);
  EXPECT_EQ(window.pictureHeight, 5740.0f);
}

TEST_F(LayoutTest, AFailingToolkitStepIsIgnoredAndTheNextStepRuns) {
  window.failingOps = {"width"};
  EXPECT_NO_THROW(ApplyLayout());
  EXPECT_EQ(window.pictureWidth, 6855.0f);
  EXPECT_EQ(window.pictureHeight, 4605.0f);

  window.failingOps = {"width", "height"};
  window.innerHeight = 9000;
  EXPECT_NO_THROW(ApplyLayout());
  EXPECT_EQ(window.pictureHeight, 4605.0f);
}

}  // namespace
}  // namespace corvane
