// Corvane's start on Windows, for now without its window: the command line, the render, the
// help and the version. The window (the system's common controls) comes later; until then a
// file or no argument at all says so and ends.

#include <cstdio>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Console.h"
#include "app/Render.h"

int main(int argc, char* argv[]) {
  const std::vector<std::string> arguments = corvane::ConsoleArguments(argc, argv);
  const corvane::CommandLine command = corvane::ParseCommandLine(arguments);
  switch (command.action) {
    case corvane::CommandLine::Action::Help:
      std::fputs(corvane::UsageText().c_str(), stdout);
      return 0;
    case corvane::CommandLine::Action::Version:
      std::puts(corvane::VersionText().c_str());
      return 0;
    case corvane::CommandLine::Action::Misuse:
      std::fprintf(stderr, "corvane: %s\n%s", command.problem.c_str(),
                   corvane::UsageText().c_str());
      return 2;
    case corvane::CommandLine::Action::Render:
      return corvane::RunRender(command.render);
    case corvane::CommandLine::Action::Window:
      break;
  }
  std::fputs("corvane: la finestra non è ancora disponibile su Windows; usare --render\n", stderr);
  return 2;
}
