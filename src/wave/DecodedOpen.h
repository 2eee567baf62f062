#pragma once
// The decoded open, beside Apri: a file of any kind the installed decoder reads becomes a
// canonical image (DecodedImage.h) that the unchanged OpenPath loads, so that everything after
// it is what Apri does with a canonical file. The commands of both windows live here; each
// window only wires its keys and menus to them.

#include <string>

namespace corvane {

/// Decodes `path` and loads its image. While it decodes, the status bar shows the percentage
/// and the window is pumped; CancelDecodedOpen (Stop, Escape) or a newer open ends it and
/// leaves the player as it was. A file the decoder cannot read, too long for an image or
/// changed while decoding is refused in the status bar and an "Errore" box. Never throws.
void OpenDecodedPath(const std::string& path);

/// "Apri convertito...": the decoder's dialog, then OpenDecodedPath. Ends silently when the
/// dialog is cancelled.
void OpenDecodedCommand();

/// "Riapri convertito": OpenDecodedPath of the file last opened, by either open; nothing
/// before the first.
void ReopenDecodedCommand();

/// Whether a decoded open is running (in a pump of the window).
bool DecodedOpenRunning();

/// Ends a running decoded open at its next pump, leaving the player as it was.
void CancelDecodedOpen();

/// How to hear `path` as meant, for a marked box or a refused load: the keys and the menu of
/// the decoded open; empty when no decoder is installed or it cannot read the file.
std::string DecodedOpenHint(const std::string& path);

}  // namespace corvane
