// Corvane's start on Linux: the program's life (app/ProgramLife.h) with Qt's window and SDL's
// sound.

#include <QApplication>
#include <QIcon>
#include <optional>
#include <string>
#include <vector>

#include "app/ProgramLife.h"
#include "audio/sdl/SdlWaveOut.h"
#include "audio/sdl/ThreadPriority.h"
#include "ui/qt/Italian.h"
#include "ui/qt/MainWindow.h"
#include "ui/qt/NoDisplay.h"
#include "ui/qt/TerminationSignals.h"
#include "wave/sndfile/SndfileDecoder.h"

namespace {

class QtSdlSystem final : public corvane::ProgramSystem {
 public:
  explicit QtSdlSystem(char* programName) : argv_{programName, nullptr} {}

  bool RaiseThreadPriority() override { return corvane::RaiseThreadPriority(); }

  void StartToolkit() override {
    corvane::HoldQtStartMessages();  // no display: our words and status 1, not Qt's abort
    app_.emplace(argc_, argv_);
    corvane::ReleaseQtStartMessages();
    QApplication::setApplicationName(QStringLiteral("Corvane"));
    QApplication::setDesktopFileName(QStringLiteral("corvane"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/corvane/corvane.png")));
    corvane::SpeakItalian();  // without Qt's translation installed, its own texts stay English
  }

  corvane::Toolkit& MakeWindow() override {
    corvane::MainWindow& window = window_.emplace();
    corvane::CloseOnTerminationSignals(window);
    return window;
  }

  corvane::WaveOutBackend& MakeBackend() override { return backend_.emplace(*window_); }

  void ShowWindow(const std::string& file, bool decode) override {
    window_->show();
    if (!file.empty()) window_->OpenOnceShown(file, decode);
  }

  int RunLoop() override { return QApplication::exec(); }
  void DestroyBackend() override { backend_.reset(); }
  void DestroyWindow() override { window_.reset(); }
  void StopToolkit() override { app_.reset(); }

 private:
  // The arguments are ours, already read: Qt gets only the program's name. It keeps a
  // reference to the count, so both live as long as the application.
  int argc_ = 1;
  char* argv_[2];
  std::optional<QApplication> app_;
  std::optional<corvane::MainWindow> window_;
  std::optional<corvane::SdlWaveOut> backend_;
};

}  // namespace

int main(int argc, char* argv[]) {
  corvane::SndfileDecoder decoder;  // the decoded open's, for the window and the render
  QtSdlSystem system(argv[0]);
  return corvane::RunProgramLife(std::vector<std::string>(argv + 1, argv + argc), &decoder, system);
}
