// The rules of the form that both windows apply: sizes in twips as pixels and the refusals, the
// header boxes' range, the sliders' mappings, and a chosen file's folder remembered before it
// opens. The places and texts themselves are checked through each window's own tests.

#include "ui/Form.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "player/Failure.h"
#include "player/PlayerState.h"
#include "support/RecordingToolkit.h"
#include "wave/WaveLoader.h"

namespace corvane {
namespace {

using testing::ToolkitScope;

TEST(Form, SizesInTwipsBecomeWholePixelsAtTheWindowsDpi) {
  const struct {
    float twips;
    unsigned dpi;
    int pixels;
  } cases[] = {
      {0.0f, 96, 0},       {15.0f, 96, 1},         {7.4f, 96, 0},
      {7.5f, 96, 1},       {6855.0f, 96, 457},     {6855.0f, 144, 686},
      {1440.0f, 192, 192}, {491520.0f, 96, 32768},  // just over what the Windows window allows,
                                                    // within Qt's
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.twips);
    EXPECT_EQ(form::SizeInPixels(c.twips, c.dpi, 1e9), c.pixels);
  }
}

TEST(Form, ANegativeOrUnrepresentableSizeIsRefused) {
  const struct {
    float twips;
    FailureKind kind;
  } cases[] = {
      {-0.5f, FailureKind::InvalidOperation},
      {-std::numeric_limits<float>::infinity(), FailureKind::InvalidOperation},
      {std::numeric_limits<float>::quiet_NaN(), FailureKind::InvalidOperation},
      {491535.0f, FailureKind::Overflow},  // 32769 pixels at 96 dpi
      {std::numeric_limits<float>::infinity(), FailureKind::Overflow},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.twips);
    try {
      form::SizeInPixels(c.twips, 96, 32767.0);
      ADD_FAILURE() << "accepted";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.Kind(), c.kind);
    }
  }
  EXPECT_EQ(form::SizeInPixels(491505.0f, 96, 32767.0), 32767) << "the largest allowed";
}

TEST(Form, TheScopePaintsOnceAFrameOrEvery16MsWhereTheRateIsUnknown) {
  const struct {
    double hz;
    int ms;
  } cases[] = {{60.0, 16},  {59.94, 16}, {75.0, 13}, {144.0, 6}, {240.0, 4}, {1000.0, 1},
               {2000.0, 1}, {24.0, 41},  {23.9, 16}, {1.0, 16},  {0.0, 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hz);
    EXPECT_EQ(form::ScopeFrameIntervalMs(c.hz), c.ms);
  }
}

TEST(Form, HeaderBoxesAreOneToThirteen) {
  EXPECT_EQ(form::BoxIndex(1), 0u);
  EXPECT_EQ(form::BoxIndex(13), 12u);
  for (int box : {0, 14, -1, std::numeric_limits<int>::min()}) {
    SCOPED_TRACE(box);
    try {
      form::BoxIndex(box);
      ADD_FAILURE() << "accepted";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.Kind(), FailureKind::IndexOutOfRange);
    }
  }
}

TEST(Form, EachSliderRunsItsOwnMappingAndAFailureEndsThere) {
  ToolkitScope scope;
  scope.toolkit().sliders = {{SliderId::slCF, 100}, {SliderId::slPL, 25}, {SliderId::slPH, 75}};
  form::ApplySliderMapping(SliderId::slPL);
  EXPECT_EQ(Player().LowGain, 0.75f);
  EXPECT_EQ(Player().HighGain, 0.0f);
  form::ApplySliderMapping(SliderId::slPH);
  EXPECT_EQ(Player().HighGain, 0.25f);
  form::ApplySliderMapping(SliderId::slCF);
  EXPECT_EQ(Player().Resistance, static_cast<float>(1.0 / 15000.0));

  // A slider that cannot be read leaves its parameter as it was, and nothing escapes.
  scope.toolkit().failingOps = {"slider"};
  Player().LowGain = 0.5f;
  EXPECT_NO_THROW(form::ApplySliderMapping(SliderId::slPL));
  EXPECT_EQ(Player().LowGain, 0.5f);
}

/// Records what was remembered and what the player had last opened at that moment.
class RecordingFolder : public form::LastFolder {
 public:
  void Remember(const std::string& path) override {
    remembered.push_back(path);
    lastOpenedThen.push_back(LastOpenedPath());
  }
  std::vector<std::string> remembered, lastOpenedThen;
};

TEST(Form, AChosenFilesFolderIsRememberedBeforeItOpensEitherWay) {
  ToolkitScope scope;
  RecordingFolder folder;
  // Files that are not there: each open is refused, and the folder is still remembered.
  form::OpenChosenFile(folder, "/nowhere/first.wav", false);
  EXPECT_EQ(LastOpenedPath(), "/nowhere/first.wav");
  form::OpenChosenFile(folder, "/nowhere/second.flac", true);
  EXPECT_EQ(LastOpenedPath(), "/nowhere/second.flac");
  EXPECT_EQ(folder.remembered,
            (std::vector<std::string>{"/nowhere/first.wav", "/nowhere/second.flac"}));
  EXPECT_EQ(folder.lastOpenedThen, (std::vector<std::string>{"", "/nowhere/first.wav"}))
      << "remembered before the open starts";
  EXPECT_FALSE(scope.toolkit().messageBoxes.empty()) << "the refusal is told";
}

TEST(Form, ADialogsChoiceIsRememberedAndAnEmptyOneIsACancel) {
  RecordingFolder folder;
  EXPECT_EQ(form::ChosenInDialog(folder, "/music/a.wav"), "/music/a.wav");
  try {
    form::ChosenInDialog(folder, "");
    ADD_FAILURE() << "an empty choice accepted";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.Kind(), FailureKind::Cancelled);
  }
  EXPECT_EQ(folder.remembered, std::vector<std::string>{"/music/a.wav"});
}

}  // namespace
}  // namespace corvane
