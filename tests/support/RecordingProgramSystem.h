#pragma once
// A ProgramSystem double: a RecordingToolkit for the window and a RecordingWaveOut for the
// backend, each step of the program's life written to one log with the backend's calls, so
// that the test sees one order. A step named in `failing` throws instead.

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/ProgramLife.h"
#include "player/Failure.h"
#include "support/RecordingToolkit.h"
#include "support/RecordingWaveOut.h"

namespace corvane::testing {

class RecordingProgramSystem final : public ProgramSystem {
 public:
  std::vector<std::string> log;
  bool priorityGranted = true;
  std::set<std::string> failing;  // "make-window", "make-backend", "show", "loop"
  std::function<void()> onShow;   // runs inside ShowWindow
  std::function<int()> onLoop;    // the loop's body and its status; 0 without one
  std::optional<RecordingToolkit> window;
  std::optional<RecordingWaveOut> backend;

  bool RaiseThreadPriority() override {
    log.push_back("priority");
    return priorityGranted;
  }
  void StartToolkit() override { log.push_back("start-toolkit"); }
  Toolkit& MakeWindow() override {
    Step("make-window");
    return window.emplace();
  }
  WaveOutBackend& MakeBackend() override {
    Step("make-backend");
    return backend.emplace(log);
  }
  void ShowWindow(const std::string& file, bool decode) override {
    Step("show:" + file + (decode ? ":decoded" : ""), "show");
    if (onShow) onShow();
  }
  int RunLoop() override {
    Step("loop");
    return onLoop ? onLoop() : 0;
  }
  void DestroyBackend() override {
    if (backend) log.push_back("destroy-backend");
    backend.reset();
  }
  void DestroyWindow() override {
    if (window) log.push_back("destroy-window");
    window.reset();
  }
  void StopToolkit() override { log.push_back("stop-toolkit"); }

 private:
  void Step(const std::string& entry, const std::string& name = {}) {
    log.push_back(entry);
    if (failing.count(name.empty() ? entry : name) != 0) throw Failure(FailureKind::Toolkit);
  }
};

}  // namespace corvane::testing
