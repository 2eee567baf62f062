// What Corvane's window shows, read from the outside as assistive tools read it: the window
// tree of the running program (classes, places in the inner area, styles, texts, trackbar
// settings, the focus and the tab order) and the dialogs it has open, as one JSON object on
// stdout. Run under the same wine prefix as the program; the window tests compare it with the
// form.
//   window-tree.exe       exit 1 when no Corvane window is there

#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Json(const std::wstring& text) {
  std::string out = "\"";
  for (const wchar_t c : text) {
    if (c == L'"' || c == L'\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c > 0x7E) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::wstring TextOf(HWND hwnd) {
  wchar_t text[1024] = {};
  DWORD_PTR length = 0;
  // WM_GETTEXT crosses processes; a status bar answers with its first part. Only the length it
  // returns was written.
  if (!::SendMessageTimeoutW(hwnd, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_NORMAL,
                             10000, &length) ||
      length >= 1024)
    return {};
  return std::wstring(text, length);
}

std::wstring ClassOf(HWND hwnd) {
  wchar_t name[128] = {};
  ::GetClassNameW(hwnd, name, 128);
  return name;
}

LRESULT Ask(HWND hwnd, UINT msg, WPARAM wParam = 0) {
  DWORD_PTR result = 0;
  ::SendMessageTimeoutW(hwnd, msg, wParam, 0, SMTO_NORMAL, 10000, &result);
  return static_cast<LRESULT>(result);
}

std::string Control(HWND main, HWND hwnd) {
  RECT r{};
  ::GetWindowRect(hwnd, &r);
  ::MapWindowPoints(HWND_DESKTOP, main, reinterpret_cast<POINT*>(&r), 2);
  const std::wstring className = ClassOf(hwnd);
  char head[256];
  std::snprintf(head, sizeof head,
                "{\"id\":%d,\"rect\":[%ld,%ld,%ld,%ld],\"style\":%lu,\"exstyle\":%lu,",
                ::GetDlgCtrlID(hwnd), r.left, r.top, r.right, r.bottom,
                static_cast<unsigned long>(::GetWindowLongW(hwnd, GWL_STYLE)),
                static_cast<unsigned long>(::GetWindowLongW(hwnd, GWL_EXSTYLE)));
  std::string out = head;
  out += "\"class\":" + Json(className) + ",\"text\":" + Json(TextOf(hwnd));
  if (_wcsicmp(className.c_str(), TRACKBAR_CLASSW) == 0) {
    char more[160];
    std::snprintf(
        more, sizeof more,
        ",\"min\":%lld,\"max\":%lld,\"pos\":%lld,\"line\":%lld,\"page\":%lld,\"tics\":%lld",
        static_cast<long long>(Ask(hwnd, TBM_GETRANGEMIN)),
        static_cast<long long>(Ask(hwnd, TBM_GETRANGEMAX)),
        static_cast<long long>(Ask(hwnd, TBM_GETPOS)),
        static_cast<long long>(Ask(hwnd, TBM_GETLINESIZE)),
        static_cast<long long>(Ask(hwnd, TBM_GETPAGESIZE)),
        static_cast<long long>(Ask(hwnd, TBM_GETNUMTICS)));
    out += more;
  }
  return out + "}";
}

struct Search {
  DWORD thread;
  std::vector<HWND> found, tips;
};

}  // namespace

int main() {
  HWND main = ::FindWindowW(L"CorvaneMainWindow", nullptr);
  if (main == nullptr) {
    std::puts("{}");
    return 1;
  }
  const DWORD thread = ::GetWindowThreadProcessId(main, nullptr);
  RECT inner{};
  ::GetClientRect(main, &inner);
  GUITHREADINFO gui{};
  gui.cbSize = sizeof gui;
  ::GetGUIThreadInfo(thread, &gui);
  std::printf("{\"title\":%s,\"inner\":[%ld,%ld],\"zoomed\":%d,\"iconic\":%d,\"visible\":%d,",
              Json(TextOf(main)).c_str(), inner.right, inner.bottom, ::IsZoomed(main) ? 1 : 0,
              ::IsIconic(main) ? 1 : 0, ::IsWindowVisible(main) ? 1 : 0);
  RECT frame{};
  ::GetWindowRect(main, &frame);
  std::printf("\"frame\":[%ld,%ld,%ld,%ld],", frame.left, frame.top, frame.right, frame.bottom);
  std::printf("\"focus\":%d,", gui.hwndFocus != nullptr ? ::GetDlgCtrlID(gui.hwndFocus) : 0);

  std::printf("\"controls\":[");
  bool first = true;
  for (HWND child = ::GetWindow(main, GW_CHILD); child != nullptr;
       child = ::GetWindow(child, GW_HWNDNEXT)) {
    std::printf("%s%s", first ? "" : ",", Control(main, child).c_str());
    first = false;
  }
  // The order Tab takes from the first control that takes it, once round.
  std::printf("],\"tab\":[");
  HWND start = ::GetNextDlgTabItem(main, nullptr, FALSE);
  HWND at = start;
  for (int n = 0; at != nullptr && n < 64; ++n) {
    std::printf("%s%d", n == 0 ? "" : ",", ::GetDlgCtrlID(at));
    at = ::GetNextDlgTabItem(main, at, FALSE);
    if (at == start) break;
  }

  // The dialogs of the window's thread: the open dialog, a message box.
  Search search{thread, {}, {}};
  ::EnumWindows(
      [](HWND hwnd, LPARAM lParam) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lParam);
        if (::GetWindowThreadProcessId(hwnd, nullptr) != s->thread || !::IsWindowVisible(hwnd))
          return TRUE;
        if (ClassOf(hwnd) == L"#32770") s->found.push_back(hwnd);
        if (_wcsicmp(ClassOf(hwnd).c_str(), TOOLTIPS_CLASSW) == 0) s->tips.push_back(hwnd);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  std::printf("],\"dialogs\":[");
  for (std::size_t i = 0; i < search.found.size(); ++i) {
    HWND dialog = search.found[i];
    RECT place{};
    ::GetWindowRect(dialog, &place);
    std::printf("%s{\"title\":%s,\"rect\":[%ld,%ld,%ld,%ld],\"icon\":", i == 0 ? "" : ",",
                Json(TextOf(dialog)).c_str(), place.left, place.top, place.right, place.bottom);
    bool icon = false;
    std::string texts;
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
      const LONG style = ::GetWindowLongW(child, GWL_STYLE);
      if (_wcsicmp(ClassOf(child).c_str(), L"Static") == 0 && (style & SS_TYPEMASK) == SS_ICON)
        icon = true;
      if (!::IsWindowVisible(child)) continue;
      if (!texts.empty()) texts += ',';
      texts += Json(TextOf(child));
    }
    std::printf("%d,\"texts\":[%s]}", icon ? 1 : 0, texts.c_str());
  }
  // The tooltip on the screen, if any.
  std::printf("],\"tips\":[");
  for (std::size_t i = 0; i < search.tips.size(); ++i)
    std::printf("%s%s", i == 0 ? "" : ",", Json(TextOf(search.tips[i])).c_str());
  std::printf("]}\n");
  return 0;
}
