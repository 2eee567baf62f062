/*
 * Replaces the context menu of the subclassed controls with one built afresh at each request. The
 * subclass procedure takes WM_CONTEXTMENU and passes everything else down the chain; the menu's
 * state is read from the control and the clipboard just before it opens. The chosen edit command
 * goes back to the same control as a message, while the reopen item runs a command of the program.
 */
#include "ui/win32/MainWindow.h"

#include <windows.h>

#include <commctrl.h>
#include <windowsx.h>

#include <string>

#include "player/Failure.h"
#include "ui/Form.h"
#include "ui/win32/Text.h"
#include "ui/win32/WindowParts.h"
#include "wave/DecodedOpen.h"
#include "wave/WaveLoader.h"

// The context menus of the header boxes and of the scope.

namespace corvane::win32 {

LRESULT CALLBACK MainWindow::BoxProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                          UINT_PTR, DWORD_PTR window) {
  if (msg == WM_CONTEXTMENU) {
    // `window` is the subclass's reference data, the MainWindow itself. Exceptions must end here,
    // since the caller is the system; returning 0 without DefSubclassProc keeps the control's own
    // menu from opening too.
    Swallowed([&] { reinterpret_cast<MainWindow*>(window)->ShowContextMenu(hwnd, lParam); });
    return 0;
  }
  return ::DefSubclassProc(hwnd, msg, wParam, lParam);
}

void MainWindow::ShowContextMenu(HWND target, LPARAM at) {
  const bool box = target != picture_->Handle();
  HMENU menu = ::CreatePopupMenu();
  if (menu == nullptr) return;
  if (box) {
    // The edit menu a box has of its own, in the same order.
    DWORD start = 0, end = 0;
    ::SendMessageW(target, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                   reinterpret_cast<LPARAM>(&end));
    // A bare caret gives equal ends: 3 and 3 grays Cut, Copy and Delete, 3 and 7 enables them.
    const UINT selected = start != end ? MF_ENABLED : MF_GRAYED;
    const UINT canUndo = ::SendMessageW(target, EM_CANUNDO, 0, 0) ? MF_ENABLED : MF_GRAYED;
    const UINT canPaste = ::IsClipboardFormatAvailable(CF_UNICODETEXT) ? MF_ENABLED : MF_GRAYED;
    ::AppendMenuW(menu, MF_STRING | canUndo, kMenuUndo, L"&Annulla");
    ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(menu, MF_STRING | selected, kMenuCut, L"&Taglia");
    ::AppendMenuW(menu, MF_STRING | selected, kMenuCopy, L"&Copia");
    ::AppendMenuW(menu, MF_STRING | canPaste, kMenuPaste, L"I&ncolla");
    ::AppendMenuW(menu, MF_STRING | selected, kMenuDelete, L"&Elimina");
    ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(menu, MF_STRING, kMenuSelectAll, L"Seleziona &tutto");
    ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  }
  // Its first letter is the item's key.
  const std::wstring reopen = L"&" + Wide(std::string(form::kReopenDecodedItem));
  ::AppendMenuW(menu, MF_STRING | (LastOpenedPath().empty() ? MF_GRAYED : MF_ENABLED),
                kMenuReopenDecoded, reopen.c_str());
  POINT point{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
  if (at == -1) {  // from the keyboard (Shift+F10, the menu key): at the control's corner
    RECT bounds{};
    ::GetWindowRect(target, &bounds);
    point = {bounds.left, bounds.bottom};
  }
  // TPM_RETURNCMD gives the chosen id back here instead of posting WM_COMMAND, so the menu can be
  // destroyed before the command runs. Dismissing it gives 0, which falls to the default case.
  const auto chosen = static_cast<int>(::TrackPopupMenu(
      menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, point.x, point.y, 0, hwnd_, nullptr));
  ::DestroyMenu(menu);
  switch (chosen) {
    case kMenuUndo:
      ::SendMessageW(target, WM_UNDO, 0, 0);
      break;
    case kMenuCut:
      ::SendMessageW(target, WM_CUT, 0, 0);
      break;
    case kMenuCopy:
      ::SendMessageW(target, WM_COPY, 0, 0);
      break;
    case kMenuPaste:
      ::SendMessageW(target, WM_PASTE, 0, 0);
      break;
    case kMenuDelete:
      ::SendMessageW(target, WM_CLEAR, 0, 0);
      break;
    case kMenuSelectAll:
      ::SendMessageW(target, EM_SETSEL, 0, -1);
      break;
    case kMenuReopenDecoded:
      // Caught here rather than only in BoxProcedure, so that the accessible texts are updated
      // even when reopening throws.
      Swallowed(ReopenDecodedCommand);
      UpdateAccessibleTexts();
      break;
    default:
      break;
  }
}

}  // namespace corvane::win32
