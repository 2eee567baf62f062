#pragma once
// A window that does nothing, so that a benchmark measures the player's own work; every other
// double starts from it and overrides what it watches.

#include "player/Failure.h"
#include "ui/Toolkit.h"

namespace corvane::testing {

class NoOpToolkit : public Toolkit {
 public:
  int linesDrawn = 0;  // counted so that the drawing calls cannot be optimised away
  void SetStatusText(const std::string&) override {}
  void SetBoxText(int, const std::string&) override {}
  std::int32_t ReadSlider(SliderId) override { return 50; }
  void ClearPicture() override {}
  void DrawLine(float, float, float, float, Colour) override { ++linesDrawn; }
  void SetScale(float, float) override {}
  float PictureLeft() override { return 3600; }
  float PictureTop() override { return 840; }
  void SetPictureWidth(float) override {}
  void SetPictureHeight(float) override {}
  float InnerWidth() override { return 10560; }
  float InnerHeight() override { return 5865; }
  WindowState State() override { return WindowState::Normal; }
  WindowHandle Handle() override { return 1; }
  std::string ShowOpenDialog() override { throw Failure(FailureKind::Cancelled); }
  void ShowMessageBox(const std::string&, const std::string&) override {}
  void PumpEvents() override {}
  WindowProc ReplaceWindowProc(WindowHandle, WindowProc proc) override { return proc; }
  void PostWindowMessage(WindowHandle, std::uint32_t, std::uintptr_t, std::intptr_t) override {}
};

}  // namespace corvane::testing
