#include "app/CommandLine.h"

namespace corvane {

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine command;
  auto misuse = [&](std::string problem) {
    command.action = CommandLine::Action::Misuse;
    command.problem = std::move(problem);
    return command;
  };
  bool options = true;  // until "--": a name after it may start with a dash
  bool haveFile = false;
  for (const std::string& argument : arguments) {
    if (options && argument == "--") {
      options = false;
    } else if (options && (argument == "-h" || argument == "--help")) {
      command.action = CommandLine::Action::Help;
      return command;
    } else if (options && argument == "--version") {
      command.action = CommandLine::Action::Version;
      return command;
    } else if (options && argument.size() > 1 && argument[0] == '-') {
      return misuse("opzione sconosciuta: " + argument);
    } else if (haveFile) {
      return misuse("si apre un file alla volta");
    } else {
      command.file = argument;
      haveFile = true;
    }
  }
  return command;
}

std::string UsageText() {
  return "Uso: corvane [FILE]\n"
         "Riproduce un file WAV attraverso un filtro a due bande e ne mostra il segnale.\n"
         "\n"
         "  FILE          il file WAV da aprire all'avvio, come scelto con Apri\n"
         "  -h, --help    mostra questo aiuto ed esce\n"
         "  --version     mostra la versione ed esce\n";
}

std::string VersionText() { return std::string("corvane ") + CORVANE_VERSION; }

}  // namespace corvane
