#pragma once
// What the files of the Windows main window share: the controls' and commands' identifiers,
// the messages and timers it posts itself.

#include <windows.h>

#include "ui/Form.h"

namespace corvane::win32 {

// Control identifiers; none is IDOK or IDCANCEL, which the dialog keys send: Enter and Escape
// click nothing, as no button is a default or cancel button.
enum : int {
  kIdApri = 101,
  kIdPlay,
  kIdPause,
  kIdStop,
  kIdSlCF,
  kIdSlPL,
  kIdSlPH,
  kIdPicture,
  kIdStatusBar,
  kIdText = 120,   // Text1 .. Text13
  kIdLabel = 140,  // Label1 .. Label13
  kShortcutOpen = 201,
  kShortcutQuit,
  kShortcutOpenDecoded,
  kShortcutCancel,
  // The context menu's items.
  kMenuUndo = 301,
  kMenuCut,
  kMenuCopy,
  kMenuPaste,
  kMenuDelete,
  kMenuSelectAll,
  kMenuReopenDecoded,
};

inline constexpr UINT kOpenPendingFile = WM_APP + 2;
inline constexpr UINT_PTR kHideSliderTip = 1;  // the timer that takes a slider's value tip away
inline constexpr UINT_PTR kSliderTipId = 0x534C4954;  // the tracking tool beside a slider's thumb
inline constexpr UINT kSliderTipMs = 1500;
inline constexpr COLORREF ColourRef(form::Rgb rgb) { return RGB(rgb.red, rgb.green, rgb.blue); }

/// The trackbars' own procedure, which SliderProcedure passes every message on to.
inline WNDPROC trackbarProcedure = nullptr;

/// The identifier of the command a shortcut sends.
int ShortcutId(form::Command command);

}  // namespace corvane::win32
