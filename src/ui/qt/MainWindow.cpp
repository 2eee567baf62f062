#include "ui/qt/MainWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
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
#include <QShortcut>
#include <QSlider>
#include <QStatusBar>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <string_view>
#include <utility>
#include <vector>

#include "audio/Playback.h"
#include "player/Failure.h"
#include "scope/Scope.h"
#include "ui/FileSummary.h"
#include "ui/Form.h"
#include "ui/Layout.h"
#include "ui/SliderToolTips.h"
#include "ui/StopOrCancel.h"
#include "ui/VisibleText.h"
#include "ui/qt/Accessibility.h"
#include "ui/qt/FormWidgets.h"
#include "ui/qt/ScopeCanvas.h"
#include "wave/DecodedOpen.h"
#include "wave/WaveHeaderFields.h"
#include "wave/WaveLoader.h"

namespace corvane {

namespace {

constexpr int kStatusBarHeight = form::kStatusBarHeight / kTwipsPerPixel;

/// Texts come as bytes: the player's own are UTF-8, but a header tag is four bytes of whatever
/// the file holds, shown byte for byte as Latin-1 when it is no UTF-8.
QString FromBytes(const std::string& text) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString decoded = utf8.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
  if (!utf8.hasError()) return decoded;
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

/// The one local file a drag carries, or an empty text when it carries anything else.
QString DraggedFile(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return {};
  const QList<QUrl> urls = data->urls();
  if (urls.size() != 1 || !urls.front().isLocalFile()) return {};
  const QString path = urls.front().toLocalFile();
  return QFileInfo(path).isFile() ? path : QString();
}

}  // namespace

MainWindow::MainWindow() : messages_(*this, reinterpret_cast<WindowHandle>(this)) {
  setWindowTitle(FromView(form::kTitle));
  CreateControls();
  ConnectNotifications();
  SetTabOrder();
  NameControls();
  AddShortcuts();
  setAcceptDrops(true);
  resize(form::kInnerWidth / kTwipsPerPixel, form::kInnerHeight / kTwipsPerPixel);
  DockStatusBar();
  cmdApri->setFocus();
}

MainWindow::~MainWindow() = default;

void MainWindow::CreateControls() {
  auto button = [this](const form::Control& control) {
    auto* b = new QPushButton(FromView(control.caption), this);
    b->setGeometry(Pixels(control.place));
    b->setAutoDefault(false);
    b->setDefault(false);
    PressOnReturn(b);
    return b;
  };
  cmdApri = button(form::kApri);
  slPL = MakeSlider(this, form::Slider(SliderId::slPL));
  slPH = MakeSlider(this, form::Slider(SliderId::slPH));
  slCF = MakeSlider(this, form::Slider(SliderId::slCF));
  cmdPlay = button(form::kPlay);
  cmdPause = button(form::kPause);
  cmdStop = button(form::kStop);

  for (int n = 0; n < kWaveHeaderFieldCount; ++n) {
    const form::Control label = form::Label(n);
    Label[n] = new QLabel(FromView(label.caption), this);
    Label[n]->move(label.place.left / kTwipsPerPixel, label.place.top / kTwipsPerPixel);
    Label[n]->adjustSize();
    Text[n] = new QLineEdit(this);
    Text[n]->setGeometry(Pixels(form::TextBox(n).place));
    Text[n]->setAcceptDrops(false);  // a dropped file opens; it is not typed into a box
  }

  Picture1 = new ScopeCanvas(this);
  Picture1->setGeometry(Pixels(form::kPicture.place));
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
  for (const auto& [slider, id] : Sliders())
    connect(slider, &QSlider::valueChanged, this, [id = id] { form::ApplySliderMapping(id); });
  // After the mappings, so that the tooltips show the values just applied; a tip on the
  // screen follows keyboard and wheel steps too.
  for (const auto& [slider, id] : Sliders()) {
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
  QAction* reopen = menu->addAction(FromView(form::kReopenDecodedItem));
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
  std::vector<QWidget*> order;
  for (const form::Control& control : form::TabOrder()) order.push_back(Named(control.name));
  for (std::size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

QWidget* MainWindow::Named(std::string_view name) const {
  const std::pair<std::string_view, QWidget*> controls[] = {
      {form::kApri.name, cmdApri},  {form::kPlay.name, cmdPlay},     {form::kPause.name, cmdPause},
      {form::kStop.name, cmdStop},  {form::kPicture.name, Picture1}, {form::kLowGain.name, slPL},
      {form::kHighGain.name, slPH}, {form::kCutoff.name, slCF},      {form::kStatusBar.name, SB1}};
  for (const auto& [named, widget] : controls)
    if (named == name) return widget;
  for (int n = 0; n < kWaveHeaderFieldCount; ++n)
    if (form::TextBox(n).name == name) return Text[static_cast<std::size_t>(n)];
  throw Failure(FailureKind::InvalidOperation);
}

std::array<std::pair<QSlider*, SliderId>, 3> MainWindow::Sliders() const {
  return {{{slCF, SliderId::slCF}, {slPL, SliderId::slPL}, {slPH, SliderId::slPH}}};
}

void MainWindow::NameControls() {
  for (QPushButton* button : {cmdApri, cmdPlay, cmdPause, cmdStop})
    button->setAccessibleName(button->text());
  for (std::size_t n = 0; n < Text.size(); ++n) {
    Text[n]->setAccessibleName(FromView(form::TextBox(static_cast<int>(n)).accessibleName));
    Label[n]->setBuddy(Text[n]);
    DescribeHeaderBox(Text[n]);
  }
  // Their descriptions say what their tooltips say (see UpdateToolTips): the positions 0 to
  // 100 alone, 0 at full gain, tell a listener nothing.
  for (const auto& [slider, id] : Sliders())
    slider->setAccessibleName(FromView(form::Slider(id).control.accessibleName));
  Picture1->setAccessibleName(FromView(form::kPicture.accessibleName));
  SB1->setAccessibleName(FromView(form::kStatusBar.accessibleName));
  UpdateFileSummary();
  // No name of its own: a label's name is its text, and a screen reader hears it change.
  Panel1->setAccessibleDescription(FromView(form::kStatusPanelDescription));
}

void MainWindow::AddShortcuts() {
  for (const form::Shortcut& keys : form::kShortcuts) {
    auto* shortcut = new QShortcut(KeysOf(keys), this);
    connect(shortcut, &QShortcut::activated, this, [this, command = keys.command] {
      switch (command) {
        case form::Command::Open:
          cmdApri->click();
          break;
        case form::Command::OpenDecoded:
          OpenDecodedCommand();
          UpdateToolTips();
          UpdateFileSummary();
          break;
        case form::Command::CancelDecoding:
          CancelDecodedOpen();
          break;
        case form::Command::Quit:
          close();
          break;
      }
    });
  }
}

void MainWindow::UpdateToolTips() {
  for (const auto& [slider, id] : Sliders()) {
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

void MainWindow::OpenFile(const std::string& path) { OpenNamedFile(path, false); }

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
  form::OpenChosenFile(folder_, path, decoded);
  UpdateToolTips();  // a new file may have a new sample rate
  UpdateFileSummary();
}

void MainWindow::OpenDecodedFile(const std::string& path) { OpenNamedFile(path, true); }

QString MainWindow::DialogFolder() const { return folder_.DialogFolder(); }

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
    for (const auto& [slider, id] : Sliders())
      if (watched == slider) form::ApplySliderMapping(id);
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
  Text[form::BoxIndex(box)]->setText(QString::fromStdString(VisibleText(text)));
}

void MainWindow::MarkBox(int box, const std::string& note) {
  QLineEdit* text = Text[form::BoxIndex(box)];
  text->setToolTip(FromBytes(note));
  if (note.empty()) {
    text->setPalette(QPalette());  // no role of its own: the style's colours again
    return;
  }
  QPalette marked = text->palette();
  marked.setColor(QPalette::Base, QColor::fromRgb(kMarkedBoxColour));
  const form::Rgb ink = form::kMarkedBoxText;
  marked.setColor(QPalette::Text, QColor(ink.red, ink.green, ink.blue));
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

void MainWindow::SetPictureWidth(float twips) {
  Picture1->resize(form::SizeInPixels(twips, kPixelsPerInch, QWIDGETSIZE_MAX), Picture1->height());
}

void MainWindow::SetPictureHeight(float twips) {
  Picture1->resize(Picture1->width(), form::SizeInPixels(twips, kPixelsPerInch, QWIDGETSIZE_MAX));
}

float MainWindow::InnerWidth() { return static_cast<float>(width() * kTwipsPerPixel); }

float MainWindow::InnerHeight() { return static_cast<float>(height() * kTwipsPerPixel); }

WindowState MainWindow::State() {
  if (isMinimized()) return WindowState::Minimized;
  if (isMaximized()) return WindowState::Maximized;
  return WindowState::Normal;
}

WindowHandle MainWindow::Handle() { return reinterpret_cast<WindowHandle>(this); }

std::string MainWindow::ChooseFile(const form::OpenDialog& dialog) {
  const QString filter = QtFilter(dialog);
  const QString title = QString::fromStdString(dialog.title);
  QString path;
  if (openDialog) {
    path = openDialog();
  } else {
    QString selected = filter.section(QStringLiteral(";;"), 0, 0);  // the first entry
    path = QFileDialog::getOpenFileName(this, title, DialogFolder(), filter, &selected);
  }
  return form::ChosenInDialog(folder_, QFile::encodeName(path).toStdString());
}

std::string MainWindow::ShowOpenDialog() { return ChooseFile(form::OpenFileDialog()); }

std::string MainWindow::ShowDecodedOpenDialog(const std::vector<std::string>& extensions) {
  return ChooseFile(form::DecodedOpenDialog(extensions));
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
