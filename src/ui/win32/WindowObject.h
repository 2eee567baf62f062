#pragma once
// A window's C++ object rides in its GWLP_USERDATA: CreateWindowExW is given the object as its
// creation parameter, and the window's procedure finds it again for every message.
#include <windows.h>

namespace corvane::win32 {

/// The object of `hwnd`, of class T. At WM_NCCREATE, the first message that carries it, the
/// object is bound to the window and its `handle` member set, before any other message needs
/// it; nullptr for the few messages that come earlier.
template <typename T>
T* WindowObject(HWND hwnd, UINT msg, LPARAM lParam, HWND T::*handle) {
  if (msg == WM_NCCREATE) {
    auto* created = static_cast<T*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    created->*handle = hwnd;
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
  }
  return reinterpret_cast<T*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

}  // namespace corvane::win32
