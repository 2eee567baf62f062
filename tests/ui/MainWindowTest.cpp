// The real Qt main window: its controls as the form lays them out, the wiring of every
// notification, and the Toolkit operations the player reaches it through.

#include <gtest/gtest.h>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <cmath>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "QtSupport.h"
#include "audio/BufferRing.h"
#include "audio/WaveOut.h"
#include "dsp/BlockProcessor.h"
#include "dsp/FilterControls.h"
#include "player/Failure.h"
#include "player/PlayerState.h"
#include "support/RecordingToolkit.h"
#include "support/RecordingWaveOut.h"
#include "support/WaveFixture.h"
#include "ui/Layout.h"
#include "ui/StartUp.h"
#include "ui/qt/MainWindow.h"
#include "ui/qt/ScopeCanvas.h"

namespace corvane {
namespace {

using testing::PumpUntil;
using testing::Twips;

// Runs the real Qt window against a recording waveOut backend, so clicks, keys and posted messages
// take the real path through the player while device calls end up as text in the log. The window
// serves both as the object under test and as the installed toolkit through which the player reads
// sliders, draws and reports. Player, ring, toolkit and backend are global state, so they are set
// again for each test and the pointers are withdrawn before the members they point to are
// destroyed.
class MainWindowTest : public ::testing::Test {
 protected:
  MainWindow window;
  std::vector<std::string> log;
  // Holds a reference to the log, so it must stay declared after it: members are built in order of
  // declaration and destroyed in reverse.
  testing::RecordingWaveOut backend{log};

  void SetUp() override {
    // Runs after the window member is built, so whatever construction left in the global player
    // and ring is wiped before a test begins.
    Player() = {};
    Ring() = {};
    SetToolkit(&window);
    SetWaveOutBackend(&backend);
  }
  void TearDown() override {
    // TearDown runs before the fixture's members are destroyed, so no global pointer outlives the
    // window or the backend.
    SetWaveOutBackend(nullptr);
    SetToolkit(nullptr);
  }

  /// The waveOut calls made so far, without their arguments.
  std::vector<std::string> Calls() const {
    std::vector<std::string> calls;
    // Keeps the part before the first colon, so "open:ffffffff:..." becomes "open". A call logged
    // without arguments has no colon; find then gives npos and substr keeps the whole text.
    for (const std::string& call : log) calls.push_back(call.substr(0, call.find(':')));
    return calls;
  }

  /// The layout rule as the user sees it: the picture's right and bottom edges keep their
  /// margins from the window's.
  void ExpectPictureFillsTheWindow() {
    const QRect picture = Twips(window.Picture1);
    // Adds x and width because QRect's right() is one less than that sum. At the starting size
    // 3600 + 6840 + 120 gives 10560, the inner width.
    EXPECT_EQ(picture.x() + picture.width() + kPictureRightMargin, window.InnerWidth());
    EXPECT_EQ(picture.y() + picture.height() + kPictureBottomMargin, window.InnerHeight());
  }

  void ShowActive() {
    window.show();
    window.activateWindow();
    // Focus and key tests depend on an active window. A failed assertion here returns from this
    // helper only; the calling test still goes on, with the failure recorded.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }
};

// --- The form at start

TEST_F(MainWindowTest, TheFormsControlsStandInTheirRowAndColumn) {
  EXPECT_EQ(window.windowTitle(), "Corvane");
  // These are twips, 15 to a pixel at 96 dpi, so the window opens at 704 by 391 pixels. The
  // expected rectangles in these tests assume that resolution.
  EXPECT_EQ(window.InnerWidth(), 10560.0f);
  EXPECT_EQ(window.InnerHeight(), 5865.0f);
  EXPECT_EQ(window.State(), WindowState::Normal);
  EXPECT_EQ(Twips(window.cmdApri).topLeft(), QPoint(120, 120)) << "the form's first control";

  // The top row, left to right: Apri, the two gains side by side, the cutoff, the transport.
  const std::vector<const QWidget*> row{window.cmdApri, window.slPL,     window.slPH,   window.slCF,
                                        window.cmdPlay, window.cmdPause, window.cmdStop};
  for (std::size_t i = 1; i < row.size(); ++i)
    EXPECT_LE(Twips(row[i - 1]).right(), Twips(row[i]).left()) << "control " << i;
  for (const QWidget* control : std::initializer_list<const QWidget*>{
           window.slCF, window.cmdPlay, window.cmdPause, window.cmdStop})
    EXPECT_EQ(Twips(control).top(), Twips(window.cmdApri).top());
  for (const QWidget* button : {window.cmdPlay, window.cmdPause, window.cmdStop})
    EXPECT_EQ(Twips(button).size(), Twips(window.cmdApri).size());
  EXPECT_EQ(Twips(window.slPH).size(), Twips(window.slPL).size());
  EXPECT_EQ(Twips(window.slPH).top(), Twips(window.slPL).top());

  // Below the row, a column of the header's boxes, each with its caption on its left, and the
  // scope right of them from the first box's top.
  const QRect first = Twips(window.Text[0]);
  EXPECT_GT(first.top(), Twips(window.cmdApri).bottom());
  for (int n = 0; n < kWaveHeaderFieldCount; ++n) {
    SCOPED_TRACE(n);
    const QRect box = Twips(window.Text[n]);
    // The step from box 0 to box 1 is taken as the pitch for the whole column, so one box with a
    // different size, left edge or spacing fails.
    EXPECT_EQ(box, first.translated(0, n * (Twips(window.Text[1]).top() - first.top())));
    // From the second box on, a real gap to the box above is required. Box 0 is compared with its
    // own bottom, which gives 1 - height, so the limit of -height lets it pass.
    EXPECT_GT(box.top() - Twips(window.Text[n > 0 ? n - 1 : 0]).bottom(),
              n > 0 ? 0 : -box.height());
    // fromLatin1 with a bare pointer reads up to a terminating zero, so each caption must end in
    // one.
    EXPECT_EQ(window.Label[n]->text(), QString::fromLatin1(kWaveHeaderCaptions[n].data()));
    EXPECT_EQ(Twips(window.Label[n]).top(), box.top());
    EXPECT_EQ(Twips(window.Label[n]).left(), Twips(window.cmdApri).left());
    EXPECT_LE(Twips(window.Label[n]).right(), box.left());
    EXPECT_EQ(window.Label[n]->size(), window.Label[n]->sizeHint()) << "sized to its caption";
    EXPECT_EQ(window.Label[n]->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(window.Text[n]->text().isEmpty());
    EXPECT_FALSE(window.Text[n]->isReadOnly());
  }
  EXPECT_EQ(first.left(), Twips(window.slPL).left()) << "the boxes line up under the gains";
  EXPECT_LE(first.right(), Twips(window.Picture1).left());
  EXPECT_EQ(Twips(window.Picture1).top(), first.top());
  const QRect last = Twips(window.Text[kWaveHeaderFieldCount - 1]);
  EXPECT_LE(last.bottom(), Twips(window.SB1).top()) << "every box above the status bar";
  EXPECT_EQ(Twips(window.SB1), QRect(0, 5865 - 375, 10560, 375)) << "docked, full width";

  int i = 0;
  for (QPushButton* b : {window.cmdApri, window.cmdPlay, window.cmdPause, window.cmdStop}) {
    // The parentheses keep the commas of the braced list from splitting the macro's arguments; i
    // advances once per button because EXPECT_EQ evaluates its operands once.
    EXPECT_EQ(b->text(), (QStringList{"Apri", "Play", "Pausa", "Stop"}[i++]));
    EXPECT_FALSE(b->isDefault());
    EXPECT_FALSE(b->autoDefault());
  }
  EXPECT_TRUE(window.Panel1->text().isEmpty());
}

TEST_F(MainWindowTest, SlidersStepAsTheUserStepsThemWithinTheirRange) {
  ShowActive();
  // Start-up comes before the table's checks because these compare each slider with its starting
  // position.
  RunStartUp();
  // The keys that raise the value by a step and by a page: on the gains, whose 0 is at the
  // top, the thumb goes down as the value goes up. What each mapping stores for a position is
  // pinned where the mappings are tested; here, that the window runs it on the value it has.
  const struct {
    QSlider* slider;
    SliderId id;
    Qt::Key up, pageUp, down, pageDown;
    int ticks;             // marks along the track
    // Lambdas without captures convert to plain function pointers; each call reads the global
    // player afresh, so it sees what the latest key press stored.
    float (*parameter)();  // what the slider's mapping sets
    // The cutoff's values fit (101 - v) / 15000: position 56, six above the start of 50, gives 45
    // / 15000 = 0.003, and 100 gives 1 / 15000. The gains fit 1 - v / 100, so six steps from 0
    // give 0.94.
    float afterSteps, at100, at0;
  } cases[] = {
      {window.slCF, SliderId::slCF, Qt::Key_Right, Qt::Key_PageUp, Qt::Key_Left, Qt::Key_PageDown,
       10, [] { return Player().Resistance; }, 0.003f, 6.666666740784422e-05f,
       0.006733333226293325f},
      {window.slPL, SliderId::slPL, Qt::Key_Down, Qt::Key_PageDown, Qt::Key_Up, Qt::Key_PageUp, 5,
       [] { return Player().LowGain; }, 0.94f, 0.0f, 1.0f},
      {window.slPH, SliderId::slPH, Qt::Key_Down, Qt::Key_PageDown, Qt::Key_Up, Qt::Key_PageUp, 5,
       [] { return Player().HighGain; }, 0.94f, 0.0f, 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slider->accessibleName().toStdString());
    const int start = StartingPosition(c.id);
    EXPECT_EQ(c.slider->value(), start);
    EXPECT_EQ(window.ReadSlider(c.id), start);
    EXPECT_EQ(c.slider->tickPosition(), QSlider::TicksBelow);  // below / right of the track
    // The number of tick intervals is the range divided by the spacing: over 0 to 100, ten marks
    // mean one every 10 and five mean one every 20.
    EXPECT_EQ((c.slider->maximum() - c.slider->minimum()) / c.slider->tickInterval(), c.ticks);

    c.slider->setFocus();
    QTest::keyClick(c.slider, c.up);
    EXPECT_EQ(c.slider->value(), start + 1);
    QTest::keyClick(c.slider, c.pageUp);
    // A page is five steps, so one step and one page together move the value by 6.
    EXPECT_EQ(c.slider->value(), start + 6);
    EXPECT_FLOAT_EQ(c.parameter(), c.afterSteps) << "each step runs the mapping";
    QTest::keyClick(c.slider, c.down);
    QTest::keyClick(c.slider, c.pageDown);
    EXPECT_EQ(c.slider->value(), start);
    // Thirty pages of 5 are 150, more than the whole range, so the end is reached from any
    // position and the extra presses check that the value stops there.
    for (int press = 0; press < 30; ++press) QTest::keyClick(c.slider, c.pageUp);
    EXPECT_EQ(c.slider->value(), 100);
    EXPECT_EQ(c.parameter(), c.at100);
    for (int press = 0; press < 30; ++press) QTest::keyClick(c.slider, c.pageDown);
    EXPECT_EQ(c.slider->value(), 0);
    EXPECT_EQ(c.parameter(), c.at0);
  }
}

/// Where the slider's style draws its thumb, in the slider's coordinates.
QRect Thumb(const QSlider* s) {
  // The option is filled by hand because QSlider's own initStyleOption is protected, and initFrom
  // copies only what all widgets share. The position comes from sliderPosition, which follows a
  // held thumb even while value does not.
  QStyleOptionSlider opt;
  opt.initFrom(s);
  opt.orientation = s->orientation();
  opt.minimum = s->minimum();
  opt.maximum = s->maximum();
  opt.sliderPosition = s->sliderPosition();
  opt.sliderValue = s->value();
  opt.singleStep = s->singleStep();
  opt.pageStep = s->pageStep();
  opt.tickPosition = s->tickPosition();
  opt.tickInterval = s->tickInterval();
  // Qt puts a vertical slider's minimum at the bottom unless its appearance is inverted, so the
  // flag is the opposite of the one for a horizontal slider. Without this the style would report
  // the gains' thumbs at the wrong end.
  opt.upsideDown =
      s->orientation() == Qt::Horizontal ? s->invertedAppearance() : !s->invertedAppearance();
  if (s->orientation() == Qt::Horizontal) opt.state |= QStyle::State_Horizontal;
  opt.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
  return s->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, s);
}

TEST_F(MainWindowTest, GainSlidersStartAtTheTopAndTheCutoffInTheMiddle) {
  ShowActive();
  for (QSlider* s : {window.slPL, window.slPH}) {
    // Widget y grows downwards, so a centre below half the height in number lies in the upper half
    // of the track.
    EXPECT_LT(Thumb(s).center().y(), s->height() / 2);
    s->setSliderPosition(100);
    EXPECT_GT(Thumb(s).center().y(), s->height() / 2) << "100 lies at the bottom";
  }
  // Two pixels of tolerance allow for the style's rounding and for an odd width.
  EXPECT_NEAR(Thumb(window.slCF).center().x(), window.slCF->width() / 2, 2);
}

TEST_F(MainWindowTest, AtFirstShowThePictureFillsTheWindowAndTheFocusIsOnApri) {
  ShowActive();
  ExpectPictureFillsTheWindow();
  // 6840 is 10560 - 3720 and 4605 is 5865 - 1260: the picture's fixed corner plus its margins,
  // 3600 + 120 across and 840 + 420 down.
  EXPECT_EQ(Twips(window.Picture1), QRect(3600, 840, 6840, 4605));
  EXPECT_EQ(QApplication::focusWidget(), window.cmdApri);
}

TEST_F(MainWindowTest, TabGoesThroughTheControlsInTheFormsOrder) {
  ShowActive();
  std::vector<QWidget*> expected;
  // Focus starts on Apri, so the first Tab must reach the first header box; Apri comes last in the
  // list, which shows that the chain closes.
  for (QLineEdit* box : window.Text) expected.push_back(box);
  for (QWidget* w : std::initializer_list<QWidget*>{window.cmdPlay, window.cmdPause, window.cmdStop,
                                                    window.Picture1, window.slPL, window.slPH,
                                                    window.slCF, window.cmdApri})
    expected.push_back(w);
  for (QWidget* next : expected) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // Must be an ASSERT: each Tab goes to whichever control has the focus, so after one wrong step
    // all later comparisons would be meaningless.
    ASSERT_EQ(QApplication::focusWidget(), next) << next->metaObject()->className();
  }
}

// --- Resizing

TEST_F(MainWindowTest, ResizingKeepsThePictureInItsMarginsAndTheStatusBarDocked) {
  ShowActive();
  const QRect apri = Twips(window.cmdApri);
  // 800 by 500 pixels are 12000 by 7500 twips, from which the status bar's expected place below is
  // worked out.
  window.resize(800, 500);
  ExpectPictureFillsTheWindow();
  EXPECT_EQ(Twips(window.Picture1).topLeft(), QPoint(3600, 840));
  EXPECT_EQ(Twips(window.SB1), QRect(0, 7500 - 375, 12000, 375));
  EXPECT_EQ(Twips(window.cmdApri), apri);

  // Too narrow for a picture: its width stays, its height still follows (and the reverse).
  window.resize(200, 600);
  // 200 pixels are 3000 twips, less than the 3720 the margins need, so the width stays at the 8280
  // of the previous size. The height follows: 9000 - 1260 = 7740.
  EXPECT_EQ(Twips(window.Picture1).size(), QSize(12000 - 3720, 9000 - 1260));
  window.resize(700, 60);
  // Now the height is the impossible one, 900 - 1260, and stays at 7740 while the width becomes
  // 10500 - 3720 = 6780. Each dimension is decided on its own.
  EXPECT_EQ(Twips(window.Picture1).size(), QSize(10500 - 3720, 9000 - 1260));
}

TEST_F(MainWindowTest, MaximizingGrowsThePictureAndMinimizingLeavesItAlone) {
  ShowActive();
  window.showMaximized();
  ASSERT_TRUE(PumpUntil([&] { return window.State() == WindowState::Maximized; }));
  // The state can change before the new size arrives, so the size is waited for separately. The
  // result is not checked here; the expectation that follows judges it.
  PumpUntil([&] { return window.width() > 704; });
  EXPECT_EQ(Twips(window.Picture1),
            QRect(3600, 840, window.InnerWidth() - 3720, window.InnerHeight() - 1260));
  EXPECT_EQ(Twips(window.cmdStop), QRect(7680, 120, 1215, 495));
  const QRect maximized = Twips(window.Picture1);

  window.showMinimized();
  ASSERT_TRUE(PumpUntil([&] { return window.State() == WindowState::Minimized; }));
  // The picture must keep its maximized size while minimized, whatever size the window reports in
  // that state.
  EXPECT_EQ(Twips(window.Picture1), maximized);

  window.showNormal();
  ASSERT_TRUE(PumpUntil([&] { return window.State() == WindowState::Normal; }));
  PumpUntil([&] { return window.width() == 704; });
  EXPECT_EQ(Twips(window.Picture1), QRect(3600, 840, 6840, 4605));
}

TEST_F(MainWindowTest, PictureSizeRefusesANegativeValueAndChangesNothing) {
  const QSize before = window.Picture1->size();
  // -0.5 twips would round to zero pixels, so the sign has to be tested before the conversion. NaN
  // compares false with everything, so a plain "less than zero" test would let it through.
  for (float bad : {-15.0f, -0.5f, std::numeric_limits<float>::quiet_NaN()}) {
    try {
      window.SetPictureWidth(bad);
      ADD_FAILURE() << "width " << bad << " accepted";
    } catch (const Failure& f) {
      EXPECT_EQ(f.Kind(), FailureKind::InvalidOperation);
    }
    EXPECT_THROW(window.SetPictureHeight(bad), Failure);
  }
  EXPECT_EQ(window.Picture1->size(), before);
  // Zero is the smallest size accepted, and 1500 twips are 100 pixels. Setting the size leaves the
  // picture's corner where it was.
  window.SetPictureWidth(0);
  window.SetPictureHeight(1500);
  EXPECT_EQ(window.Picture1->size(), QSize(0, 100));
  EXPECT_EQ(window.PictureLeft(), 3600.0f);
  EXPECT_EQ(window.PictureTop(), 840.0f);
}

// --- Notifications

TEST_F(MainWindowTest, TransportButtonsRunPlayPauseAndStop) {
  RunStartUp();
  Player().Header.SampleRate = 22050;
  backend.handleToGive = 9;
  window.cmdPlay->click();
  // All four buffers are prepared before the first is written; the exact list also rules out
  // repeated or stray device calls.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"open", "prepare", "prepare", "prepare", "prepare",
                                               "write", "write", "write", "write"}));
  ASSERT_EQ(backend.formats.size(), 1u);
  EXPECT_EQ(backend.formats[0].nSamplesPerSec, 22050u);
  EXPECT_EQ(log.front(), "open:ffffffff:" + testing::RecordingWaveOut::Hex(window.Handle()) +
                             ":10000:DeviceHandle")
      << "notifications go to this window";
  EXPECT_EQ(Player().DeviceHandle, 9u);

  log.clear();
  window.cmdPause->click();
  // The order matters to waveOut: reset hands back the queued buffers, a buffer still queued
  // cannot be unprepared, and the device cannot be closed while buffers are outstanding.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"reset", "unprepare", "unprepare", "unprepare",
                                               "unprepare", "close"}));
  EXPECT_EQ(Player().DeviceHandle, 0u);

  // A position other than zero is planted so that the zero checked after Stop has to come from the
  // transport and not from the fresh player.
  Player().FramePos = 777;
  log.clear();
  window.cmdPlay->click();
  window.cmdStop->click();
  EXPECT_EQ(Calls().back(), "close");
  EXPECT_EQ(Player().FramePos, 0);
}

TEST_F(MainWindowTest, AClickThatLeavesTheThumbStillRunsTheMapping) {
  ShowActive();
  RunStartUp();
  // 0.25 does not match the thumb's position 0, so only a run of the mapping can bring the gain to
  // 1. The click leaves the value unchanged and Qt sends no value change for it, so the window
  // must react to more than that signal.
  Player().LowGain = 0.25f;
  QTest::mouseClick(window.slPL, Qt::LeftButton, {}, Thumb(window.slPL).center());
  EXPECT_EQ(window.slPL->value(), 0);
  EXPECT_EQ(Player().LowGain, 1.0f);
}

TEST_F(MainWindowTest, ADragChangesTheParameterOnlyWhenTheThumbIsLetGo) {
  ShowActive();
  RunStartUp();
  QSlider* slider = window.slPH;
  // Qt wants both the button that caused the event and those held afterwards: a move has no
  // causing button, and a release of the only button leaves none held.
  auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, at, slider->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(slider, &event);
  };
  const QPoint start = Thumb(slider).center();
  send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
  Player().HighGain = 0.25f;  // anything the press itself may have stored
  for (int dy = 4; dy <= 24; dy += 4)
    send(QEvent::MouseMove, start + QPoint(0, dy), Qt::NoButton, Qt::LeftButton);
  // Proves that the drag took hold; without it the two checks that follow would also pass for a
  // thumb that never moved.
  ASSERT_GT(slider->sliderPosition(), 0);
  EXPECT_EQ(slider->value(), 0);
  EXPECT_EQ(Player().HighGain, 0.25f) << "no change while the thumb is held";

  send(QEvent::MouseButtonRelease, start + QPoint(0, 24), Qt::LeftButton, Qt::NoButton);
  const int v = slider->value();
  EXPECT_GT(v, 0);
  // How far 24 pixels move the value depends on the style's geometry, so the expected gain is
  // computed from the value reached, not written as a number.
  EXPECT_EQ(Player().HighGain, SliderParameter(SliderId::slPH, v)) << "the value let go";
}

TEST_F(MainWindowTest, ApriLoadsTheChosenFileAndShowsItsHeader) {
  testing::TempDir dir;
  testing::WaveSpec spec;
  spec.sampleRate = 22050;
  // Four 16-bit samples are 8 bytes of data, or 2 stereo frames. From this follow the size 36 + 8
  // = 44, the block of 4 bytes and the byte rate 22050 * 4 = 88200.
  spec.data = testing::Bytes16({1, -1, 300, -300});
  const std::string path = dir.Write("prova.wav", spec);
  int asked = 0;
  // Replaces the modal dialog, which would otherwise block the test; the counter shows that one
  // click asks once.
  window.openDialog = [&] {
    ++asked;
    return QString::fromStdString(path);
  };
  window.cmdApri->click();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(window.Panel1->text(), "File caricato");
  // Each box shows the field its label names.
  const std::map<QString, QString> shown{
      {"ChunkID", "RIFF"},     {"ChunkSize", "44"},     {"Format", "WAVE"},
      {"Subchunk1ID", "fmt "}, {"Subchunk1Size", "16"}, {"AudioFormat", "1"},
      {"NumChannels", "2"},    {"SampleRate", "22050"}, {"ByteRate", "88200"},
      {"BlockAlign", "4"},     {"BitsPerSample", "16"}, {"Subchunk2ID", "data"},
      {"Subchunk2Size", "8"}};
  for (int n = 0; n < kWaveHeaderFieldCount; ++n)
    EXPECT_EQ(window.Text[n]->text(), shown.at(window.Label[n]->text())) << n;
  EXPECT_EQ(Player().FrameCount, 2);
  EXPECT_TRUE(window.SB1->currentMessage().isEmpty()) << "a permanent panel, not a message";

  // A cancelled dialog ends the command silently; a file that cannot be read is reported.
  window.openDialog = [] { return QString(); };
  window.cmdApri->click();
  EXPECT_EQ(window.Panel1->text(), "File caricato");
  std::vector<std::pair<QString, QString>> boxes;
  window.messageBox = [&](const QString& text, const QString& title) {
    boxes.emplace_back(text, title);
  };
  window.openDialog = [&] { return QString::fromStdString(path + ".manca"); };
  window.cmdApri->click();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].second, "Errore");
  // The same failure text goes to the message box and to the status panel.
  EXPECT_EQ(boxes[0].first, window.Panel1->text());
  EXPECT_EQ(window.Text[7]->text(), "22050") << "the boxes keep the last file";
}

// --- The two modal dialogs as the user meets them

TEST_F(MainWindowTest, TheOpenDialogOffersWaveFilesFirstAndReportsCancelAsAFailure) {
  ShowActive();
  QStringList filters;
  QString selected;
  // ShowOpenDialog blocks in its own event loop, so the closing code has to be queued first; the
  // timer then fires inside that loop.
  QTimer::singleShot(0, [&] {
    PumpUntil([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); });
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    // Everything is copied out before reject, which ends the dialog's loop and may end the
    // dialog's life with it.
    filters = dialog->nameFilters();
    selected = dialog->selectedNameFilter();
    dialog->reject();
  });
  try {
    window.ShowOpenDialog();
    ADD_FAILURE() << "a cancelled dialog returned a path";
  } catch (const Failure& f) {
    EXPECT_EQ(f.Kind(), FailureKind::Cancelled);
  }
  EXPECT_EQ(filters, (QStringList{"Audio wave (*.wav)", "Tutti i files (*)"}));
  EXPECT_EQ(selected, "Audio wave (*.wav)");
}

TEST_F(MainWindowTest, TheMessageBoxIsCriticalWithItsTitleTextAndOneOkButton) {
  ShowActive();
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
  // Queued before the blocking call, as for the open dialog; accept is what lets ShowMessageBox
  // return.
  QTimer::singleShot(0, [&] {
    PumpUntil([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); });
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    title = box->windowTitle();
    text = box->text();
    icon = box->icon();
    buttons = box->standardButtons();
    box->accept();
  });
  window.ShowMessageBox("Impossibile aprire il file", "Errore");
  EXPECT_EQ(title, "Errore");
  EXPECT_EQ(text, "Impossibile aprire il file");
  EXPECT_EQ(icon, QMessageBox::Critical);
  EXPECT_EQ(buttons, QMessageBox::Ok);
}

// --- Texts

TEST_F(MainWindowTest, TextsAreShownAsUtf8OrElseInTheEightBitCharacterSet) {
  // 0xE9 opens a three-byte UTF-8 sequence that never continues, so the whole text is read as
  // eight-bit characters and the byte becomes U+00E9.
  window.SetBoxText(1, "WAV\xE9");  // a tag byte that is no UTF-8
  EXPECT_EQ(window.Text[0]->text(), QString::fromUtf8("WAV\u00E9"));
  window.SetStatusText("Non \xC3\xA8 un file");  // UTF-8 for "è"
  EXPECT_EQ(window.Panel1->text(), QString::fromUtf8("Non \u00E8 un file"));
  // A control byte shows as its symbol: a float file's Subchunk2ID keeps its four characters.
  window.SetBoxText(12, std::string("\0\0fa", 4));
  EXPECT_EQ(window.Text[11]->text(), QString::fromUtf8("\u2400\u2400fa"));
  window.SetBoxText(13, "44");
  EXPECT_EQ(window.Text[12]->text(), "44");
  // 0 and 14 lie just outside the boxes' range of 1 to 13.
  EXPECT_THROW(window.SetBoxText(0, "x"), Failure);
  EXPECT_THROW(window.SetBoxText(14, "x"), Failure);
}

// --- Window messages

struct Delivered {
  std::thread::id thread;
  WindowMessage message;
};
// Global because a window procedure is a plain function pointer and cannot capture. It needs no
// lock: the procedure runs on the thread of the event loop, which is also the one that reads it.
std::vector<Delivered> delivered;

std::intptr_t RecordingProc(WindowHandle w, std::uint32_t msg, std::uintptr_t wParam,
                            std::intptr_t lParam) {
  // Recorded before the throw below, so the message whose handling fails is counted as well.
  delivered.push_back({std::this_thread::get_id(), {w, msg, wParam, lParam}});
  if (msg == 0x666) throw Failure(FailureKind::Overflow);  // must not reach Qt
  return 1;
}

TEST_F(MainWindowTest, MessagesPostedFromAnotherThreadRunThroughTheInstalledProcedure) {
  delivered.clear();
  const WindowHandle handle = window.Handle();
  ASSERT_NE(handle, 0u);
  // The previous procedure comes back from the call and is kept, so that it can be called directly
  // and put back at the end.
  WindowProc own = window.ReplaceWindowProc(handle, &RecordingProc);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own(handle, 0x400, 1, 2), 0) << "the window's own procedure does nothing";
  EXPECT_EQ(window.ReplaceWindowProc(handle + 1, own), nullptr) << "not this window";

  std::thread poster([&] {
    // The failing message is posted first: the second can arrive only if the exception was stopped
    // and delivery went on.
    window.PostWindowMessage(handle, 0x666, 0, 0);
    window.PostWindowMessage(handle, MM_WOM_DONE, 9, -3);
  });
  // After the join both messages have been posted, yet this thread has not run its event loop, so
  // an empty list shows that posting only queues.
  poster.join();
  EXPECT_TRUE(delivered.empty()) << "nothing runs before the event loop delivers it";
  ASSERT_TRUE(PumpUntil([] { return delivered.size() == 2; }));
  EXPECT_EQ(delivered[1].thread, std::this_thread::get_id());
  EXPECT_EQ(delivered[1].message.window, handle);
  EXPECT_EQ(delivered[1].message.msg, MM_WOM_DONE);
  EXPECT_EQ(delivered[1].message.wParam, 9u);
  EXPECT_EQ(delivered[1].message.lParam, -3);
  // Puts the window's own procedure back and checks that the call returns the one it replaces.
  EXPECT_EQ(window.ReplaceWindowProc(handle, own), &RecordingProc);
  EXPECT_EQ(window.Handle(), handle);
}

TEST_F(MainWindowTest, TheNotificationHookShowsTheDeviceStateInTheStatusBar) {
  RunStartUp();
  std::thread([&] { window.PostWindowMessage(window.Handle(), MM_WOM_OPEN, 0, 0); }).join();
  // The first text must be seen before the close message is posted, or the second text could
  // overwrite it unobserved.
  EXPECT_TRUE(PumpUntil([&] { return window.Panel1->text() == "Riproduzione in corso..."; }));
  window.PostWindowMessage(window.Handle(), MM_WOM_CLOSE, 0, 0);
  EXPECT_TRUE(PumpUntil([&] { return window.Panel1->text() == "Riproduzione interrotta"; }));
}

// --- The scope canvas

int CountPixels(const QImage& image, QRgb colour) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == colour;
  return count;
}

TEST_F(MainWindowTest, ThePictureDrawsOnItsScaleInTheGivenColoursAndKeepsItAcrossAResize) {
  ShowActive();
  EXPECT_EQ(window.Picture1->ScaleWidth(), 512.0f) << "the picture's Resize set the scale";
  EXPECT_EQ(window.Picture1->ScaleHeight(), 131072.0f);

  window.ClearPicture();
  // Line colours carry red in the lowest byte, the reverse of QRgb, so 0x000000FF is red. On the
  // scale of 131072, a y of 32768 is one quarter.
  window.DrawLine(0, 32768, 512, 32768, 0x000000FFu);  // red, a quarter down
  window.DrawLine(256, 0, 256, 131072, 0x0000FF00u);   // green, down the middle
  // grab renders the widget at once, so there is no need to wait for a queued paint. Positions are
  // then taken inside contentsRect to keep off the frame.
  QImage image = window.Picture1->grab().toImage();
  const QRect inner = window.Picture1->contentsRect();
  EXPECT_EQ(image.pixel(inner.left() + 5, inner.top() + 5), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(inner.left() + 5, inner.top() + inner.height() / 4), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(inner.left() + inner.width() / 2, inner.bottom() - 5), qRgb(0, 255, 0));
  // Two columns may be missing from the red line, since the green one, drawn later, covers it
  // where they cross.
  EXPECT_GE(CountPixels(image, qRgb(255, 0, 0)), inner.width() - 2);

  // A smaller picture shows the same lines on the new size, and a clear removes them.
  window.SetPictureWidth(3000);
  image = window.Picture1->grab().toImage();
  const QRect smaller = window.Picture1->contentsRect();
  // The lines are kept in scale units, so x = 256 of 512 is still the middle when the picture is
  // 200 pixels wide.
  EXPECT_EQ(image.pixel(smaller.left() + smaller.width() / 2, smaller.bottom() - 5),
            qRgb(0, 255, 0));
  window.ClearPicture();
  EXPECT_TRUE(window.Picture1->Lines().empty());
  EXPECT_EQ(CountPixels(window.Picture1->grab().toImage(), qRgb(255, 0, 0)), 0);
}

TEST_F(MainWindowTest, MinimisedItRasterisesNothingAndRestoredItShowsTheLastBlockAsDrawnAllAlong) {
  ShowActive();
  RunStartUp();
  window.slPL->setValue(100);  // no low band: the outputs depart from the inputs
  std::vector<std::int16_t> left(2048 + 513), right(2048 + 513);
  for (std::size_t i = 0; i < 2048; ++i) {
    left[i] = static_cast<std::int16_t>(20000 * std::sin(static_cast<double>(i) / 9.0));
    // The remainder lies between 0 and 30000, which fits 16 bits, and subtracting 15000 centres
    // it. This gives a repeatable, jagged signal unlike the left channel's sine.
    right[i] = static_cast<std::int16_t>((i * 7919) % 30001) - 15000;
  }
  Player().LeftSamples = left;
  Player().RightSamples = right;
  Player().FrameCount = 2048;
  Player().Header.SampleRate = 44100;

  // The lines of the third block, drawn one by one from the same start.
  const PlayerState start = Player();
  std::vector<testing::RecordedLine> lines;
  {
    testing::RecordingToolkit recorder;
    SetToolkit(&recorder);
    for (std::int32_t block = 0; block < 3; ++block) ProcessBlock(block);
    lines = recorder.lines;
    // The window is put back before the recorder goes out of scope, so the toolkit pointer never
    // dangles.
    SetToolkit(&window);
  }
  // 2048 lines are four for each of a block's 512 frames, so after three blocks only the last
  // one's lines are left in the recorder.
  ASSERT_EQ(lines.size(), 2048u);
  Player() = start;

  window.showMinimized();
  ASSERT_TRUE(PumpUntil([&] { return window.isMinimized(); }));
  // A condition that is never true turns PumpUntil into a plain wait that keeps handling events
  // for the given time.
  PumpUntil([] { return false; }, 100);  // the paints of the change pass
  int paints = 0;
  struct PaintCounter : QObject {
    int* paints;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) ++*paints;
      // Returning false lets the event go on to the picture, so counting does not change what is
      // painted.
      return false;
    }
  } counter;
  counter.paints = &paints;
  window.Picture1->installEventFilter(&counter);
  for (std::int32_t block = 0; block < 3; ++block) {
    ProcessBlock(block);
    // Gives a paint queued by the block time to arrive; without this wait the count of zero would
    // prove nothing.
    PumpUntil([] { return false; }, 50);
  }
  EXPECT_EQ(paints, 0) << "nothing is painted while minimised";
  EXPECT_EQ(Player().FramePos, 3 * 512);

  window.showNormal();
  EXPECT_TRUE(PumpUntil([&] { return paints > 0; })) << "restoring paints the picture";
  // Taken off before the grabs, which render the picture too, and before the local counter is
  // destroyed.
  window.Picture1->removeEventFilter(&counter);
  const QImage restored = window.Picture1->grab().toImage();

  window.ClearPicture();
  // Replays the recorded lines one by one through the window's public drawing call, giving a
  // reference image by a path independent of the minimised run.
  for (const testing::RecordedLine& l : lines) window.DrawLine(l.x1, l.y1, l.x2, l.y2, l.colour);
  const QImage drawn = window.Picture1->grab().toImage();
  // Guards the comparison that follows, since two blank pictures would be equal as well.
  EXPECT_GT(CountPixels(drawn, qRgb(255, 0, 0)), 100);
  EXPECT_GT(CountPixels(drawn, qRgb(0, 255, 0)), 100);
  EXPECT_TRUE(restored == drawn) << "the restored picture is the last block, line for line";
}

TEST_F(MainWindowTest, DrawingNeverPaintsOnTheSpotButSoonAfter) {
  ShowActive();
  PumpUntil([] { return false; }, 100);  // let the first show's paints pass
  int paints = 0;
  struct PaintCounter : QObject {
    int* paints;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) ++*paints;
      return false;
    }
  } counter;
  counter.paints = &paints;
  window.Picture1->installEventFilter(&counter);
  window.ClearPicture();
  for (int i = 0; i < 2048; ++i) window.DrawLine(i % 512, 0, i % 512, 131072, 0x0000FF00u);
  // No events are handled between the drawing calls and this check, so any paint counted here
  // would have been made inside one of those calls.
  EXPECT_EQ(paints, 0);
  EXPECT_TRUE(PumpUntil([&] { return paints > 0; }));
  window.Picture1->removeEventFilter(&counter);
}

}  // namespace
}  // namespace corvane
