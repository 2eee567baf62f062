#pragma once
// The folder the open dialogs start in, kept in the user's settings between sessions.

#include <QString>
#include <string>

#include "ui/Form.h"

namespace corvane {

class SettingsFolder : public form::LastFolder {
 public:
  void Remember(const std::string& path) override;
  /// That of the last file opened, in this session or an earlier one; before any, the user's
  /// music folder, or else the home folder.
  QString DialogFolder() const;
};

}  // namespace corvane
