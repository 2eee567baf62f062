/*
 * Win32 calls give the file tests a pipe nobody writes to, a file that cannot be opened and a
 * shortened file. Share modes decide what another open handle may do meanwhile: none while a file
 * is to be unreadable, all while it is cut.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "support/SystemAccess.h"

namespace corvane::testing {

namespace {
std::wstring Wide(const std::string& utf8) {
  // The char8_t string makes the path decode as UTF-8 rather than in the ANSI code page.
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end())).wstring();
}
}  // namespace

std::string MakeNamedPipe(const TempDir&) {
  // Together with the process id this keeps names distinct between calls and between test
  // processes running at once.
  static std::atomic<int> serial{0};
  const std::string name = "\\\\.\\pipe\\corvane-test-" + std::to_string(::GetCurrentProcessId()) +
                           "-" + std::to_string(serial++);
  // The server end stays open, so the name exists and a client can connect to it.
  const HANDLE server = ::CreateNamedPipeW(Wide(name).c_str(), PIPE_ACCESS_OUTBOUND,
                                           PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
  // EXPECT, since ASSERT returns without a value and cannot be used here.
  EXPECT_NE(server, INVALID_HANDLE_VALUE) << ::GetLastError();
  return name;
}

void WhileUnreadable(const std::string& path, const std::function<void()>& work) {
  const HANDLE holder = ::CreateFileW(Wide(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
  // Stops before `work` runs, which would otherwise see a readable file.
  ASSERT_NE(holder, INVALID_HANDLE_VALUE) << ::GetLastError();
  work();
  ::CloseHandle(holder);
}

void CutFile(const std::string& path, std::int64_t size) {
  // Shares everything, as the loader does, so that both handles can be open at once.
  const HANDLE handle = ::CreateFileW(Wide(path).c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE) << ::GetLastError();
  LARGE_INTEGER end{};
  end.QuadPart = size;
  // SetEndOfFile cuts at the file pointer, so the pointer has to move first.
  EXPECT_TRUE(::SetFilePointerEx(handle, end, nullptr, FILE_BEGIN));
  EXPECT_TRUE(::SetEndOfFile(handle)) << ::GetLastError();
  ::CloseHandle(handle);
}

}  // namespace corvane::testing
