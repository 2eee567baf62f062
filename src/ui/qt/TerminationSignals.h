#pragma once
// Ctrl+C in the terminal and SIGTERM from the session end the program as closing its window
// does, so that the device is closed and the audio thread joined on the way out.

class QWidget;

namespace corvane {

/// From now on SIGINT and SIGTERM close `window` and quit the application from its event loop.
/// The handlers fire once: a second signal acts as if none were installed, so a program that
/// does not get to its event loop can still be ended. Returns false when they cannot be set up.
bool CloseOnTerminationSignals(QWidget& window);

}  // namespace corvane
