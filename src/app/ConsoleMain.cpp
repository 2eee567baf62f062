// Corvane's start on Windows, for now without its window: the command line, the render, the
// help and the version. The window (the system's common controls) comes later; until then a
// file or no argument at all says so and ends.

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Console.h"

int main(int argc, char* argv[]) {
  const std::vector<std::string> arguments = corvane::ConsoleArguments(argc, argv);
  const corvane::CommandLine command = corvane::ParseCommandLine(arguments);
  if (const std::optional<int> status = corvane::RunWithoutWindow(command)) return *status;
  std::fputs("corvane: la finestra non è ancora disponibile su Windows; usare --render\n", stderr);
  return 2;
}
