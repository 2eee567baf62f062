/*
 * Feeds word lists to ParseCommandLine and compares the CommandLine it returns: the action chosen,
 * the file or render settings that go with it, and the problem text of a refused command. Rows sit
 * in tables, each parsed on its own, so no state passes from one to the next. Problem texts are
 * compared whole, so rewording a message in the parser means changing it here too.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane {
namespace {

using Action = CommandLine::Action;

// A word that starts with a dash is an option, except a lone "-", which is a file name, and
// whatever follows "--": after it even "--help" is a file to open. Help also wins over a file
// already read, as in "canzone.wav -h".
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
    // The file counts only when a window is to open; in the other rows the empty string is just a
    // filler.
    if (c.action == Action::Window) {
      EXPECT_EQ(command.file, c.file) << words;
    }
    // A problem text goes with Misuse and with no other action, so a caller can rely on either
    // one.
    EXPECT_EQ(command.problem.empty(), c.action != Action::Misuse) << words;
  }
  EXPECT_EQ(ParseCommandLine({"--volume"}).problem, "opzione sconosciuta: --volume");
}

TEST(ParseCommandLine, ReadsARenderWithItsSlidersAndBlocks) {
  const CommandLine plain = ParseCommandLine({"--render", "in.wav", "out.wav"});
  ASSERT_EQ(plain.action, Action::Render);
  EXPECT_EQ(plain.render.input, "in.wav");
  EXPECT_EQ(plain.render.output, "out.wav");
  EXPECT_EQ(plain.render.cutoff, 50);
  EXPECT_EQ(plain.render.lowGain, 0);
  EXPECT_EQ(plain.render.highGain, 0);
  // -1 lies outside the 1 to 2097151 that --blocks accepts, so "not given" cannot be confused with
  // a count that was asked for.
  EXPECT_EQ(plain.render.blocks, -1);

  // Options may stand before, between and after the two files. Here --cf comes before --render, so
  // the parser cannot refuse it on sight as an option without a render. The values 100 and 0 are
  // the two ends of the slider range, both accepted.
  const CommandLine full = ParseCommandLine(
      {"--cf", "100", "--render", "in.wav", "--pl", "0", "out.wav", "--ph", "37", "--blocks", "9"});
  ASSERT_EQ(full.action, Action::Render);
  EXPECT_EQ(full.render.output, "out.wav");
  EXPECT_EQ(full.render.cutoff, 100);
  EXPECT_EQ(full.render.lowGain, 0);
  EXPECT_EQ(full.render.highGain, 37);
  EXPECT_EQ(full.render.blocks, 9);

  // The numbers sit just outside their ranges: 101 and -1 for 0 to 100, 0 and 2097152 for 1 to
  // 2097151. "-1" is taken as the value of --pl rather than as another option, and "5x" is refused
  // whole instead of being read as 5.
  const struct {
    std::vector<std::string> arguments;
    std::string problem;
  } misuses[] = {
      {{"--render", "in.wav"}, "--render vuole un file da leggere e uno da scrivere"},
      {{"--render", "a", "b", "c"}, "--render vuole un file da leggere e uno da scrivere"},
      {{"--render", "a", "b", "--cf"}, "--cf vuole un numero"},
      {{"--render", "a", "b", "--cf", "101"},
       "--cf vuole un numero intero da 0 a 100, non \"101\""},
      {{"--render", "a", "b", "--pl", "-1"}, "--pl vuole un numero intero da 0 a 100, non \"-1\""},
      {{"--render", "a", "b", "--ph", "5x"}, "--ph vuole un numero intero da 0 a 100, non \"5x\""},
      {{"--render", "a", "b", "--blocks", "0"},
       "--blocks vuole un numero intero da 1 a 2097151, non \"0\""},
      {{"--render", "a", "b", "--blocks", "2097152"},
       "--blocks vuole un numero intero da 1 a 2097151, non \"2097152\""},
      {{"in.wav", "--cf", "20"}, "--cf vale solo con --render"},
  };
  for (const auto& m : misuses) {
    const CommandLine command = ParseCommandLine(m.arguments);
    EXPECT_EQ(command.action, Action::Misuse) << m.problem;
    EXPECT_EQ(command.problem, m.problem);
  }
}

TEST(ParseCommandLine, DecodeOpensTheFileOrTheRenderDecoded) {
  const struct {
    std::vector<std::string> arguments;
    Action action;
    bool decode;  // of the window, or of the render
    std::string problem;
  } cases[] = {
      {{"--decode", "brano.flac"}, Action::Window, true, ""},
      {{"brano.flac", "--decode"}, Action::Window, true, ""},
      {{"brano.wav"}, Action::Window, false, ""},
      {{"--render", "in.aiff", "out.wav", "--decode"}, Action::Render, true, ""},
      {{"--decode", "--render", "in.aiff", "out.wav", "--cf", "7"}, Action::Render, true, ""},
      {{"--render", "in.wav", "out.wav"}, Action::Render, false, ""},
      {{"--decode"}, Action::Misuse, false, "--decode vuole un file da aprire"},
      {{"--decode", "a", "b"}, Action::Misuse, false, "si apre un file alla volta"},
  };
  for (const auto& c : cases) {
    std::string words;
    for (const std::string& a : c.arguments) words += a + " ";
    const CommandLine command = ParseCommandLine(c.arguments);
    EXPECT_EQ(command.action, c.action) << words;
    // Compared in every row, so an accepted command must also leave the problem empty.
    EXPECT_EQ(command.problem, c.problem) << words;
    // The flag lives in two places: a render carries its own, any other action uses the command's.
    // The refused rows therefore read the command's flag and expect it to be false, even though
    // --decode was typed.
    EXPECT_EQ(c.action == Action::Render ? command.render.decode : command.decode, c.decode)
        << words;
  }
}

}  // namespace
}  // namespace corvane
