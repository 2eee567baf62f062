#pragma once
// The window procedure through which the output device's notifications arrive.

#include <cstdint>

#include "ui/Toolkit.h"

namespace corvane {

/// Replaces the main window's procedure by PlayerWindowProc and keeps the old one.
void InstallNotificationHook();

/// The status text while the playing device is lost and looked for again.
inline constexpr const char* kDeviceLostText =
    "Dispositivo audio non più disponibile: nuovo tentativo in corso...";

/// Handles MM_WOM_OPEN, MM_WOM_CLOSE and MM_WOM_DONE, and the notices of a device lost and back
/// (about the playing device only), then passes every message on to the previous procedure and
/// returns its result.
std::intptr_t PlayerWindowProc(WindowHandle window, std::uint32_t msg, std::uintptr_t wParam,
                               std::intptr_t lParam);

}  // namespace corvane
