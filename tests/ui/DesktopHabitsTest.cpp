// What desktop users expect of the window around the form: a file opened from the command
// line or by dropping it, the dialog's memory of the last folder, tooltips with the sliders'
// meaning, names for screen readers, the usual shortcuts and Qt's own texts in Italian.

#include <gtest/gtest.h>
#include <QApplication>
#include <QFileDialog>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QUrl>
#include <memory>
#include <string>
#include <vector>

#include "QtSupport.h"
#include "player/Failure.h"
#include "player/PlayerState.h"
#include "support/WaveFixture.h"
#include "ui/StartUp.h"
#include "ui/qt/Italian.h"
#include "ui/qt/MainWindow.h"
#include "ui/qt/ScopeCanvas.h"

namespace corvane {
namespace {

using testing::PumpUntil;

class DesktopHabitsTest : public ::testing::Test {
 protected:
  MainWindow window;
  testing::TempDir dir;
  int dialogs = 0;  // times the Apri dialog was asked

  void SetUp() override {
    Player() = {};
    SetToolkit(&window);
    window.openDialog = [this] {
      ++dialogs;
      return QString();
    };
    window.messageBox = [this](const QString& text, const QString&) { boxes.push_back(text); };
  }
  void TearDown() override { SetToolkit(nullptr); }

  std::vector<QString> boxes;

  std::string WriteWave(const std::string& name, std::int32_t sampleRate) {
    testing::WaveSpec spec;
    spec.sampleRate = sampleRate;
    spec.data = testing::Bytes16({1, -1, 300, -300});
    return dir.Write(name, spec);
  }
};

TEST_F(DesktopHabitsTest, AFileNamedAtStartLoadsAsIfChosenInTheDialog) {
  window.OpenFile(WriteWave("prova.wav", 22050));
  EXPECT_EQ(dialogs, 0) << "the dialog stays closed";
  EXPECT_EQ(window.Panel1->text(), "File caricato");
  EXPECT_EQ(window.Text[7]->text(), "22050");
  EXPECT_EQ(Player().FrameCount, 2);

  // A file that cannot be read is reported as Apri reports it, and the next Apri asks again.
  window.OpenFile((dir.path() / "manca.wav").string());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], window.Panel1->text());
  EXPECT_TRUE(boxes[0].startsWith("Impossibile")) << boxes[0].toStdString();
  window.cmdApri->click();
  EXPECT_EQ(dialogs, 1);
}

TEST_F(DesktopHabitsTest, OneDroppedLocalFileOpensAndAnythingElseIsRefused) {
  const std::string wave = WriteWave("trascinato.wav", 8000);
  auto mime = [](const QList<QUrl>& urls) {
    auto data = std::make_unique<QMimeData>();
    data->setUrls(urls);
    return data;
  };
  auto accepted = [&](const QMimeData& data) {
    QDragEnterEvent enter(QPoint(400, 200), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    enter.setAccepted(false);
    QCoreApplication::sendEvent(&window, &enter);
    if (enter.isAccepted()) {
      EXPECT_EQ(enter.dropAction(), Qt::CopyAction) << "never a move";
    }
    return enter.isAccepted();
  };
  const QUrl file = QUrl::fromLocalFile(QString::fromStdString(wave));
  EXPECT_TRUE(accepted(*mime({file})));
  EXPECT_FALSE(accepted(*mime({file, file})));
  EXPECT_FALSE(accepted(*mime({QUrl(QStringLiteral("https://example.org/a.wav"))})));
  EXPECT_FALSE(accepted(*mime({QUrl::fromLocalFile(QString::fromStdString(dir.path()))})));
  QMimeData text;
  text.setText(QString::fromStdString(wave));
  EXPECT_FALSE(accepted(text));
  for (QLineEdit* box : window.Text) EXPECT_FALSE(box->acceptDrops()) << "not typed into a box";

  const auto data = mime({file});
  QDropEvent drop(QPointF(400, 200), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                  Qt::NoModifier);
  QCoreApplication::sendEvent(&window, &drop);
  EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
  EXPECT_TRUE(PumpUntil([&] { return window.Text[7]->text() == "8000"; }));
  EXPECT_EQ(window.Panel1->text(), "File caricato");
  EXPECT_EQ(dialogs, 0);
}

TEST_F(DesktopHabitsTest, TheDialogOpensInTheFolderOfTheLastFileInThisSessionAndTheNext) {
  const std::string first = WriteWave("uno.wav", 44100);
  window.OpenFile(first);
  const QString folder = QString::fromStdString(dir.path().string());
  EXPECT_EQ(window.DialogFolder(), folder);

  MainWindow nextSession;  // reads what the first window left in the settings
  EXPECT_EQ(nextSession.DialogFolder(), folder);
  QString opensIn;
  QTimer::singleShot(0, [&] {
    PumpUntil([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); });
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    opensIn = dialog->directory().absolutePath();
    dialog->reject();
  });
  nextSession.show();
  EXPECT_THROW(nextSession.ShowOpenDialog(), Failure);
  EXPECT_EQ(opensIn, folder);

  // A folder that has gone since is no place to open in.
  testing::TempDir other;
  window.OpenFile((other.path() / "nessuno.wav").string());
  const QString gone = QString::fromStdString(other.path().string());
  EXPECT_EQ(window.DialogFolder(), gone);
  std::filesystem::remove_all(other.path());
  EXPECT_TRUE(window.DialogFolder().isEmpty());

  // A file chosen in the dialog moves it as well.
  window.openDialog = [this] { return QString::fromStdString(WriteWave("due.wav", 8000)); };
  window.cmdApri->click();
  EXPECT_EQ(window.Text[7]->text(), "8000");
  EXPECT_EQ(window.DialogFolder(), folder);
}

TEST_F(DesktopHabitsTest, SliderTooltipsTellTheCutoffAndTheGainsAndFollowEveryChange) {
  window.show();
  RunStartUp();
  // Before any change the tip is brought up to date as it shows.
  QHelpEvent ask(QEvent::ToolTip, QPoint(5, 5), window.slCF->mapToGlobal(QPoint(5, 5)));
  QCoreApplication::sendEvent(window.slCF, &ask);
  EXPECT_EQ(window.slCF->toolTip(), "Frequenza di taglio: 94 Hz");

  const struct {
    QSlider* slider;
    int value;
    const char* tip;
  } cases[] = {
      {window.slCF, 0, "Frequenza di taglio: 47 Hz"},
      {window.slCF, 100, "Frequenza di taglio: 9.060 Hz"},
      {window.slCF, 50, "Frequenza di taglio: 94 Hz"},
      {window.slPL, 100, "Guadagno dei bassi: 0%"},
      {window.slPL, 50, "Guadagno dei bassi: 50%"},
      {window.slPL, 0, "Guadagno dei bassi: 100%"},
      {window.slPH, 100, "Guadagno degli acuti: 0%"},
      {window.slPH, 37, "Guadagno degli acuti: 63%"},
  };
  for (const auto& c : cases) {
    c.slider->setValue(c.value);
    EXPECT_EQ(c.slider->toolTip(), c.tip);
  }
  // A keyboard step moves it too.
  window.slPH->setFocus();
  QTest::keyClick(window.slPH, Qt::Key_Down);
  EXPECT_EQ(window.slPH->toolTip(), "Guadagno degli acuti: 62%");

  // The cutoff is at the loaded file's rate, and where there is none the tip says why.
  window.OpenFile(WriteWave("8k.wav", 8000));
  EXPECT_EQ(window.slCF->toolTip(), "Frequenza di taglio: 97 Hz");
  window.slCF->setValue(98);
  EXPECT_EQ(window.slCF->toolTip(), "Frequenza di taglio: oltre 4.000 Hz");
  window.slCF->setValue(100);
  EXPECT_EQ(window.slCF->toolTip(),
            "Frequenza di taglio: nessuna, il filtro è instabile a 8.000 Hz");
}

TEST_F(DesktopHabitsTest, EveryControlHasAnItalianNameForScreenReaders) {
  std::vector<QWidget*> controls{window.cmdApri, window.cmdPlay,  window.cmdPause,
                                 window.cmdStop, window.slCF,     window.slPL,
                                 window.slPH,    window.Picture1, window.SB1};
  for (QLineEdit* box : window.Text) controls.push_back(box);
  for (QWidget* control : controls)
    EXPECT_FALSE(control->accessibleName().isEmpty()) << control->metaObject()->className();
  EXPECT_EQ(window.slPL->accessibleName(), "Guadagno dei bassi");
  EXPECT_EQ(window.slPH->accessibleName(), "Guadagno degli acuti");
  EXPECT_EQ(window.slCF->accessibleName(), "Frequenza di taglio");
  EXPECT_EQ(window.Text[7]->accessibleName(), "SampleRate");
  EXPECT_EQ(window.Label[7]->buddy(), window.Text[7]);
  EXPECT_EQ(window.cmdApri->text(), "Apri") << "no caption gets an access key";
}

TEST_F(DesktopHabitsTest, CtrlORunsApriAndCtrlQClosesTheWindow) {
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(dialogs, 1);
  QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
  EXPECT_FALSE(window.isVisible());
}

TEST(Italian, QtsOwnTextsSpeakItalian) {
  ASSERT_TRUE(SpeakItalian()) << "Qt's Italian translation (qt6-translations-l10n) is missing";
  QLineEdit box;
  std::unique_ptr<QMenu> menu(box.createStandardContextMenu());
  QStringList texts;
  for (const QAction* action : menu->actions()) texts << action->text();
  EXPECT_TRUE(texts.join('|').contains("&Copia")) << texts.join('|').toStdString();
  EXPECT_EQ(QFileDialog::tr("Look in:"), "Cerca in:");
}

}  // namespace
}  // namespace corvane
