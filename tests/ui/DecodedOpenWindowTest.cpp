// The decoded open in the Qt window: Ctrl+Maiusc+O with its dialog, "Riapri convertito" in the
// context menus of the header boxes (beside their edit menu) and of the scope, the hint on a
// marked box, and Stop, Escape and closing the window cancelling a decoding that runs.

#include <gtest/gtest.h>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <memory>

#include "QtSupport.h"
#include "player/PlayerState.h"
#include "support/FakeSoundDecoder.h"
#include "support/WaveFixture.h"
#include "ui/qt/MainWindow.h"
#include "ui/qt/ScopeCanvas.h"
#include "wave/DecodedOpen.h"
#include "wave/WaveLoader.h"
#include "wave/sndfile/SndfileDecoder.h"

namespace corvane {
namespace {

using testing::PumpUntil;

/// A canonical-header file of 24-bit stereo PCM: Apri plays it as silence, the decoded open
/// as it is.
testing::WaveSpec TwentyFourBits() {
  testing::WaveSpec spec;
  spec.bitsPerSample = 24;
  for (int sample : {0x000100, 0x000200, -0x000300, 0x7FFFFF})
    for (int byte = 0; byte < 3; ++byte) spec.data.push_back(std::uint8_t(sample >> (8 * byte)));
  return spec;
}

class DecodedOpenWindowTest : public ::testing::Test {
 protected:
  MainWindow window;
  testing::TempDir dir;
  SndfileDecoder decoder;
  QString chosen;  // what the dialog answers

  void SetUp() override {
    Player() = {};
    SetToolkit(&window);
    SetSoundDecoder(&decoder);
    window.openDialog = [this] { return chosen; };
    window.messageBox = [](const QString&, const QString&) {};
  }
  void TearDown() override {
    SetSoundDecoder(nullptr);
    SetToolkit(nullptr);
  }

  static QStringList Texts(const QMenu& menu) {
    QStringList texts;
    for (const QAction* action : menu.actions())
      if (!action->isSeparator()) texts << action->text();
    return texts;
  }
  static QAction* Reopen(const QMenu& menu) { return menu.actions().back(); }
};

TEST_F(DecodedOpenWindowTest, CtrlShiftOOpensTheChosenFileDecoded) {
  chosen = QString::fromStdString(dir.Write("ventiquattro.wav", TwentyFourBits()));
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(window.Panel1->text(),
            QString::fromUtf8("File caricato (convertito: 24 bit, 2 canali → 16 bit, 2 canali)"));
  EXPECT_EQ(window.Text[10]->text(), "16");  // BitsPerSample of the image
  // The status bar names the file chosen, not the image it was loaded through.
  EXPECT_TRUE(window.SB1->toolTip().startsWith("ventiquattro.wav, durata"))
      << window.SB1->toolTip().toStdString();
  ASSERT_EQ(Player().FrameCount, 2);
  EXPECT_EQ(Player().LeftSamples[0], 1);  // 0x000100 / 256
  EXPECT_EQ(Player().RightSamples[0], 2);
  EXPECT_EQ(Player().LeftSamples[1], -3);
  EXPECT_EQ(Player().RightSamples[1], 32767);
}

TEST_F(DecodedOpenWindowTest, BoxesKeepTheirEditMenuAndBothOfferRiapriConvertito) {
  // Apri of the file: silence, marked boxes whose tooltips say how to hear it.
  const std::string path = dir.Write("ventiquattro.wav", TwentyFourBits());
  window.OpenFile(path);
  ASSERT_EQ(window.Panel1->text(), "File caricato");
  const QString tip = window.Text[10]->toolTip();
  EXPECT_TRUE(tip.contains("Ctrl+Maiusc+O")) << tip.toStdString();
  EXPECT_FALSE(tip.contains("sox")) << tip.toStdString();

  const std::unique_ptr<QMenu> box(window.ContextMenu(window.Text[3]));
  QStringList texts = Texts(*box);
  ASSERT_EQ(texts.back(), "Riapri convertito");
  texts.pop_back();
  const std::unique_ptr<QMenu> edit(window.Text[3]->createStandardContextMenu());
  EXPECT_EQ(texts, Texts(*edit));
  const std::unique_ptr<QMenu> scope(window.ContextMenu(window.Picture1));
  EXPECT_EQ(Texts(*scope), QStringList{"Riapri convertito"});
  ASSERT_TRUE(Reopen(*scope)->isEnabled());
  Reopen(*scope)->trigger();
  EXPECT_TRUE(PumpUntil([&] { return window.Panel1->text().startsWith("File caricato ("); }));
  EXPECT_EQ(Player().Header.BitsPerSample, 16);
  EXPECT_EQ(LastOpenedPath(), path);
}

TEST_F(DecodedOpenWindowTest, StopEscapeAndClosingCancelADecodingAndLeaveThePlayer) {
  testing::FakeSoundDecoder slow;
  slow.info.frames = 1 << 24;  // hundreds of reads
  SetSoundDecoder(&slow);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  const struct {
    const char* name;
    std::function<void()> press;
  } cases[] = {
      {"Stop", [this] { window.cmdStop->click(); }},
      {"Escape", [this] { QTest::keyClick(&window, Qt::Key_Escape); }},
      {"closing the window", [this] { window.close(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Player() = {};
    slow.reads = 0;
    bool pressed = false;
    slow.onRead = [&](std::int64_t done) {  // once the decoding is under way
      if (done > 0 && !pressed) c.press();
      pressed = pressed || done > 0;
    };
    OpenDecodedPath(dir.Write("lungo.aiff", std::vector<std::uint8_t>{1}));
    EXPECT_LT(slow.reads, 16);  // ended at the next pump, long before the whole file
    EXPECT_EQ(window.Panel1->text(),
              QString::fromUtf8("Conversione annullata: il lettore è com'era"));
    EXPECT_EQ(Player().FrameCount, 0);
    EXPECT_FALSE(DecodedOpenRunning());
  }
}

}  // namespace
}  // namespace corvane
