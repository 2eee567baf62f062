#pragma once
// What the Qt window tests share: one QApplication for the whole run (offscreen unless told
// otherwise), a bounded wait that keeps the event loop turning, and geometry in twips.

#include <QApplication>
#include <QRect>
#include <QWidget>
#include <functional>

namespace corvane::testing {

/// Runs the event loop until `done` holds or a generous bound passes; returns `done()`.
bool PumpUntil(const std::function<bool()>& done, int boundMs = 10000);

/// The widget's place and size in twips, relative to its parent.
QRect Twips(const QWidget* widget);

}  // namespace corvane::testing
