#pragma once
// The window procedure through which the output device's notifications arrive.

#include <cstdint>

#include "ui/Toolkit.h"

namespace corvane {

/// Replaces the main window's procedure by PlayerWindowProc and keeps the old one.
void InstallNotificationHook();

/// Handles MM_WOM_OPEN, MM_WOM_CLOSE and MM_WOM_DONE, then passes every message on to the
/// previous procedure and returns its result.
std::intptr_t PlayerWindowProc(WindowHandle window, std::uint32_t msg, std::uintptr_t wParam,
                               std::intptr_t lParam);

}  // namespace corvane
