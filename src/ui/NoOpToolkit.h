#pragma once
// The toolkit's default: a window that is not there. Texts, drawing, dialogs' answers and
// messages go nowhere; the sliders stand at the form's starting positions; the picture and
// the window have no size. What has a window of its own in part (the render, the tests'
// doubles, the soak) starts from it and overrides only what it uses.

#include <string>

#include "player/Failure.h"
#include "ui/Toolkit.h"

namespace corvane {

class NoOpToolkit : public Toolkit {
 public:
  void SetStatusText(const std::string&) override {}
  void SetBoxText(int, const std::string&) override {}
  std::int32_t ReadSlider(SliderId slider) override { return StartingPosition(slider); }
  void ClearPicture() override {}
  void DrawLine(float, float, float, float, Colour) override {}
  void SetScale(float, float) override {}
  float PictureLeft() override { return 0; }
  float PictureTop() override { return 0; }
  void SetPictureWidth(float) override {}
  void SetPictureHeight(float) override {}
  float InnerWidth() override { return 0; }
  float InnerHeight() override { return 0; }
  WindowState State() override { return WindowState::Normal; }
  WindowHandle Handle() override { return 0; }
  /// Nobody to choose a file: the dialog is cancelled.
  std::string ShowOpenDialog() override { throw Failure(FailureKind::Cancelled); }
  void ShowMessageBox(const std::string&, const std::string&) override {}
  void PumpEvents() override {}
  /// No window: no procedure is replaced and none is returned.
  WindowProc ReplaceWindowProc(WindowHandle, WindowProc) override { return nullptr; }
  void PostWindowMessage(WindowHandle, std::uint32_t, std::uintptr_t, std::intptr_t) override {}
};

}  // namespace corvane
