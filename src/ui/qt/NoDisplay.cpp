#include "ui/qt/NoDisplay.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace corvane {

namespace {

std::mutex heldMutex;
std::vector<QString> held;  // formatted as Qt's own handler would print them
QtMessageHandler qtHandler = nullptr;

/// The display variable's value in words, for the line that says what was tried.
std::string Described(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::string(name) + " non impostato";
  return std::string(name) + "=" + value + " non risponde";
}

void SayNoDisplay() {
  std::fprintf(stderr,
               "corvane: nessuno schermo grafico trovato (%s, %s): la finestra non può "
               "aprirsi.\n"
               "corvane: senza finestra, --render elabora un file: corvane --render IN.wav "
               "OUT.wav (corvane --help per le opzioni)\n",
               Described("DISPLAY").c_str(), Described("WAYLAND_DISPLAY").c_str());
  std::fflush(stderr);
}

void PrintHeld() {
  for (const QString& line : held) std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
  held.clear();
}

void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  std::lock_guard<std::mutex> lock(heldMutex);
  if (type == QtFatalMsg) {
    // Qt's words when no platform could start: with a desktop's plugins installed, that is
    // a display that is absent or does not answer.
    if (message.contains(QStringLiteral("platform plugin"))) {
      SayNoDisplay();
      std::_Exit(1);  // inside QApplication's constructor: nothing to unwind safely
    }
    PrintHeld();  // anything else is Qt's to report, after what led to it
    qtHandler(type, context, message);
    return;
  }
  held.push_back(qFormatLogMessage(type, context, message));
}

}  // namespace

void HoldQtStartMessages() { qtHandler = qInstallMessageHandler(HoldMessage); }

void ReleaseQtStartMessages() {
  qInstallMessageHandler(qtHandler);
  std::lock_guard<std::mutex> lock(heldMutex);
  PrintHeld();
}

}  // namespace corvane
