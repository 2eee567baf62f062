#include "audio/winmm/ThreadPriority.h"

#include <windows.h>

#include <avrt.h>

namespace corvane {

bool RaiseThreadPriority() {
  DWORD taskIndex = 0;
  // The registration lasts as long as the thread: nothing to revert.
  if (::AvSetMmThreadCharacteristicsW(L"Audio", &taskIndex) != nullptr) return true;
  return ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_HIGHEST) != 0;
}

}  // namespace corvane
