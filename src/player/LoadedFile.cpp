/*
 * Keeps one record of the last file, built at the first call, and cuts paths down to their last
 * component.
 */
#include "player/LoadedFile.h"

#include "player/Failure.h"

namespace corvane {

LoadedFile& CurrentFile() {
  static LoadedFile file;
  return file;
}

std::string FileNameOf(const std::string& path) {
#ifdef _WIN32
  const std::size_t slash = path.find_last_of("/\\");
#else
  const std::size_t slash = path.rfind('/');
#endif
  return PrintableName(slash == std::string::npos ? path : path.substr(slash + 1));
}

}  // namespace corvane
