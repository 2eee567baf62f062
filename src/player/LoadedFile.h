#pragma once
// Which file the player's arrays came from, for what the window tells about it: the status
// bar's tooltip and a failed Play's message.

#include <string>

namespace corvane {

struct LoadedFile {
  std::string Path;     // the last file a load started on; empty before any
  bool Loaded = false;  // its load ended in "File caricato"
};

/// The record; process-wide, empty at start.
LoadedFile& CurrentFile();

/// The last component of `path`: what the user chose, without the folders, for a text (bytes
/// that are not UTF-8 escaped, as PrintableName does).
std::string FileNameOf(const std::string& path);

}  // namespace corvane
