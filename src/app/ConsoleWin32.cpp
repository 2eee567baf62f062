/*
 * Rebuilds the arguments in UTF-8 from the wide command line and switches console output to UTF-8;
 * argv is the fallback when Windows cannot split that line.
 */
#include <io.h>
#include <windows.h>

#include <shellapi.h>

#include <cstdio>

#include "app/Console.h"

namespace corvane {

std::vector<std::string> ConsoleArguments(int argc, char* argv[]) {
  ::SetConsoleOutputCP(CP_UTF8);
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) {
    // With a length of -1 the count includes the terminating NUL: "abc" gives 4, and the resize
    // below brings it back to 3.
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
    std::string argument(static_cast<std::size_t>(bytes > 0 ? bytes : 1), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, argument.data(), bytes, nullptr, nullptr);
    argument.resize(argument.size() - 1);  // the terminating NUL
    arguments.push_back(std::move(argument));
  }
  ::LocalFree(wide);
  return arguments;
}

bool ErrorStreamIsTerminal() { return ::_isatty(::_fileno(stderr)) != 0; }

}  // namespace corvane
