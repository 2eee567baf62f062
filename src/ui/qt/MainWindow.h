#pragma once
// The main window: the controls of the form, their notifications, and the Toolkit operations
// the player uses to reach them. Geometry goes through the Toolkit in twips (15 to a pixel).

#include <QColor>
#include <QWidget>
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/Form.h"
#include "ui/Toolkit.h"
#include "ui/qt/SettingsFolder.h"
#include "ui/qt/WindowMessagePort.h"
#include "wave/WaveHeaderFields.h"

class QLabel;
class QMenu;
class QLineEdit;
class QPushButton;
class QSlider;
class QStatusBar;

namespace corvane {

class ScopeCanvas;

class MainWindow : public QWidget, public Toolkit {
  Q_OBJECT

 public:
  MainWindow();
  ~MainWindow() override;

  // --- Toolkit
  void SetStatusText(const std::string& text) override;
  void SetBoxText(int box, const std::string& text) override;
  std::int32_t ReadSlider(SliderId slider) override;
  void ClearPicture() override;
  void DrawLine(float x1, float y1, float x2, float y2, Colour colour) override;
  LineDrawing PictureLines() override { return LineDrawing::WhenShown; }
  void SetScale(float width, float height) override;
  float PictureLeft() override;
  float PictureTop() override;
  void SetPictureWidth(float twips) override;
  void SetPictureHeight(float twips) override;
  float InnerWidth() override;
  float InnerHeight() override;
  WindowState State() override;
  WindowHandle Handle() override;
  std::string ShowOpenDialog() override;
  void ShowMessageBox(const std::string& text, const std::string& title) override;
  void PumpEvents() override;
  WindowProc ReplaceWindowProc(WindowHandle window, WindowProc proc) override;
  void PostWindowMessage(WindowHandle window, std::uint32_t msg, std::uintptr_t wParam,
                         std::intptr_t lParam) override;
  void MarkBox(int box, const std::string& note) override;
  std::string ShowDecodedOpenDialog(const std::vector<std::string>& extensions) override;

  /// The background of a header box whose value the player reads other than as meant.
  static constexpr QRgb kMarkedBoxColour =
      qRgb(form::kMarkedBoxBackground.red, form::kMarkedBoxBackground.green,
           form::kMarkedBoxBackground.blue);

  /// Opens the file as Apri does once its dialog returns the path: the same load, texts,
  /// progress and failure box. The path is in the file system's own bytes.
  void OpenFile(const std::string& path);
  /// OpenFile (OpenDecodedFile when `decoded`) once the window is on the screen: for a file
  /// named when the program starts.
  void OpenOnceShown(const std::string& path, bool decoded = false);
  /// Opens the file as "Apri convertito..." does once its dialog returns the path.
  void OpenDecodedFile(const std::string& path);
  /// The context menu of a header box (its edit menu, then "Riapri convertito") or of the
  /// scope; the caller owns it.
  QMenu* ContextMenu(QWidget* target);
  /// The folder the Apri dialog opens in: that of the last file opened, in this session or
  /// an earlier one; before any, the user's music folder, or else the home folder.
  QString DialogFolder() const;

  // --- Stand-ins for the two modal dialogs, for tests; when empty the real dialogs open.
  /// Returns the chosen path, or an empty text when the user cancels; both open dialogs.
  std::function<QString()> openDialog;
  std::function<void(const QString& text, const QString& title)> messageBox;

  // --- The controls, by their names on the form.
  QPushButton* cmdApri;
  QPushButton* cmdPlay;
  QPushButton* cmdPause;
  QPushButton* cmdStop;
  QSlider* slCF;
  QSlider* slPL;
  QSlider* slPH;
  std::array<QLabel*, kWaveHeaderFieldCount> Label{};    // Label[0] is Label1
  std::array<QLineEdit*, kWaveHeaderFieldCount> Text{};  // Text[0] is Text1
  ScopeCanvas* Picture1;
  QStatusBar* SB1;
  QLabel* Panel1;  // the status bar's one text panel

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void CreateControls();
  void ConnectNotifications();
  void SetTabOrder();
  void DockStatusBar();
  void NameControls();
  void AddShortcuts();
  /// Brings the sliders' tooltips up to their values and the loaded file's sample rate.
  void UpdateToolTips();
  /// The sliders with their names in the player, in the order their notifications run.
  std::array<std::pair<QSlider*, SliderId>, 3> Sliders() const;
  /// The control the form names `name`.
  QWidget* Named(std::string_view name) const;
  /// The status bar's tooltip and description: the loaded file and its length.
  void UpdateFileSummary();
  /// The open dialog (or its stand-in) with the form's filters, the first selected, and title.
  std::string ChooseFile(const form::OpenDialog& dialog);

  WindowMessagePort messages_;
  SettingsFolder folder_;
  /// OpenDecodedFile or OpenFile.
  void OpenNamedFile(const std::string& path, bool decoded);

  std::string pendingFile_;  // named at start, opened once the window is exposed
  bool pendingDecoded_ = false;
};

}  // namespace corvane
