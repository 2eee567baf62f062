/*
 * Checks how a frame of four samples becomes four lines, and how the last points kept in Player()
 * carry over to the next frame. A left sample s is drawn at y = 32767 - s and a right one at 98301
 * - s, so the right traces take the larger y values. ToolkitScope resets the player before a test
 * and supplies the toolkit that records the lines.
 */
#include "scope/Scope.h"

#include <gtest/gtest.h>

#include <vector>

#include "player/Failure.h"
#include "player/PlayerState.h"
#include "support/RecordingToolkit.h"

namespace corvane {
namespace {

using testing::RecordedLine;
using testing::ToolkitScope;

TEST(Scope, AFrameDrawsFourSegmentsBackToThePreviousPointsInputsBeforeOutputs) {
  ToolkitScope scope;
  testing::RecordingToolkit& toolkit = scope.toolkit();
  Player().LastLeftInY = 10;
  Player().LastRightInY = 20;
  Player().LastLeftOutY = 30;
  Player().LastRightOutY = 40;

  // The arguments run left in, right in, left out, right out, but the lines come left in, left
  // out, right in, right out: -1 is the left output and gives 32768.
  DrawScopeFrame(7, 32767, -32768, -1, 100);
  const std::vector<RecordedLine> expected{{7, 0, 6, 10, kScopeGreen},
                                           {7, 32768, 6, 30, kScopeRed},
                                           {7, 131069, 6, 20, kScopeGreen},
                                           {7, 98201, 6, 40, kScopeRed}};
  EXPECT_EQ(toolkit.lines, expected);
  EXPECT_EQ(Player().LastLeftInY, 0);
  EXPECT_EQ(Player().LastRightInY, 131069);
  EXPECT_EQ(Player().LastLeftOutY, 32768);
  EXPECT_EQ(Player().LastRightOutY, 98201);

  // The extreme samples reach both edges of each half.
  DrawScopeFrame(8, -32768, 32767, 32767, -32768);
  // Left values span 0 to 65535 and right ones 65534 to 131069, so the two ranges share two
  // values.
  EXPECT_EQ(toolkit.lines[4], (RecordedLine{8, 65535, 7, 0, kScopeGreen}));
  EXPECT_EQ(toolkit.lines[5], (RecordedLine{8, 0, 7, 32768, kScopeRed}));
  EXPECT_EQ(toolkit.lines[6], (RecordedLine{8, 65534, 7, 131069, kScopeGreen}));
  EXPECT_EQ(toolkit.lines[7], (RecordedLine{8, 131069, 7, 98201, kScopeRed}));
}

TEST(Scope, TheFirstFrameOfABlockJoinsThePreviousPointsVerticallyAtTheLeftEdge) {
  ToolkitScope scope;
  testing::RecordingToolkit& toolkit = scope.toolkit();
  // The reset player's last points are 0, so these lines run back to 0; they leave 32767 and 98301
  // for the next frame.
  DrawScopeFrame(511, 0, 0, 0, 0);
  DrawScopeFrame(0, 5, 5, 5, 5);
  ASSERT_EQ(toolkit.lines.size(), 8u);
  EXPECT_EQ(toolkit.lines[0], (RecordedLine{511, 32767, 510, 0, kScopeGreen}));
  EXPECT_EQ(toolkit.lines[4], (RecordedLine{0, 32762, 0, 32767, kScopeGreen}));
  EXPECT_EQ(toolkit.lines[7], (RecordedLine{0, 98296, 0, 98301, kScopeRed}));
}

TEST(Scope, AFailedSegmentKeepsThePreviousPoints) {
  ToolkitScope scope;
  scope.toolkit().failingOps.insert("line");
  Player().LastLeftInY = 1;
  Player().LastRightOutY = 4;
  // The first line already throws, so the last trace's point must be untouched as well.
  EXPECT_THROW(DrawScopeFrame(3, 100, 100, 100, 100), Failure);
  EXPECT_EQ(Player().LastLeftInY, 1);
  EXPECT_EQ(Player().LastRightOutY, 4);
}

TEST(Scope, ClearEmptiesThePictureAndRescaleSetsBothSidesInOneCall) {
  ToolkitScope scope;
  testing::RecordingToolkit& toolkit = scope.toolkit();
  DrawScopeFrame(0, 0, 0, 0, 0);
  Player().LastLeftInY = 9;
  ClearScope();
  RescaleScope();
  EXPECT_TRUE(toolkit.lines.empty());
  // The recorder puts drawn lines in its lines list but not in calls, so the earlier frame leaves
  // no entry here.
  EXPECT_EQ(toolkit.calls, (std::vector<std::string>{"clear", "scale:512:131072"}));
  EXPECT_EQ(Player().LastLeftInY, 9);  // the clear leaves the last points alone
}

TEST(Scope, WithoutAWindowEveryOperationFails) {
  Player() = {};
  SetToolkit(nullptr);
  EXPECT_THROW(ClearScope(), Failure);
  EXPECT_THROW(DrawScopeFrame(0, 1, 2, 3, 4), Failure);
  // A stored point would be 32767 - 1 = 32766, so 0 shows that nothing was kept.
  EXPECT_EQ(Player().LastLeftInY, 0);
}

}  // namespace
}  // namespace corvane
