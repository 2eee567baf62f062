#pragma once
// The main window on Windows, made of the system's own controls: the form's buttons, labels,
// text boxes, trackbars, picture box and status bar at their twips places (converted at the
// window's DPI), their notifications, and the Toolkit operations the player uses to reach them.
// Device notifications arrive as window messages from winmm and run through the window
// procedure that the notification hook installs with SetWindowLongPtrW.

#include <windows.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "ui/Form.h"
#include "ui/Toolkit.h"
#include "ui/win32/RegistryFolder.h"
#include "ui/win32/ScopeCanvas.h"
#include "wave/WaveHeaderFields.h"

struct IAccPropServices;

namespace corvane::win32 {

class MainWindow : public Toolkit {
 public:
  MainWindow();
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // --- Toolkit
  void SetStatusText(const std::string& text) override;
  void SetBoxText(int box, const std::string& text) override;
  void MarkBox(int box, const std::string& note) override;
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
  std::string ShowDecodedOpenDialog(const std::vector<std::string>& extensions) override;
  void ShowMessageBox(const std::string& text, const std::string& title) override;
  void PumpEvents() override;
  WindowProc ReplaceWindowProc(WindowHandle window, WindowProc proc) override;
  void PostWindowMessage(WindowHandle window, std::uint32_t msg, std::uintptr_t wParam,
                         std::intptr_t lParam) override;

  /// Shows the window for the first time (after the start-up sequence), which is its first
  /// Resize; `file`, when given, then opens as Apri opens a chosen file, from the message loop.
  /// With `decode`, `file` opens as "Apri convertito..." opens it.
  void Show(int how, const std::string& file, bool decode = false);
  /// Runs the message loop until the window is closed; returns the exit status.
  int RunMessageLoop();
  /// Opens the file as Apri does once its dialog returns the path. The path is UTF-8.
  void OpenFile(const std::string& path);
  /// Opens the file as "Apri convertito..." does once its dialog returns the path.
  void OpenDecodedFile(const std::string& path);

 private:
  /// A control at its place on the form, in twips, kept to place it again when the DPI changes.
  struct Placed {
    HWND hwnd;
    int left, top, width, height;
  };

  static LRESULT CALLBACK OwnProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  /// The window's own procedure as the procedure that replaces it calls it: through the system.
  static std::intptr_t CallOwnProcedure(WindowHandle window, std::uint32_t msg,
                                        std::uintptr_t wParam, std::intptr_t lParam);
  static LRESULT CALLBACK SliderProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  /// A header box's procedure before the system's: its context menu is the window's.
  static LRESULT CALLBACK BoxProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR id, DWORD_PTR window);
  /// The context menu of a header box (its edit items, then "Riapri convertito") or of the
  /// scope, at `at` (screen coordinates, or -1 from the keyboard).
  void ShowContextMenu(HWND target, LPARAM at);
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  /// What a message loop does with one message: shortcuts, Tab between the controls, then the
  /// message's own window.
  void Dispatch(MSG& message);

  void CreateControls();
  HWND CreateChild(const wchar_t* className, const std::wstring& text, DWORD style,
                   DWORD extendedStyle, int id, const form::TwipsRect& place);
  HWND CreateSlider(const form::SliderSettings& settings, int id);
  void CreateToolTips();
  void NameControls();
  void ApplyFont();
  void PlaceControls();  // at the current DPI
  void DockStatusBar();
  void OnResize();
  void OnCommand(int id);
  void OnSliderScroll(HWND slider, int code);
  void OnSliderClick(HWND slider);
  void OnDropFiles(HDROP drop);
  /// Shows `tip` beside the slider's thumb for a moment.
  void ShowBesideThumb(HWND slider, const std::string& tip);
  void HideSliderTip();
  /// What a screen reader reads beyond the names: the gains in percent, the loaded file.
  void UpdateAccessibleTexts();
  /// The open dialog with the form's filters (the first selected) and title (none: the
  /// system's).
  std::string ChooseFile(const form::OpenDialog& form);
  int Pixels(int twips) const;
  float Twips(int pixels) const;
  SliderId SliderOf(HWND slider) const;
  HWND SliderHandle(SliderId slider) const;

  HWND hwnd_ = nullptr;
  unsigned dpi_ = 96;
  HFONT font_ = nullptr;
  HACCEL shortcuts_ = nullptr;
  HWND cmdApri_ = nullptr, cmdPlay_ = nullptr, cmdPause_ = nullptr, cmdStop_ = nullptr;
  HWND slCF_ = nullptr, slPL_ = nullptr, slPH_ = nullptr;
  std::array<HWND, kWaveHeaderFieldCount> label_{};  // label_[0] is Label1
  std::array<HWND, kWaveHeaderFieldCount> text_{};   // text_[0] is Text1
  std::unique_ptr<ScopeCanvas> picture_;             // Picture1
  HWND statusBar_ = nullptr;                         // SB1
  HWND toolTips_ = nullptr;
  std::wstring toolTipText_;  // what the tip being shown points at
  HWND sliderTip_ = nullptr;  // a slider's value beside its thumb
  std::wstring sliderTipText_;
  std::array<std::wstring, kWaveHeaderFieldCount> marks_{};  // a marked box's note, else empty
  HBRUSH markBrush_ = nullptr;                               // a marked box's background
  std::vector<Placed> placed_;
  std::array<std::int32_t, 3> sliderValue_{};  // as last reported, to tell a Change
  IAccPropServices* accessibility_ = nullptr;
  HWND lastFocus_ = nullptr;  // given back when the window is active again
  bool shown_ = false;        // from the first showing on, a size change is a Resize
  int resizes_ = 0;
  std::string pendingFile_;     // the command line's file, opened once the loop runs
  bool pendingDecode_ = false;  // and whether decoded
  RegistryFolder folder_;
};

}  // namespace corvane::win32
