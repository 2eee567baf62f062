#pragma once

namespace corvane {

/// What the window does once, before it is first shown: the notification hook, then the three
/// slider mappings.
void RunStartUp();

}  // namespace corvane
