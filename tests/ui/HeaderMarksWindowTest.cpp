// The marks on the Qt window's header boxes: an odd field's box turns amber with a tooltip
// that says what the player does with it and how to convert the file; the next load, of a
// canonical file, gives every box its style's look back.

#include <gtest/gtest.h>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>

#include "QtSupport.h"
#include "player/PlayerState.h"
#include "support/WaveFixture.h"
#include "ui/qt/MainWindow.h"
#include "wave/HeaderMarks.h"

namespace corvane {
namespace {

TEST(HeaderMarksWindow, OddFieldsAreAmberWithTheirNoteAndTheNextLoadClearsThem) {
  Player() = {};
  MainWindow window;
  SetToolkit(&window);
  const QColor plain = window.Text[0]->palette().color(QPalette::Base);
  ASSERT_NE(plain, QColor::fromRgb(MainWindow::kMarkedBoxColour));

  testing::TempDir dir;
  testing::WaveSpec odd;
  odd.audioFormat = 3;  // float data, which the player reads as integers
  odd.dataTag = "LIST";
  odd.bitsPerSample = 32;
  odd.data = testing::Bytes32({1, 2, 3, 4});
  window.OpenFile(dir.Write("rumore.wav", odd));
  ASSERT_EQ(window.Panel1->text(), "File caricato");

  for (int box = 1; box <= kWaveHeaderFieldCount; ++box) {
    SCOPED_TRACE(box);
    const QLineEdit* text = window.Text[static_cast<std::size_t>(box - 1)];
    const bool marked = box == 6 || box == 12;  // AudioFormat, Subchunk2ID
    EXPECT_EQ(text->palette().color(QPalette::Base),
              marked ? QColor::fromRgb(MainWindow::kMarkedBoxColour) : plain);
    EXPECT_EQ(text->toolTip().isEmpty(), !marked);
  }
  const QString tip = window.Text[5]->toolTip();
  EXPECT_TRUE(
      tip.startsWith("AudioFormat 3 (virgola mobile) invece di 1 (PCM intero): letto "
                     "come PCM intero: si sentirà rumore."))
      << tip.toStdString();
  EXPECT_TRUE(tip.endsWith(QString::fromUtf8(kConversionCommand.data(),
                                             static_cast<qsizetype>(kConversionCommand.size()))));

  testing::WaveSpec canonical;
  canonical.data = testing::Bytes16({1, 2});
  window.OpenFile(dir.Write("buono.wav", canonical));
  ASSERT_EQ(window.Panel1->text(), "File caricato");
  for (const QLineEdit* text : window.Text) {
    EXPECT_EQ(text->palette().color(QPalette::Base), plain);
    EXPECT_TRUE(text->toolTip().isEmpty());
  }
  SetToolkit(nullptr);
}

}  // namespace
}  // namespace corvane
