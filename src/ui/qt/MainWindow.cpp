#include "ui/qt/MainWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QSlider>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStringDecoder>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QToolTip>
#include <QUrl>
#include <QWindow>
#include <cmath>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

#include "audio/Playback.h"
#include "dsp/FilterControls.h"
#include "player/Failure.h"
#include "scope/Scope.h"
#include "ui/FileSummary.h"
#include "ui/Layout.h"
#include "ui/SliderToolTips.h"
#include "ui/StopOrCancel.h"
#include "ui/VisibleText.h"
#include "ui/qt/Accessibility.h"
#include "ui/qt/ScopeCanvas.h"
#include "wave/DecodedOpen.h"
#include "wave/WaveHeaderFields.h"
#include "wave/WaveLoader.h"

namespace corvane {

namespace {

constexpr int kStatusBarHeight = 375 / kTwipsPerPixel;

QRect Twips(int left, int top, int width, int height) {
  return QRect(left / kTwipsPerPixel, top / kTwipsPerPixel, width / kTwipsPerPixel,
               height / kTwipsPerPixel);
}

/// Texts come as bytes: the player's own are UTF-8, but a header tag is four bytes of whatever
/// the file holds, shown byte for byte as Latin-1 when it is no UTF-8.
QString FromBytes(const std::string& text) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString decoded = utf8.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
  if (!utf8.hasError()) return decoded;
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

const char* const kLastFolderKey = "dialog/lastFolder";

QSettings Settings() { return QSettings(QStringLiteral("Corvane"), QStringLiteral("Corvane")); }

/// The one local file a drag carries, or an empty text when it carries anything else.
QString DraggedFile(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return {};
  const QList<QUrl> urls = data->urls();
  if (urls.size() != 1 || !urls.front().isLocalFile()) return {};
  const QString path = urls.front().toLocalFile();
  return QFileInfo(path).isFile() ? path : QString();
}

QSlider* MakeSlider(QWidget* parent, SliderId id, Qt::Orientation orientation, int tickInterval) {
  auto* slider = new FocusedSlider(orientation, parent);
  // A screen reader hears a gain as the gain in percent, not the position, whose 0 is at the
  // top, at full gain. Before anything asks for the slider's accessible interface.
  if (id != SliderId::slCF) SayGainInPercent(slider, id);
  slider->setRange(0, 100);
  slider->setValue(StartingPosition(id));
  slider->setSingleStep(1);
  slider->setPageStep(5);
  slider->setTickInterval(tickInterval);
  slider->setTickPosition(QSlider::TicksBelow);  // right of the track when vertical
  // A drag reports its position when the thumb is let go, not at every step on the way.
  slider->setTracking(false);
  if (orientation == Qt::Vertical) {
    // 0 at the top, and the arrow keys and wheel move the thumb the way they point.
    slider->setInvertedAppearance(true);
    slider->setInvertedControls(true);
  }
  return slider;
}

}  // namespace

MainWindow::MainWindow() : messages_(*this, reinterpret_cast<WindowHandle>(this)) {
  setWindowTitle(QStringLiteral("Corvane"));
  CreateControls();
  ConnectNotifications();
  SetTabOrder();
  NameControls();
  AddShortcuts();
  setAcceptDrops(true);
  resize(10560 / kTwipsPerPixel, 5865 / kTwipsPerPixel);
  DockStatusBar();
  cmdApri->setFocus();
}

MainWindow::~MainWindow() = default;

void MainWindow::CreateControls() {
  auto button = [this](const char* caption, int left) {
    auto* b = new QPushButton(QString::fromLatin1(caption), this);
    b->setGeometry(Twips(left, 120, 1215, 495));
    b->setAutoDefault(false);
    b->setDefault(false);
    PressOnReturn(b);
    return b;
  };
  cmdApri = button("Apri", 120);
  slPL = MakeSlider(this, SliderId::slPL, Qt::Vertical, 20);
  slPL->setGeometry(Twips(1680, -120, 615, 975));
  slPH = MakeSlider(this, SliderId::slPH, Qt::Vertical, 20);
  slPH->setGeometry(Twips(2400, -120, 615, 975));
  slCF = MakeSlider(this, SliderId::slCF, Qt::Horizontal, 10);
  slCF->setGeometry(Twips(3120, 120, 1455, 495));
  cmdPlay = button("Play", 4800);
  cmdPause = button("Pausa", 6240);
  cmdStop = button("Stop", 7680);

  for (int n = 0; n < kWaveHeaderFieldCount; ++n) {
    const int top = 840 + 360 * n;
    const std::string_view caption = kWaveHeaderCaptions[static_cast<std::size_t>(n)];
    Label[n] = new QLabel(QString::fromLatin1(caption.data(), std::ssize(caption)), this);
    Label[n]->move(120 / kTwipsPerPixel, top / kTwipsPerPixel);
    Label[n]->adjustSize();
    Text[n] = new QLineEdit(this);
    Text[n]->setGeometry(Twips(1680, top, 1815, 285));
    Text[n]->setAcceptDrops(false);  // a dropped file opens; it is not typed into a box
  }

  Picture1 = new ScopeCanvas(this);
  Picture1->setGeometry(Twips(3600, 840, 6855, 4575));
  Picture1->setFocusPolicy(Qt::StrongFocus);

  SB1 = new QStatusBar(this);
  SB1->setSizeGripEnabled(false);
  SB1->setFocusPolicy(Qt::NoFocus);
  // A permanent widget, not a temporary message: tool tips and status tips cannot erase it.
  Panel1 = new QLabel(SB1);
  Panel1->setMinimumWidth(1);  // a long text is cut off rather than widening the bar
  Panel1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  SB1->addPermanentWidget(Panel1, 1);
}

void MainWindow::ConnectNotifications() {
  // The commands end their own failures; the routines below them do not, and what they throw
  // must not cross into Qt: the form ignores it.
  connect(cmdApri, &QPushButton::clicked, this, [this] {
    OpenCommand();
    UpdateToolTips();  // a new file may have a new sample rate
    UpdateFileSummary();
  });
  connect(cmdPlay, &QPushButton::clicked, this, [] { PlayCommand(); });
  connect(cmdPause, &QPushButton::clicked, this, [] { PauseCommand(); });
  connect(cmdStop, &QPushButton::clicked, this, [] { StopOrCancelCommand(); });
  // Change: the value moved (a key, a page click, a wheel step, a drag let go). Click: a mouse
  // click on the slider, also one that leaves the thumb where it is (see eventFilter).
  connect(slCF, &QSlider::valueChanged, this, [] { Swallowed(ApplyCutoff); });
  connect(slPL, &QSlider::valueChanged, this, [] { Swallowed(ApplyLowGain); });
  connect(slPH, &QSlider::valueChanged, this, [] { Swallowed(ApplyHighGain); });
  // After the mappings, so that the tooltips show the values just applied; a tip on the
  // screen follows keyboard and wheel steps too.
  for (const auto& [slider, id] : {std::pair{slCF, SliderId::slCF}, std::pair{slPL, SliderId::slPL},
                                   std::pair{slPH, SliderId::slPH}}) {
    connect(slider, &QSlider::valueChanged, this, [this, slider = slider] {
      UpdateToolTips();
      // A key, the wheel or a drag let go: the new value beside the thumb.
      if (slider->hasFocus() || slider->underMouse()) ShowBesideThumb(slider, slider->toolTip());
    });
    // On a drag's way nothing is applied yet: the tip says what letting go will give.
    connect(slider, &QSlider::sliderMoved, this, [this, slider = slider, id = id](int position) {
      ShowBesideThumb(slider, QString::fromStdString(SliderToolTipAt(id, position)));
    });
  }
  for (QSlider* slider : {slCF, slPL, slPH}) slider->installEventFilter(this);
  connect(Picture1, &ScopeCanvas::Resized, this, [] { Swallowed(RescaleScope); });
  // The boxes and the scope offer the decoded open of the file last opened.
  std::vector<QWidget*> withMenu(Text.begin(), Text.end());
  withMenu.push_back(Picture1);
  for (QWidget* target : withMenu) {
    target->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(target, &QWidget::customContextMenuRequested, this, [this, target](QPoint at) {
      QMenu* menu = ContextMenu(target);
      menu->setAttribute(Qt::WA_DeleteOnClose);
      menu->popup(target->mapToGlobal(at));
    });
  }
}

QMenu* MainWindow::ContextMenu(QWidget* target) {
  auto* box = qobject_cast<QLineEdit*>(target);
  QMenu* menu = box != nullptr ? box->createStandardContextMenu() : new QMenu(target);
  if (box != nullptr) menu->addSeparator();
  QAction* reopen = menu->addAction(QStringLiteral("Riapri convertito"));
  reopen->setEnabled(!LastOpenedPath().empty());
  // Once the menu has closed, so that the decoding's pumps do not run inside its loop.
  connect(reopen, &QAction::triggered, this, [this] {
    QTimer::singleShot(0, this, [this] {
      ReopenDecodedCommand();
      UpdateToolTips();
      UpdateFileSummary();
    });
  });
  return menu;
}

void MainWindow::SetTabOrder() {
  std::vector<QWidget*> order{cmdApri};
  for (QLineEdit* box : Text) order.push_back(box);
  for (QWidget* w :
       std::initializer_list<QWidget*>{cmdPlay, cmdPause, cmdStop, Picture1, slPL, slPH, slCF})
    order.push_back(w);
  for (std::size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

void MainWindow::NameControls() {
  for (QPushButton* button : {cmdApri, cmdPlay, cmdPause, cmdStop})
    button->setAccessibleName(button->text());
  for (std::size_t n = 0; n < Text.size(); ++n) {
    Text[n]->setAccessibleName(Label[n]->text());
    Label[n]->setBuddy(Text[n]);
    DescribeHeaderBox(Text[n]);
  }
  // Their descriptions say what their tooltips say (see UpdateToolTips): the positions 0 to
  // 100 alone, 0 at full gain, tell a listener nothing.
  slPL->setAccessibleName(QStringLiteral("Guadagno dei bassi"));
  slPH->setAccessibleName(QStringLiteral("Guadagno degli acuti"));
  slCF->setAccessibleName(QStringLiteral("Frequenza di taglio"));
  Picture1->setAccessibleName(QStringLiteral("Oscilloscopio"));
  SB1->setAccessibleName(QStringLiteral("Barra di stato"));
  UpdateFileSummary();
  // No name of its own: a label's name is its text, and a screen reader hears it change.
  Panel1->setAccessibleDescription(QStringLiteral("Stato"));
}

void MainWindow::AddShortcuts() {
  auto* open = new QShortcut(QKeySequence(QStringLiteral("Ctrl+O")), this);
  connect(open, &QShortcut::activated, cmdApri, &QPushButton::click);
  auto* decoded = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+O")), this);
  connect(decoded, &QShortcut::activated, this, [this] {
    OpenDecodedCommand();
    UpdateToolTips();
    UpdateFileSummary();
  });
  auto* cancel = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(cancel, &QShortcut::activated, this, [] { CancelDecodedOpen(); });
  auto* quit = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Q")), this);
  connect(quit, &QShortcut::activated, this, &QWidget::close);
}

void MainWindow::UpdateToolTips() {
  for (const auto& [slider, id] : {std::pair{slCF, SliderId::slCF}, std::pair{slPL, SliderId::slPL},
                                   std::pair{slPH, SliderId::slPH}}) {
    const QString tip = QString::fromStdString(SliderToolTip(id));
    slider->setToolTip(tip);
    Describe(slider, tip);  // for screen readers, which hear a changed description at once
  }
}

void MainWindow::UpdateFileSummary() {
  // Beside the status text, which stays the player's own: which file, how long.
  const QString summary = QString::fromStdString(LoadedFileSummary());
  SB1->setToolTip(summary);
  Describe(SB1, summary);
}

void MainWindow::ShowBesideThumb(QSlider* slider, const QString& tip) {
  QStyleOptionSlider option;
  option.initFrom(slider);
  option.orientation = slider->orientation();
  option.minimum = slider->minimum();
  option.maximum = slider->maximum();
  option.sliderPosition = slider->sliderPosition();
  option.sliderValue = slider->value();
  option.upsideDown = slider->orientation() == Qt::Horizontal
                          ? slider->invertedAppearance() != (option.direction == Qt::RightToLeft)
                          : !slider->invertedAppearance();
  option.tickPosition = slider->tickPosition();
  option.tickInterval = slider->tickInterval();
  option.subControls = QStyle::SC_SliderHandle;
  const QRect thumb =
      slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
  // Right of a vertical thumb, below a horizontal one: where the pointer does not cover it.
  const QPoint at = slider->orientation() == Qt::Vertical ? thumb.topRight() + QPoint(4, 0)
                                                          : thumb.bottomLeft() + QPoint(0, 4);
  QToolTip::showText(slider->mapToGlobal(at), tip, slider, QRect(), 2000);
}

void MainWindow::OpenFile(const std::string& path) {
  RememberFolder(path);  // the dialog opens where the last file came from, however it came
  OpenPath(path);
  UpdateToolTips();
  UpdateFileSummary();
}

void MainWindow::OpenOnceShown(const std::string& path, bool decoded) {
  // Until the window is on the screen its place is not known, and a failure's box would open
  // away from it, at the screen's corner.
  QWindow* shown = windowHandle();
  if (shown == nullptr || shown->isExposed()) {
    QTimer::singleShot(0, this, [this, path, decoded] { OpenNamedFile(path, decoded); });
    return;
  }
  pendingFile_ = path;
  pendingDecoded_ = decoded;
  shown->installEventFilter(this);
}

void MainWindow::OpenNamedFile(const std::string& path, bool decoded) {
  if (decoded) {
    OpenDecodedFile(path);
  } else {
    OpenFile(path);
  }
}

void MainWindow::OpenDecodedFile(const std::string& path) {
  RememberFolder(path);
  OpenDecodedPath(path);
  UpdateToolTips();
  UpdateFileSummary();
}

QString MainWindow::DialogFolder() const {
  const QString folder = Settings().value(QLatin1String(kLastFolderKey)).toString();
  if (!folder.isEmpty() && QFileInfo(folder).isDir()) return folder;
  // Before any file, the user's music (the XDG music folder), not wherever the program was
  // started from.
  const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
  return !music.isEmpty() && QFileInfo(music).isDir() ? music : QDir::homePath();
}

void MainWindow::RememberFolder(const std::string& path) {
  const QFileInfo file(QFile::decodeName(QByteArray::fromStdString(path)));
  Settings().setValue(QLatin1String(kLastFolderKey), file.absolutePath());
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
  if (DraggedFile(event->mimeData()).isEmpty()) {
    event->ignore();
    return;
  }
  // A copy, whatever the source proposes: a move would let it delete the file.
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

void MainWindow::dropEvent(QDropEvent* event) {
  const QString path = DraggedFile(event->mimeData());
  if (path.isEmpty()) {
    event->ignore();
    return;
  }
  event->setDropAction(Qt::CopyAction);
  event->accept();
  // Loaded once the drop is over, so that the source is not kept waiting for a long load.
  QTimer::singleShot(0, this,
                     [this, file = QFile::encodeName(path).toStdString()] { OpenFile(file); });
}

void MainWindow::DockStatusBar() {
  SB1->setGeometry(0, height() - kStatusBarHeight, width(), kStatusBarHeight);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == windowHandle()) {
    if (event->type() == QEvent::Expose && windowHandle()->isExposed() && !pendingFile_.empty()) {
      watched->removeEventFilter(this);
      QTimer::singleShot(0, this,
                         [this, path = std::exchange(pendingFile_, {}), decoded = pendingDecoded_] {
                           OpenNamedFile(path, decoded);
                         });
    }
    return false;
  }
  // Brought up to date as a tip is about to show, or a screen reader is about to read the
  // slider: the start-up and a load set the values without moving a slider.
  if (event->type() == QEvent::ToolTip || event->type() == QEvent::FocusIn) UpdateToolTips();
  if (event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    // The release is seen before the slider handles it: the mapping runs on the value it has,
    // and again through valueChanged if the release moves it.
    if (watched == slCF) Swallowed(ApplyCutoff);
    if (watched == slPL) Swallowed(ApplyLowGain);
    if (watched == slPH) Swallowed(ApplyHighGain);
  }
  return QWidget::eventFilter(watched, event);
}

bool MainWindow::event(QEvent* event) {
  // The port first: an event posted from the audio thread is read only once it has taken it over.
  if (messages_.Deliver(event)) return true;
  if (event->type() == QEvent::Show) UpdateToolTips();  // the start-up ran before
  return QWidget::event(event);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  DockStatusBar();
  Swallowed(ApplyLayout);
}

void MainWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Minimizing or restoring is a Resize of the form even when the size stays the same.
  if (event->type() != QEvent::WindowStateChange) return;
  Swallowed(ApplyLayout);
  Picture1->WindowStateChanged();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  CancelDecodedOpen();  // a decoding under way would go on for a window that is gone
  QWidget::closeEvent(event);
}

// --- Toolkit

void MainWindow::SetStatusText(const std::string& text) { Panel1->setText(FromBytes(text)); }

void MainWindow::SetBoxText(int box, const std::string& text) {
  if (box < 1 || box > kWaveHeaderFieldCount) throw Failure(FailureKind::IndexOutOfRange);
  Text[static_cast<std::size_t>(box - 1)]->setText(QString::fromStdString(VisibleText(text)));
}

void MainWindow::MarkBox(int box, const std::string& note) {
  if (box < 1 || box > kWaveHeaderFieldCount) throw Failure(FailureKind::IndexOutOfRange);
  QLineEdit* text = Text[static_cast<std::size_t>(box - 1)];
  text->setToolTip(FromBytes(note));
  if (note.empty()) {
    text->setPalette(QPalette());  // no role of its own: the style's colours again
    return;
  }
  // Amber, the colour of a caution, with dark text so that it reads in a dark theme too.
  QPalette marked = text->palette();
  marked.setColor(QPalette::Base, QColor::fromRgb(kMarkedBoxColour));
  marked.setColor(QPalette::Text, Qt::black);
  text->setPalette(marked);
}

std::int32_t MainWindow::ReadSlider(SliderId slider) {
  switch (slider) {
    case SliderId::slCF:
      return slCF->value();
    case SliderId::slPL:
      return slPL->value();
    case SliderId::slPH:
      return slPH->value();
  }
  throw Failure(FailureKind::InvalidOperation);
}

void MainWindow::ClearPicture() { Picture1->Clear(); }

void MainWindow::DrawLine(float x1, float y1, float x2, float y2, Colour colour) {
  Picture1->AddLine(x1, y1, x2, y2, colour);
}

void MainWindow::SetScale(float width, float height) { Picture1->SetScale(width, height); }

float MainWindow::PictureLeft() { return static_cast<float>(Picture1->x() * kTwipsPerPixel); }

float MainWindow::PictureTop() { return static_cast<float>(Picture1->y() * kTwipsPerPixel); }

namespace {
/// Twips to whole pixels; a negative or unrepresentable size is refused and changes nothing.
int SizeInPixels(float twips) {
  if (!(twips >= 0.0f)) throw Failure(FailureKind::InvalidOperation);
  const double pixels = std::round(double{twips} / kTwipsPerPixel);
  if (pixels > QWIDGETSIZE_MAX) throw Failure(FailureKind::Overflow);
  return static_cast<int>(pixels);
}
}  // namespace

void MainWindow::SetPictureWidth(float twips) {
  Picture1->resize(SizeInPixels(twips), Picture1->height());
}

void MainWindow::SetPictureHeight(float twips) {
  Picture1->resize(Picture1->width(), SizeInPixels(twips));
}

float MainWindow::InnerWidth() { return static_cast<float>(width() * kTwipsPerPixel); }

float MainWindow::InnerHeight() { return static_cast<float>(height() * kTwipsPerPixel); }

WindowState MainWindow::State() {
  if (isMinimized()) return WindowState::Minimized;
  if (isMaximized()) return WindowState::Maximized;
  return WindowState::Normal;
}

WindowHandle MainWindow::Handle() { return reinterpret_cast<WindowHandle>(this); }

std::string MainWindow::ChooseFile(const QString& filter, const QString& title) {
  QString path;
  if (openDialog) {
    path = openDialog();
  } else {
    QString selected = filter.section(QStringLiteral(";;"), 0, 0);  // the first entry
    path = QFileDialog::getOpenFileName(this, title, DialogFolder(), filter, &selected);
  }
  if (path.isEmpty()) throw Failure(FailureKind::Cancelled);
  const std::string chosen = QFile::encodeName(path).toStdString();
  RememberFolder(chosen);
  return chosen;
}

std::string MainWindow::ShowOpenDialog() {
  return ChooseFile(QStringLiteral("Audio wave (*.wav);;Tutti i files (*)"), QString());
}

std::string MainWindow::ShowDecodedOpenDialog(const std::vector<std::string>& extensions) {
  QStringList patterns;
  for (const std::string& extension : extensions)
    patterns << QStringLiteral("*.") + QString::fromStdString(extension);
  return ChooseFile(
      QStringLiteral("File audio (%1);;Tutti i files (*)").arg(patterns.join(QLatin1Char(' '))),
      QStringLiteral("Apri convertito"));
}

void MainWindow::ShowMessageBox(const std::string& text, const std::string& title) {
  if (messageBox) {
    messageBox(FromBytes(text), FromBytes(title));
    return;
  }
  QMessageBox::critical(this, FromBytes(title), FromBytes(text), QMessageBox::Ok);
}

void MainWindow::PumpEvents() { QCoreApplication::processEvents(); }

WindowProc MainWindow::ReplaceWindowProc(WindowHandle window, WindowProc proc) {
  return messages_.Replace(window, proc);
}

void MainWindow::PostWindowMessage(WindowHandle window, std::uint32_t msg, std::uintptr_t wParam,
                                   std::intptr_t lParam) {
  messages_.Post(window, msg, wParam, lParam);
}

}  // namespace corvane
