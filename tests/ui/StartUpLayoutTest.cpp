// The window's Load (start-up sequence) and Resize (layout rule), driven through a recording
// toolkit so that they run without Qt.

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
  // Nothing else happens at load: no status text, no box, no drawing, no device.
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

TEST_F(LayoutTest, AtTheStartingSizeThePictureFillsTheWindowLessItsMargins) {
  ApplyLayout();
  EXPECT_EQ(window.calls, (std::vector<std::string>{"width:6840", "height:4605"}));
  EXPECT_EQ(window.pictureWidth, 6840.0f);
  EXPECT_EQ(window.pictureHeight, 4605.0f);
  EXPECT_EQ(window.pictureLeft, 3600.0f);
  EXPECT_EQ(window.pictureTop, 840.0f);
}

TEST_F(LayoutTest, FollowsTheInnerAreaInNormalAndMaximizedState) {
  struct Case {
    WindowState state;
    float innerWidth, innerHeight, width, height;
  };
  for (const Case& c : {Case{WindowState::Maximized, 28800, 15900, 25080, 14640},
                        Case{WindowState::Normal, 3720, 1260, 0, 0},
                        Case{WindowState::Normal, 10575.5f, 5865.25f, 6855.5f, 4605.25f}}) {
    window.state = c.state;
    window.innerWidth = c.innerWidth;
    window.innerHeight = c.innerHeight;
    ApplyLayout();
    EXPECT_EQ(window.pictureWidth, c.width) << c.innerWidth;
    EXPECT_EQ(window.pictureHeight, c.height) << c.innerHeight;
  }
}

TEST_F(LayoutTest, MinimizedLeavesThePictureAsItIs) {
  window.state = WindowState::Minimized;
  window.innerWidth = 0;
  window.innerHeight = 0;
  ApplyLayout();
  EXPECT_TRUE(window.calls.empty());
  EXPECT_EQ(window.pictureWidth, 6855.0f);
  EXPECT_EQ(window.pictureHeight, 4575.0f);

  // Restoring applies the rule again from the restored size.
  window.state = WindowState::Normal;
  window.innerWidth = 12000;
  window.innerHeight = 7000;
  ApplyLayout();
  EXPECT_EQ(window.pictureWidth, 8280.0f);
  EXPECT_EQ(window.pictureHeight, 5740.0f);
}

TEST_F(LayoutTest, ARefusedDimensionKeepsItsValueAndTheOtherStillChanges) {
  window.innerWidth = 3705;  // 15 twips short of a zero width
  window.innerHeight = 7000;
  ApplyLayout();
  EXPECT_EQ(window.pictureWidth, 6855.0f);
  EXPECT_EQ(window.pictureHeight, 5740.0f);
  EXPECT_EQ(window.calls, (std::vector<std::string>{"height:5740"}));

  window.calls.clear();
  window.innerWidth = 12000;
  window.innerHeight = 1245;
  ApplyLayout();
  EXPECT_EQ(window.pictureWidth, 8280.0f);
  EXPECT_EQ(window.pictureHeight, 5740.0f);
  EXPECT_EQ(window.calls, (std::vector<std::string>{"width:8280"}));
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

TEST_F(LayoutTest, TheResultIsRoundedToASingleBeforeItIsSet) {
  window.innerWidth = 16780937.0f;  // less 3720 gives 2^24 + 1, which no float holds
  ApplyLayout();
  EXPECT_EQ(window.pictureWidth, 16777216.0f);
}

}  // namespace
}  // namespace corvane
