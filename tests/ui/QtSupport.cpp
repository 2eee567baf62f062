/*
 * Gives the Qt window tests their surroundings and two helpers. A global test environment creates
 * the application before the first test and destroys it after the last. PumpUntil lets queued
 * events run while a test waits, and Twips converts pixel geometry to the form's units.
 */
#include "QtSupport.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <memory>

#include "ui/Toolkit.h"

namespace corvane::testing {

namespace {

class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    app_ = std::make_unique<QApplication>(argc_, argv_);
    // What the window remembers goes to a folder of the run's own, not the user's settings.
    settings_ = std::make_unique<QTemporaryDir>();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_->path());
  }
  void TearDown() override {
    app_.reset();
    settings_.reset();
  }

 private:
  // QApplication keeps references to argc and argv, so they are members that outlive app_.
  int argc_ = 1;
  char name_[16] = "ui_qt_tests";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
  std::unique_ptr<QTemporaryDir> settings_;
};

[[maybe_unused]] ::testing::Environment* const kQt =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

bool PumpUntil(const std::function<bool()>& done, int boundMs) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < boundMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  // Asking again counts a condition that came true in the last round, even past the bound.
  return done();
}

QRect Twips(const QWidget* widget) {
  const QRect g = widget->geometry();
  return QRect(g.x() * kTwipsPerPixel, g.y() * kTwipsPerPixel, g.width() * kTwipsPerPixel,
               g.height() * kTwipsPerPixel);
}

}  // namespace corvane::testing
