#pragma once
// A start without a graphical display. Qt ends such a start with a fatal message (and a core
// dump) that blames the installation; Corvane says instead, in Italian, that no display was
// found and that the render needs none, and exits with status 1.

namespace corvane {

/// From here to ReleaseQtStartMessages, Qt's messages are held back; a fatal one about the
/// platform plugin (no display to connect to) prints Corvane's own words and ends the process
/// with status 1. Call before the QApplication is made.
void HoldQtStartMessages();

/// Prints the messages held back (the start went on) and gives Qt its own handler again.
void ReleaseQtStartMessages();

}  // namespace corvane
