#pragma once
// Qt's own texts (the file dialog, the message box's buttons, the text boxes' menus) in
// Italian, like the rest of the window, whatever the system's language.

namespace corvane {

/// Installs Qt's Italian translation in the running application; false when it is not
/// installed on this system, and Qt's texts stay English.
bool SpeakItalian();

}  // namespace corvane
