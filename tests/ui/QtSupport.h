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

/// Runs the event loop for a while, for what has no condition to wait on.
void PumpFor(int ms);

/// The widget's place and size in twips (15 to a pixel), relative to its parent.
QRect Twips(const QWidget* widget);

}  // namespace corvane::testing
