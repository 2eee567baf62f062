#pragma once
// The folder the open dialogs start in, kept in the user's part of the registry between
// sessions.

#include <string>

#include "ui/Form.h"

namespace corvane::win32 {

class RegistryFolder : public form::LastFolder {
 public:
  /// `path` is UTF-8; a path whose folder cannot be found is not remembered.
  void Remember(const std::string& path) override;
  /// That of the last file opened, in this session or an earlier one; before any, the user's
  /// Music folder, else the profile; empty when none is there.
  std::wstring DialogFolder() const;
};

}  // namespace corvane::win32
