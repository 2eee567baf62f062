#pragma once
// A Toolkit double that records what the player asks of its window and answers from fields
// the test sets. Posted window messages queue up until the test delivers them.

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "player/Failure.h"
#include "support/PostedMessages.h"
#include "ui/Form.h"
#include "ui/NoOpToolkit.h"

namespace corvane::testing {

struct RecordedLine {
  float x1, y1, x2, y2;
  Colour colour;
  bool operator==(const RecordedLine&) const = default;
};

class RecordingToolkit : public NoOpToolkit {
 public:
  // --- what the player did, in order ("status:...", "box:3:WAVE", "clear", "line", "scale:W:H",
  // "width:...", "height:...", "dialog", "message:TITLE:TEXT"); pumps are only counted.
  std::vector<std::string> calls;
  std::string status;
  std::array<std::string, 14> boxes{};  // [1..13]
  std::array<std::string, 14> marks{};  // [1..13]: each box's note, empty when unmarked
  std::vector<RecordedLine> lines;
  std::vector<std::pair<std::string, std::string>> messageBoxes;  // text, title
  int pumps = 0;
  float scaleWidth = 0, scaleHeight = 0;

  // --- what the window answers
  std::map<SliderId, std::int32_t> sliders{{SliderId::slCF, StartingPosition(SliderId::slCF)},
                                           {SliderId::slPL, StartingPosition(SliderId::slPL)},
                                           {SliderId::slPH, StartingPosition(SliderId::slPH)}};
  std::deque<std::string> dialogAnswers;  // empty: the dialog is cancelled
  // As the form opens.
  float pictureLeft = form::kPicture.place.left, pictureTop = form::kPicture.place.top,
        pictureWidth = form::kPicture.place.width, pictureHeight = form::kPicture.place.height;
  float innerWidth = form::kInnerWidth, innerHeight = form::kInnerHeight;
  WindowState state = WindowState::Normal;
  WindowHandle handle = 0x5150;
  WindowProc windowProc = &DefaultWindowProc;
  std::set<std::string> failingOps;    // names of operations that throw Failure(Toolkit)
  std::vector<std::string> failedOps;  // each call that threw, by the name it failed under
  std::function<void()> onPump;        // runs inside every PumpEvents

  static std::intptr_t DefaultWindowProc(WindowHandle, std::uint32_t, std::uintptr_t,
                                         std::intptr_t) {
    return 0;
  }

  void SetStatusText(const std::string& text) override {
    Check("status");
    status = text;
    calls.push_back("status:" + text);
  }
  void SetBoxText(int box, const std::string& text) override {
    Check("box");
    boxes.at(static_cast<std::size_t>(box)) = text;
    calls.push_back("box:" + std::to_string(box) + ":" + text);
  }
  void MarkBox(int box, const std::string& note) override {
    Check("mark");
    marks.at(static_cast<std::size_t>(box)) = note;
  }
  std::int32_t ReadSlider(SliderId slider) override {
    Check("slider");
    return sliders.at(slider);
  }
  void ClearPicture() override {
    Check("clear");
    lines.clear();
    calls.push_back("clear");
  }
  void DrawLine(float x1, float y1, float x2, float y2, Colour colour) override {
    Check("line");
    lines.push_back({x1, y1, x2, y2, colour});
  }
  void SetScale(float width, float height) override {
    Check("scale");
    scaleWidth = width;
    scaleHeight = height;
    calls.push_back("scale:" + Num(width) + ":" + Num(height));
  }
  float PictureLeft() override { return pictureLeft; }
  float PictureTop() override { return pictureTop; }
  void SetPictureWidth(float twips) override {
    Check("width");
    if (twips < 0) throw Failure(FailureKind::InvalidOperation);
    pictureWidth = twips;
    calls.push_back("width:" + Num(twips));
  }
  void SetPictureHeight(float twips) override {
    Check("height");
    if (twips < 0) throw Failure(FailureKind::InvalidOperation);
    pictureHeight = twips;
    calls.push_back("height:" + Num(twips));
  }
  float InnerWidth() override { return innerWidth; }
  float InnerHeight() override { return innerHeight; }
  WindowState State() override { return state; }
  WindowHandle Handle() override { return handle; }
  std::string ShowOpenDialog() override {
    Check("dialog");
    calls.push_back("dialog");
    if (dialogAnswers.empty()) throw Failure(FailureKind::Cancelled);
    std::string path = dialogAnswers.front();
    dialogAnswers.pop_front();
    return path;
  }
  /// Answers from dialogAnswers too; the extensions it was given are kept.
  std::string ShowDecodedOpenDialog(const std::vector<std::string>& extensions) override {
    Check("decoded-dialog");
    calls.push_back("decoded-dialog");
    decodedDialogExtensions = extensions;
    if (dialogAnswers.empty()) throw Failure(FailureKind::Cancelled);
    std::string path = dialogAnswers.front();
    dialogAnswers.pop_front();
    return path;
  }
  std::vector<std::string> decodedDialogExtensions;
  void ShowMessageBox(const std::string& text, const std::string& title) override {
    Check("message");
    messageBoxes.emplace_back(text, title);
    calls.push_back("message:" + title + ":" + text);
  }
  void PumpEvents() override {
    ++pumps;
    if (onPump) onPump();
  }
  WindowProc ReplaceWindowProc(WindowHandle, WindowProc proc) override {
    WindowProc old = windowProc;
    windowProc = proc;
    return old;
  }
  void PostWindowMessage(WindowHandle window, std::uint32_t msg, std::uintptr_t wParam,
                         std::intptr_t lParam) override {
    posted_.Post({window, msg, wParam, lParam});
  }

  /// Takes the messages posted so far (from any thread).
  std::vector<WindowMessage> TakePosted() { return posted_.Take(); }

  /// Runs every posted message through the installed window procedure, as the window's
  /// message loop would; returns how many were delivered.
  int DeliverPosted() {
    int delivered = 0;
    for (const WindowMessage& m : TakePosted()) {
      windowProc(m.window, m.msg, m.wParam, m.lParam);
      ++delivered;
    }
    return delivered;
  }

 private:
  void Check(const std::string& op) {
    if (failingOps.count(op) == 0) return;
    failedOps.push_back(op);
    throw Failure(FailureKind::Toolkit);
  }
  static std::string Num(float value) {
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
  }

  PostedMessages posted_;
};

/// Installs a fresh RecordingToolkit and a zeroed player for the test's lifetime.
class ToolkitScope {
 public:
  ToolkitScope();
  ~ToolkitScope();
  RecordingToolkit& toolkit() { return toolkit_; }

 private:
  RecordingToolkit toolkit_;
};

}  // namespace corvane::testing
