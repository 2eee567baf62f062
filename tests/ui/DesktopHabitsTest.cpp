// What desktop users expect of the window around the form: a file opened from the command
// line or by dropping it, the dialog's memory of the last folder, tooltips with the sliders'
// meaning, names and texts for screen readers, the keyboard, the usual shortcuts and Qt's own
// texts in Italian.

#include <gtest/gtest.h>
#include <QAccessible>
#include <QApplication>
#include <QFileDialog>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QUrl>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "QtSupport.h"
#include "player/Failure.h"
#include "player/LoadedFile.h"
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
    CurrentFile() = {};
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

// Where the first Apri opens when nothing is remembered: the music folder, else home.
QString FolderBeforeAnyFile() {
  const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
  return QFileInfo(music).isDir() ? music : QDir::homePath();
}

// With an empty configuration the first Apri opens in the user's music folder, as the XDG
// user folders name it, or in the home folder where there is none; never where the program
// was started.
TEST_F(DesktopHabitsTest, WithNothingRememberedTheDialogOpensInTheMusicFolderOrHome) {
  testing::TempDir home;
  const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
  qputenv("HOME", QByteArray::fromStdString(home.path().string()));
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((home.path() / "config").string()));
  QSettings(QStringLiteral("Corvane"), QStringLiteral("Corvane")).remove("dialog/lastFolder");
  const QString homePath = QString::fromStdString(home.path().string());

  EXPECT_EQ(window.DialogFolder(), homePath) << "no music folder: home";
  std::filesystem::create_directories(home.path() / "config");
  std::ofstream(home.path() / "config" / "user-dirs.dirs") << "XDG_MUSIC_DIR=\"$HOME/Musica\"\n";
  EXPECT_EQ(window.DialogFolder(), homePath) << "named but not there: home";
  std::filesystem::create_directories(home.path() / "Musica");
  EXPECT_EQ(window.DialogFolder(), homePath + "/Musica");

  qputenv("HOME", oldHome);
  if (oldConfig.isNull())
    qunsetenv("XDG_CONFIG_HOME");
  else
    qputenv("XDG_CONFIG_HOME", oldConfig);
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
  EXPECT_EQ(window.DialogFolder(), FolderBeforeAnyFile());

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

// What a screen reader reads through Qt's accessibility interfaces. That it is told of each
// change is seen through AT-SPI by tests/ui/atspi_test.py, run by hand: Qt sends no events
// where no platform bridge is active, as on the offscreen platform.
QString Read(QObject* object, QAccessible::Text text) {
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
  return face != nullptr ? face->text(text) : QStringLiteral("<no interface>");
}

TEST_F(DesktopHabitsTest, AScreenReaderReadsTheStatusTextInTheStatusBar) {
  QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(window.SB1);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->role(), QAccessible::StatusBar);
  for (const char* text : {"Riproduzione in corso...", "Riproduzione interrotta"}) {
    window.SetStatusText(text);
    EXPECT_EQ(Read(window.Panel1, QAccessible::Name), text);
    // Found where a reader looks for it: among the status bar's children.
    QStringList children;
    for (int i = 0; i < bar->childCount(); ++i) children << bar->child(i)->text(QAccessible::Name);
    EXPECT_TRUE(children.contains(text)) << children.join('|').toStdString();
  }
}

TEST_F(DesktopHabitsTest, SlidersDescribeTheirValuesAsTheTooltipsDoKeptCurrent) {
  RunStartUp();
  window.show();  // after the start-up, as the program does; no slider has moved
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  EXPECT_EQ(Read(window.slCF, QAccessible::Description), "Frequenza di taglio: 94 Hz");
  EXPECT_EQ(Read(window.slPL, QAccessible::Description), "Guadagno dei bassi: 100%");
  EXPECT_EQ(Read(window.slPH, QAccessible::Description), "Guadagno degli acuti: 100%");

  const struct {
    QSlider* slider;
    int value;
    const char* description;
  } cases[] = {
      {window.slCF, 100, "Frequenza di taglio: 9.060 Hz"},
      {window.slPL, 50, "Guadagno dei bassi: 50%"},
      {window.slPH, 37, "Guadagno degli acuti: 63%"},
  };
  for (const auto& c : cases) {
    c.slider->setValue(c.value);
    EXPECT_EQ(Read(c.slider, QAccessible::Description), c.description);
  }
  // A new file's rate changes the cutoff with no slider moving.
  window.slCF->setValue(50);
  window.OpenFile(WriteWave("8k.wav", 8000));
  EXPECT_EQ(Read(window.slCF, QAccessible::Description), "Frequenza di taglio: 97 Hz");
  // So does a change of the record the window does not see, by the time a reader lands on it.
  Player().HighGain = 0.25f;
  window.slPH->setFocus();
  EXPECT_EQ(Read(window.slPH, QAccessible::Description), "Guadagno degli acuti: 25%");
}

// The gains' position 0 is at the top, at full gain: a reader hears the gain in percent, and
// setting a percent moves the thumb to it.
TEST_F(DesktopHabitsTest, AScreenReaderHearsEachGainInPercent) {
  for (QSlider* slider : {window.slPL, window.slPH}) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(slider);
    ASSERT_NE(face, nullptr);
    ASSERT_NE(face->valueInterface(), nullptr);
    EXPECT_EQ(face->role(), QAccessible::Slider);
    EXPECT_EQ(face->text(QAccessible::Name), slider->accessibleName());
    for (const auto& [position, percent] : {std::pair{0, 100}, {37, 63}, {100, 0}}) {
      slider->setValue(position);
      EXPECT_EQ(face->valueInterface()->currentValue().toInt(), percent);
      EXPECT_EQ(face->text(QAccessible::Value), QString::number(percent) + "%");
    }
    EXPECT_EQ(face->valueInterface()->maximumValue().toInt(), 100);
    face->valueInterface()->setCurrentValue(25);
    EXPECT_EQ(slider->value(), 75);
  }
}

// The status bar's own text stays the player's; its tooltip and its description name the
// file that is loaded and its length.
TEST_F(DesktopHabitsTest, TheStatusBarTellsWhichFileIsLoadedAndHowLong) {
  EXPECT_EQ(window.SB1->toolTip(), "Nessun file caricato");
  testing::WaveSpec spec;
  spec.sampleRate = 8000;
  spec.data = std::vector<std::uint8_t>(4 * 12000, 0);  // 12000 frames: 1.5 s
  window.OpenFile(dir.Write("voce.wav", spec));
  EXPECT_EQ(window.Panel1->text(), "File caricato");
  EXPECT_EQ(window.SB1->toolTip(), "voce.wav, durata 0:01,5");
  EXPECT_EQ(Read(window.SB1, QAccessible::Description), "voce.wav, durata 0:01,5");
  // A refused load says so; Apri updates it as a file named at start does.
  window.openDialog = [this] {
    return QString::fromStdString((dir.path() / "manca.wav").string());
  };
  window.cmdApri->click();
  EXPECT_EQ(window.SB1->toolTip(), "manca.wav: caricamento non riuscito");
}

// Dragged, a slider shows beside its thumb what letting go will give, though nothing is
// applied yet; a key step shows the value it applied.
TEST_F(DesktopHabitsTest, ASliderShowsItsTooltipBesideTheThumbWhileDraggedAndAfterAKey) {
  window.show();
  RunStartUp();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.slPL->setSliderDown(true);
  window.slPL->setSliderPosition(40);  // the drag's way: sliderMoved, no valueChanged
  EXPECT_EQ(QToolTip::text(), "Guadagno dei bassi: 60%");
  EXPECT_EQ(Player().LowGain, 1.0f);
  EXPECT_TRUE(QToolTip::isVisible());
  // Beside the slider, not wherever the pointer happens to be.
  QWidget* tip = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (QByteArray(w->metaObject()->className()) == "QTipLabel" && w->isVisible()) tip = w;
  ASSERT_NE(tip, nullptr);
  const QRect near(window.slPL->mapToGlobal(QPoint(-40, -40)), window.slPL->size() + QSize(80, 80));
  EXPECT_TRUE(near.contains(tip->pos())) << tip->x() << "," << tip->y();
  window.slPL->setSliderDown(false);

  window.slCF->setFocus();
  QTest::keyClick(window.slCF, Qt::Key_Right);
  EXPECT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(QToolTip::text(), window.slCF->toolTip());
  EXPECT_EQ(QToolTip::text(), "Frequenza di taglio: 96 Hz");
  QToolTip::hideText();
}

// A failure's box for a file named at start opens over the window, once the window is on
// the screen, not at the screen's corner.
TEST_F(DesktopHabitsTest, TheErrorBoxForAFileNamedAtStartOpensOverTheWindow) {
  window.messageBox = nullptr;  // the real box
  window.move(400, 300);
  window.show();
  QPoint centre(-1, -1);
  QTimer watch;  // looks for the box from inside its own event loop
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    centre = box->frameGeometry().center();
    box->accept();
  });
  watch.start(10);
  window.OpenOnceShown((dir.path() / "manca.wav").string());
  ASSERT_TRUE(PumpUntil([&] { return centre != QPoint(-1, -1); }));
  EXPECT_TRUE(window.frameGeometry().contains(centre))
      << centre.x() << "," << centre.y() << " outside the window";
}

TEST_F(DesktopHabitsTest, HeaderBoxesSayTheyShowTheLoadedFilesHeaderAndKeepTheirTooltips) {
  const QString says = "Mostra un campo dell'intestazione del file caricato";
  for (QLineEdit* box : window.Text) EXPECT_EQ(Read(box, QAccessible::Description), says);
  EXPECT_EQ(Read(window.Text[5], QAccessible::Name), "AudioFormat");
  // A tooltip on a box is read after it, and goes with it.
  window.Text[5]->setToolTip("letto come PCM intero");
  EXPECT_EQ(Read(window.Text[5], QAccessible::Description), says + ". letto come PCM intero");
  window.Text[5]->setToolTip(QString());
  EXPECT_EQ(Read(window.Text[5], QAccessible::Description), says);
}

TEST_F(DesktopHabitsTest, ReturnAndKeypadEnterPressTheFocusedButtonAndNoButtonIsTheDefault) {
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  const struct {
    QPushButton* button;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  } cases[] = {
      {window.cmdApri, Qt::Key_Return, Qt::NoModifier},
      {window.cmdStop, Qt::Key_Return, Qt::NoModifier},
      {window.cmdPause, Qt::Key_Enter, Qt::KeypadModifier},
      {window.cmdPlay, Qt::Key_Enter, Qt::KeypadModifier},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button->text().toStdString());
    EXPECT_FALSE(c.button->isDefault());
    EXPECT_FALSE(c.button->autoDefault());
    QSignalSpy clicked(c.button, &QPushButton::clicked);
    c.button->setFocus();
    QTest::keyClick(c.button, c.key, c.modifiers);
    EXPECT_EQ(clicked.count(), 1);
    // Held down: one press, as with Space.
    QKeyEvent repeat(QEvent::KeyPress, c.key, c.modifiers, QString(), /*autorep=*/true);
    QCoreApplication::sendEvent(c.button, &repeat);
    EXPECT_EQ(clicked.count(), 1);
    // With Ctrl or Alt it is some other command's.
    QTest::keyClick(c.button, c.key, Qt::ControlModifier);
    EXPECT_EQ(clicked.count(), 1);
  }
  EXPECT_EQ(dialogs, 1) << "Apri ran once";

  // Return elsewhere presses no button.
  std::vector<std::unique_ptr<QSignalSpy>> spies;
  for (QPushButton* b : {window.cmdApri, window.cmdPlay, window.cmdPause, window.cmdStop})
    spies.push_back(std::make_unique<QSignalSpy>(b, &QPushButton::clicked));
  for (QWidget* w : {static_cast<QWidget*>(window.Text[0]), static_cast<QWidget*>(window.slCF),
                     static_cast<QWidget*>(window.Picture1)}) {
    w->setFocus();
    QTest::keyClick(w, Qt::Key_Return);
  }
  for (const auto& spy : spies) EXPECT_EQ(spy->count(), 0);
}

TEST_F(DesktopHabitsTest, AFocusedSliderShowsAFrameAsClearAsAFocusedButton) {
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  // The style shows a button's focus once the keyboard has moved it.
  window.cmdPlay->setFocus();
  QTest::keyClick(window.cmdPlay, Qt::Key_Tab);
  QTest::keyClick(window.cmdPause, Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), window.cmdStop);
  const QImage button = window.cmdStop->grab().toImage();
  // The colour of the focused button's outline, halfway down its left side.
  const QRgb outline = button.pixel(0, button.height() / 2);
  EXPECT_NE(outline, window.cmdPlay->grab().toImage().pixel(0, button.height() / 2));
  for (QSlider* slider : {window.slPL, window.slPH, window.slCF}) {
    SCOPED_TRACE(slider->accessibleName().toStdString());
    // The part the window shows: the gain sliders start above its top.
    const QRect visible = slider->visibleRegion().boundingRect();
    window.cmdStop->setFocus();
    const QImage without = slider->grab(visible).toImage();
    slider->setFocus();
    const QImage with = slider->grab(visible).toImage();
    const int w = with.width(), h = with.height();
    for (const QPoint p :
         {QPoint(0, h / 2), QPoint(w - 1, h / 2), QPoint(w / 2, 0), QPoint(w / 2, h - 1)}) {
      EXPECT_EQ(with.pixel(p), outline) << p.x() << "," << p.y();
      EXPECT_NE(without.pixel(p), outline) << p.x() << "," << p.y();
    }
  }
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
