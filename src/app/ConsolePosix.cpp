/*
 * Takes the arguments as argv holds them, without conversion, and asks isatty about stderr.
 */
#include <unistd.h>

#include "app/Console.h"

namespace corvane {

std::vector<std::string> ConsoleArguments(int argc, char* argv[]) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

bool ErrorStreamIsTerminal() { return ::isatty(STDERR_FILENO) != 0; }

}  // namespace corvane
