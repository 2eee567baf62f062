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
#include <string>
#include <thread>
#include <vector>

#include "QtSupport.h"
#include "audio/BufferRing.h"
#include "audio/WaveOut.h"
#include "player/Failure.h"
#include "player/PlayerState.h"
#include "support/RecordingWaveOut.h"
#include "support/WaveFixture.h"
#include "ui/StartUp.h"
#include "ui/qt/MainWindow.h"
#include "ui/qt/ScopeCanvas.h"

namespace corvane {
namespace {

using testing::PumpUntil;
using testing::Twips;

class MainWindowTest : public ::testing::Test {
 protected:
  MainWindow window;
  std::vector<std::string> log;
  testing::RecordingWaveOut backend{log};

  void SetUp() override {
    Player() = {};
    Ring() = {};
    SetToolkit(&window);
    SetWaveOutBackend(&backend);
  }
  void TearDown() override {
    SetWaveOutBackend(nullptr);
    SetToolkit(nullptr);
  }

  /// The waveOut calls made so far, without their arguments.
  std::vector<std::string> Calls() const {
    std::vector<std::string> calls;
    for (const std::string& call : log) calls.push_back(call.substr(0, call.find(':')));
    return calls;
  }

  void ShowActive() {
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }
};

// --- The form at start

TEST_F(MainWindowTest, ControlsStandWhereTheFormPutsThem) {
  EXPECT_EQ(window.windowTitle(), "Corvane");
  EXPECT_EQ(window.InnerWidth(), 10560.0f);
  EXPECT_EQ(window.InnerHeight(), 5865.0f);
  EXPECT_EQ(window.State(), WindowState::Normal);

  struct Place {
    const QWidget* control;
    QRect twips;
  };
  std::vector<Place> places{
      {window.cmdApri, {120, 120, 1215, 495}},  {window.slPL, {1680, -120, 615, 975}},
      {window.slPH, {2400, -120, 615, 975}},    {window.slCF, {3120, 120, 1455, 495}},
      {window.cmdPlay, {4800, 120, 1215, 495}}, {window.cmdPause, {6240, 120, 1215, 495}},
      {window.cmdStop, {7680, 120, 1215, 495}}, {window.Picture1, {3600, 840, 6855, 4575}},
      {window.SB1, {0, 5490, 10560, 375}}};
  for (int n = 0; n < 13; ++n) places.push_back({window.Text[n], {1680, 840 + 360 * n, 1815, 285}});
  for (const Place& p : places)
    EXPECT_EQ(Twips(p.control), p.twips) << p.control->metaObject()->className();

  const char* captions[13] = {"ChunkID",       "ChunkSize",   "Format",        "Subchunk1ID",
                              "Subchunk1Size", "AudioFormat", "NumChannels",   "SampleRate",
                              "ByteRate",      "BlockAlign",  "BitsPerSample", "Subchunk2ID",
                              "Subchunk2Size"};
  for (int n = 0; n < 13; ++n) {
    EXPECT_EQ(window.Label[n]->text(), captions[n]);
    EXPECT_EQ(Twips(window.Label[n]).topLeft(), QPoint(120, 840 + 360 * n));
    EXPECT_EQ(window.Label[n]->size(), window.Label[n]->sizeHint()) << "sized to its caption";
    EXPECT_EQ(window.Label[n]->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(window.Text[n]->text().isEmpty());
    EXPECT_FALSE(window.Text[n]->isReadOnly());
  }

  int i = 0;
  for (QPushButton* b : {window.cmdApri, window.cmdPlay, window.cmdPause, window.cmdStop}) {
    EXPECT_EQ(b->text(), (QStringList{"Apri", "Play", "Pausa", "Stop"}[i++]));
    EXPECT_FALSE(b->isDefault());
    EXPECT_FALSE(b->autoDefault());
  }
  EXPECT_TRUE(window.Panel1->text().isEmpty());
}

TEST_F(MainWindowTest, SlidersHaveTheirRangesStepsTicksAndStartingPositions) {
  struct Settings {
    QSlider* slider;
    Qt::Orientation orientation;
    int value, tickInterval;
  };
  for (const Settings& s :
       {Settings{window.slCF, Qt::Horizontal, 50, 10}, Settings{window.slPL, Qt::Vertical, 0, 20},
        Settings{window.slPH, Qt::Vertical, 0, 20}}) {
    EXPECT_EQ(s.slider->orientation(), s.orientation);
    EXPECT_EQ(s.slider->minimum(), 0);
    EXPECT_EQ(s.slider->maximum(), 100);
    EXPECT_EQ(s.slider->value(), s.value);
    EXPECT_EQ(s.slider->singleStep(), 1);
    EXPECT_EQ(s.slider->pageStep(), 5);
    EXPECT_EQ(s.slider->tickInterval(), s.tickInterval);
    EXPECT_EQ(s.slider->tickPosition(), QSlider::TicksBelow);  // below / right of the track
    EXPECT_FALSE(s.slider->hasTracking());
  }
  EXPECT_EQ(window.ReadSlider(SliderId::slCF), 50);
  EXPECT_EQ(window.ReadSlider(SliderId::slPL), 0);
  EXPECT_EQ(window.ReadSlider(SliderId::slPH), 0);
}

/// Where the slider's style draws its thumb, in the slider's coordinates.
QRect Thumb(const QSlider* s) {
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
  opt.upsideDown =
      s->orientation() == Qt::Horizontal ? s->invertedAppearance() : !s->invertedAppearance();
  if (s->orientation() == Qt::Horizontal) opt.state |= QStyle::State_Horizontal;
  opt.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
  return s->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, s);
}

TEST_F(MainWindowTest, GainSlidersStartAtTheTopAndTheCutoffInTheMiddle) {
  ShowActive();
  for (QSlider* s : {window.slPL, window.slPH}) {
    EXPECT_LT(Thumb(s).center().y(), s->height() / 2);
    s->setSliderPosition(100);
    EXPECT_GT(Thumb(s).center().y(), s->height() / 2) << "100 lies at the bottom";
  }
  EXPECT_NEAR(Thumb(window.slCF).center().x(), window.slCF->width() / 2, 2);
}

TEST_F(MainWindowTest, AtFirstShowThePictureFillsTheWindowAndTheFocusIsOnApri) {
  ShowActive();
  EXPECT_EQ(Twips(window.Picture1), QRect(3600, 840, 6840, 4605));
  EXPECT_EQ(QApplication::focusWidget(), window.cmdApri);
}

TEST_F(MainWindowTest, TabGoesThroughTheControlsInTheFormsOrder) {
  ShowActive();
  std::vector<QWidget*> expected;
  for (QLineEdit* box : window.Text) expected.push_back(box);
  for (QWidget* w : std::initializer_list<QWidget*>{window.cmdPlay, window.cmdPause, window.cmdStop,
                                                    window.Picture1, window.slPL, window.slPH,
                                                    window.slCF, window.cmdApri})
    expected.push_back(w);
  for (QWidget* next : expected) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), next) << next->metaObject()->className();
  }
}

// --- Resizing

TEST_F(MainWindowTest, ResizingKeepsThePictureInItsMarginsAndTheStatusBarDocked) {
  ShowActive();
  const QRect apri = Twips(window.cmdApri);
  window.resize(800, 500);
  EXPECT_EQ(Twips(window.Picture1), QRect(3600, 840, 12000 - 3720, 7500 - 1260));
  EXPECT_EQ(Twips(window.SB1), QRect(0, 7500 - 375, 12000, 375));
  EXPECT_EQ(Twips(window.cmdApri), apri);

  // Too narrow for a picture: its width stays, its height still follows (and the reverse).
  window.resize(200, 600);
  EXPECT_EQ(Twips(window.Picture1).size(), QSize(12000 - 3720, 9000 - 1260));
  window.resize(700, 60);
  EXPECT_EQ(Twips(window.Picture1).size(), QSize(10500 - 3720, 9000 - 1260));
}

TEST_F(MainWindowTest, MaximizingGrowsThePictureAndMinimizingLeavesItAlone) {
  ShowActive();
  window.showMaximized();
  ASSERT_TRUE(PumpUntil([&] { return window.State() == WindowState::Maximized; }));
  PumpUntil([&] { return window.width() > 704; });
  EXPECT_EQ(Twips(window.Picture1),
            QRect(3600, 840, window.InnerWidth() - 3720, window.InnerHeight() - 1260));
  EXPECT_EQ(Twips(window.cmdStop), QRect(7680, 120, 1215, 495));
  const QRect maximized = Twips(window.Picture1);

  window.showMinimized();
  ASSERT_TRUE(PumpUntil([&] { return window.State() == WindowState::Minimized; }));
  EXPECT_EQ(Twips(window.Picture1), maximized);

  window.showNormal();
  ASSERT_TRUE(PumpUntil([&] { return window.State() == WindowState::Normal; }));
  PumpUntil([&] { return window.width() == 704; });
  EXPECT_EQ(Twips(window.Picture1), QRect(3600, 840, 6840, 4605));
}

TEST_F(MainWindowTest, PictureSizeRefusesANegativeValueAndChangesNothing) {
  const QSize before = window.Picture1->size();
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
  EXPECT_EQ(Calls(), (std::vector<std::string>{"reset", "unprepare", "unprepare", "unprepare",
                                               "unprepare", "close"}));
  EXPECT_EQ(Player().DeviceHandle, 0u);

  Player().FramePos = 777;
  log.clear();
  window.cmdPlay->click();
  window.cmdStop->click();
  EXPECT_EQ(Calls().back(), "close");
  EXPECT_EQ(Player().FramePos, 0);
}

TEST_F(MainWindowTest, SliderChangesAndClicksRunTheirMappings) {
  ShowActive();
  RunStartUp();
  window.slPL->setValue(40);
  EXPECT_EQ(Player().LowGain, 0.6f);
  window.slPH->setValue(100);
  EXPECT_EQ(Player().HighGain, 0.0f);
  window.slCF->setValue(100);
  EXPECT_EQ(Player().Resistance, static_cast<float>(1.0 / 15000.0));

  // The arrow keys step by one, and on the vertical sliders Down moves the thumb down (up in
  // value, as 0 is at the top).
  window.slCF->setFocus();
  QTest::keyClick(window.slCF, Qt::Key_Left);
  EXPECT_EQ(Player().Resistance, static_cast<float>(2.0 / 15000.0));
  window.slPL->setFocus();
  QTest::keyClick(window.slPL, Qt::Key_Down);
  EXPECT_EQ(window.slPL->value(), 41);
  EXPECT_EQ(Player().LowGain, 0.59f);
  QTest::keyClick(window.slPL, Qt::Key_PageUp);
  EXPECT_EQ(window.slPL->value(), 36);
  EXPECT_EQ(Player().LowGain, 0.64f);
}

TEST_F(MainWindowTest, AClickThatLeavesTheThumbStillRunsTheMapping) {
  ShowActive();
  RunStartUp();
  Player().LowGain = 0.25f;
  QTest::mouseClick(window.slPL, Qt::LeftButton, {}, Thumb(window.slPL).center());
  EXPECT_EQ(window.slPL->value(), 0);
  EXPECT_EQ(Player().LowGain, 1.0f);
}

TEST_F(MainWindowTest, ADragChangesTheParameterOnlyWhenTheThumbIsLetGo) {
  ShowActive();
  RunStartUp();
  QSlider* slider = window.slPH;
  auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, at, slider->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(slider, &event);
  };
  const QPoint start = Thumb(slider).center();
  send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
  Player().HighGain = 0.25f;  // anything the press itself may have stored
  for (int dy = 4; dy <= 24; dy += 4)
    send(QEvent::MouseMove, start + QPoint(0, dy), Qt::NoButton, Qt::LeftButton);
  ASSERT_GT(slider->sliderPosition(), 0);
  EXPECT_EQ(slider->value(), 0);
  EXPECT_EQ(Player().HighGain, 0.25f) << "no change while the thumb is held";

  send(QEvent::MouseButtonRelease, start + QPoint(0, 24), Qt::LeftButton, Qt::NoButton);
  const int v = slider->value();
  EXPECT_GT(v, 0);
  EXPECT_EQ(Player().HighGain, static_cast<float>((100 - v) / 100.0));
}

TEST_F(MainWindowTest, ApriLoadsTheChosenFileAndShowsItsHeader) {
  testing::TempDir dir;
  testing::WaveSpec spec;
  spec.sampleRate = 22050;
  spec.data = testing::Bytes16({1, -1, 300, -300});
  const std::string path = dir.Write("prova.wav", spec);
  int asked = 0;
  window.openDialog = [&] {
    ++asked;
    return QString::fromStdString(path);
  };
  window.cmdApri->click();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(window.Panel1->text(), "File caricato");
  EXPECT_EQ(window.Text[0]->text(), "RIFF");
  EXPECT_EQ(window.Text[2]->text(), "WAVE");
  EXPECT_EQ(window.Text[3]->text(), "fmt ");
  EXPECT_EQ(window.Text[7]->text(), "22050");
  EXPECT_EQ(window.Text[11]->text(), "data");
  EXPECT_EQ(window.Text[12]->text(), "8");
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
  EXPECT_EQ(boxes[0].first, window.Panel1->text());
  EXPECT_EQ(window.Text[7]->text(), "22050") << "the boxes keep the last file";
}

// --- The two modal dialogs as the user meets them

TEST_F(MainWindowTest, TheOpenDialogOffersWaveFilesFirstAndReportsCancelAsAFailure) {
  ShowActive();
  QStringList filters;
  QString selected;
  QTimer::singleShot(0, [&] {
    PumpUntil([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); });
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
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
  window.SetBoxText(1, "WAV\xE9");  // a tag byte that is no UTF-8
  EXPECT_EQ(window.Text[0]->text(), QString::fromUtf8("WAV\u00E9"));
  window.SetStatusText("Non \xC3\xA8 un file");  // UTF-8 for "è"
  EXPECT_EQ(window.Panel1->text(), QString::fromUtf8("Non \u00E8 un file"));
  window.SetBoxText(13, "44");
  EXPECT_EQ(window.Text[12]->text(), "44");
  EXPECT_THROW(window.SetBoxText(0, "x"), Failure);
  EXPECT_THROW(window.SetBoxText(14, "x"), Failure);
}

// --- Window messages

struct Delivered {
  std::thread::id thread;
  WindowMessage message;
};
std::vector<Delivered> delivered;

std::intptr_t RecordingProc(WindowHandle w, std::uint32_t msg, std::uintptr_t wParam,
                            std::intptr_t lParam) {
  delivered.push_back({std::this_thread::get_id(), {w, msg, wParam, lParam}});
  if (msg == 0x666) throw Failure(FailureKind::Overflow);  // must not reach Qt
  return 1;
}

TEST_F(MainWindowTest, MessagesPostedFromAnotherThreadRunThroughTheInstalledProcedure) {
  delivered.clear();
  const WindowHandle handle = window.Handle();
  ASSERT_NE(handle, 0u);
  WindowProc own = window.ReplaceWindowProc(handle, &RecordingProc);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own(handle, 0x400, 1, 2), 0) << "the window's own procedure does nothing";
  EXPECT_EQ(window.ReplaceWindowProc(handle + 1, own), nullptr) << "not this window";

  std::thread poster([&] {
    window.PostWindowMessage(handle, 0x666, 0, 0);
    window.PostWindowMessage(handle, MM_WOM_DONE, 9, -3);
  });
  poster.join();
  EXPECT_TRUE(delivered.empty()) << "nothing runs before the event loop delivers it";
  ASSERT_TRUE(PumpUntil([] { return delivered.size() == 2; }));
  EXPECT_EQ(delivered[1].thread, std::this_thread::get_id());
  EXPECT_EQ(delivered[1].message.window, handle);
  EXPECT_EQ(delivered[1].message.msg, MM_WOM_DONE);
  EXPECT_EQ(delivered[1].message.wParam, 9u);
  EXPECT_EQ(delivered[1].message.lParam, -3);
  EXPECT_EQ(window.ReplaceWindowProc(handle, own), &RecordingProc);
  EXPECT_EQ(window.Handle(), handle);
}

TEST_F(MainWindowTest, TheNotificationHookShowsTheDeviceStateInTheStatusBar) {
  RunStartUp();
  std::thread([&] { window.PostWindowMessage(window.Handle(), MM_WOM_OPEN, 0, 0); }).join();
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
  window.DrawLine(0, 32768, 512, 32768, 0x000000FFu);  // red, a quarter down
  window.DrawLine(256, 0, 256, 131072, 0x0000FF00u);   // green, down the middle
  QImage image = window.Picture1->grab().toImage();
  const QRect inner = window.Picture1->contentsRect();
  EXPECT_EQ(image.pixel(inner.left() + 5, inner.top() + 5), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(inner.left() + 5, inner.top() + inner.height() / 4), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(inner.left() + inner.width() / 2, inner.bottom() - 5), qRgb(0, 255, 0));
  EXPECT_GE(CountPixels(image, qRgb(255, 0, 0)), inner.width() - 2);

  // A smaller picture shows the same lines on the new size, and a clear removes them.
  window.SetPictureWidth(3000);
  image = window.Picture1->grab().toImage();
  const QRect smaller = window.Picture1->contentsRect();
  EXPECT_EQ(image.pixel(smaller.left() + smaller.width() / 2, smaller.bottom() - 5),
            qRgb(0, 255, 0));
  window.ClearPicture();
  EXPECT_TRUE(window.Picture1->Lines().empty());
  EXPECT_EQ(CountPixels(window.Picture1->grab().toImage(), qRgb(255, 0, 0)), 0);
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
  EXPECT_EQ(paints, 0);
  EXPECT_TRUE(PumpUntil([&] { return paints > 0; }));
  window.Picture1->removeEventFilter(&counter);
}

}  // namespace
}  // namespace corvane
