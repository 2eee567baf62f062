#pragma once
// What the status bar says of the loaded file beside its one text, which the player writes:
// its tooltip and its accessible description. Any window shows the same.

#include <string>

namespace corvane {

/// The file the arrays came from and its length in time at its sample rate, in UTF-8:
/// "voce.wav, durata 1:02,5"; that the load was refused when it was;
/// "Nessun file caricato" before any.
std::string LoadedFileSummary();

}  // namespace corvane
