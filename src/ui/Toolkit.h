#pragma once
// Toolkit: everything the player needs of its window (status bar, header boxes, sliders, the
// scope picture, dialogs, the event pump and window messages). The Qt main window implements
// it; tests install doubles. Geometry is in twips, 15 to a logical pixel.

#include <cstdint>
#include <string>
#include <vector>

#include "player/Failure.h"

namespace corvane {

using WindowHandle = std::uintptr_t;
using WindowProc = std::intptr_t (*)(WindowHandle, std::uint32_t msg, std::uintptr_t wParam,
                                     std::intptr_t lParam);
/// One message as it is posted to a window and handed to its procedure.
struct WindowMessage {
  WindowHandle window;
  std::uint32_t msg;
  std::uintptr_t wParam;
  std::intptr_t lParam;
};
using Colour = std::uint32_t;  // 0x00BBGGRR
enum class SliderId { slCF, slPL, slPH };
/// Where a slider stands when the window opens: the cutoff in the middle of 0..100, the gains
/// at 0, the top, where a band passes whole.
constexpr std::int32_t StartingPosition(SliderId slider) {
  return slider == SliderId::slCF ? 50 : 0;
}
enum class WindowState { Normal, Minimized, Maximized };
/// How a picture takes the scope's lines (scope/Scope.h).
enum class LineDrawing {
  AsDrawn,    // DrawLine for every segment, as each frame is drawn
  WhenShown,  // the scope holds the frames since the last clear; the picture turns them into
              // lines only when it shows them (AppendHeldScopeLines), so a block cleared
              // before it is shown, or drawn while the window is minimised, costs a store a frame
  Nowhere,    // no picture: only the traces' last points move
};
inline constexpr int kTwipsPerPixel = 15;  // the form's unit: 1/1440 inch at 96 dots per inch

class Toolkit {
 public:
  virtual ~Toolkit() = default;
  virtual void SetStatusText(const std::string& text) = 0;        // panel 1 of SB1
  virtual void SetBoxText(int box, const std::string& text) = 0;  // box 1..13 is Text1..Text13
  virtual std::int32_t ReadSlider(SliderId slider) = 0;
  virtual void ClearPicture() = 0;
  virtual void DrawLine(float x1, float y1, float x2, float y2, Colour colour) = 0;
  virtual void SetScale(float width, float height) = 0;
  virtual float PictureLeft() = 0;  // twips
  virtual float PictureTop() = 0;
  virtual void SetPictureWidth(float twips) = 0;  // throws Failure when < 0
  virtual void SetPictureHeight(float twips) = 0;
  virtual float InnerWidth() = 0;  // twips
  virtual float InnerHeight() = 0;
  virtual WindowState State() = 0;
  virtual WindowHandle Handle() = 0;
  virtual std::string ShowOpenDialog() = 0;  // the chosen path; throws Failure(Cancelled)
  virtual void ShowMessageBox(const std::string& text, const std::string& title) = 0;
  virtual void PumpEvents() = 0;
  virtual WindowProc ReplaceWindowProc(WindowHandle window, WindowProc proc) = 0;  // returns old
  virtual void PostWindowMessage(WindowHandle window, std::uint32_t msg, std::uintptr_t wParam,
                                 std::intptr_t lParam) = 0;  // any thread

  /// Marks box 1..13 as holding a value that the player reads other than a canonical PCM file
  /// means it, with `note` as what the user is told; an empty note clears the mark. A window
  /// that cannot mark a box ignores it.
  virtual void MarkBox(int box, const std::string& note) {
    static_cast<void>(box);
    static_cast<void>(note);
  }

  /// The open dialog of "Apri convertito...": its first filter lists the names that end in one
  /// of `extensions` (lower case, without the dot), then "Tutti i files". The chosen path;
  /// Failure(Cancelled) when the user cancels, or when the window has no such dialog.
  virtual std::string ShowDecodedOpenDialog(const std::vector<std::string>& extensions) {
    static_cast<void>(extensions);
    throw Failure(FailureKind::Cancelled);
  }
  /// How the picture takes the scope's lines; read once a block, after its clear.
  virtual LineDrawing PictureLines() { return LineDrawing::AsDrawn; }
};

void SetToolkit(Toolkit* toolkit);  // the one main window; tests install their own
/// The installed toolkit; Failure(Toolkit) when none is installed.
Toolkit& CurrentToolkit();

}  // namespace corvane
