/*
 * Each scope starts from a reset player and ring and uninstalls its toolkit afterwards.
 */
#include "support/RecordingToolkit.h"

#include "audio/BufferRing.h"
#include "player/PlayerState.h"

namespace corvane::testing {

ToolkitScope::ToolkitScope() {
  Player() = {};
  Ring() = {};
  SetToolkit(&toolkit_);
}

ToolkitScope::~ToolkitScope() { SetToolkit(nullptr); }

}  // namespace corvane::testing
