#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane {
namespace {

using Action = CommandLine::Action;

TEST(ParseCommandLine, ReadsAFileHelpTheVersionAndRefusesTheRest) {
  const struct {
    std::vector<std::string> arguments;
    Action action;
    std::string file;
  } cases[] = {
      {{}, Action::Window, ""},
      {{"canzone.wav"}, Action::Window, "canzone.wav"},
      {{"/tmp/\xE9t\xE9.wav"}, Action::Window, "/tmp/\xE9t\xE9.wav"},  // bytes, not UTF-8
      {{"--", "-strano.wav"}, Action::Window, "-strano.wav"},
      {{"-"}, Action::Window, "-"},
      {{"--help"}, Action::Help, ""},
      {{"canzone.wav", "-h"}, Action::Help, ""},
      {{"--version"}, Action::Version, ""},
      {{"--volume"}, Action::Misuse, ""},
      {{"-x", "--help"}, Action::Misuse, ""},  // the first word decides
      {{"uno.wav", "due.wav"}, Action::Misuse, ""},
      {{"--", "--help"}, Action::Window, "--help"},
  };
  for (const auto& c : cases) {
    std::string words;
    for (const std::string& a : c.arguments) words += a + " ";
    const CommandLine command = ParseCommandLine(c.arguments);
    EXPECT_EQ(command.action, c.action) << words;
    if (c.action == Action::Window) {
      EXPECT_EQ(command.file, c.file) << words;
    }
    EXPECT_EQ(command.problem.empty(), c.action != Action::Misuse) << words;
  }
  EXPECT_EQ(ParseCommandLine({"--volume"}).problem, "opzione sconosciuta: --volume");
}

}  // namespace
}  // namespace corvane
