/*
 * Turns the program's arguments into a CommandLine and carries out the actions that need no
 * window. Parsing is one pass from left to right that collects flags, numbers and file names, then
 * checks how they combine once all are known, so options and names may come in any order. Errors
 * are not thrown: they travel as the Misuse action with its text, which RunWithoutWindow prints
 * before the usage. An empty result from RunWithoutWindow tells the caller that the window is
 * wanted.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cstdio>

#include "app/Render.h"

namespace corvane {

namespace {

/// A whole number in [low, high] written in decimal digits alone.
bool ReadNumber(const std::string& text, std::int64_t low, std::int64_t high, std::int64_t& value) {
  // from_chars takes a leading minus by itself, so "-0" would otherwise pass as 0.
  if (text.empty() || text[0] == '+' || text[0] == '-') return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check refuses trailing text: "50x" parses as 50 but stops at the x. A number too large
  // for 64 bits comes back as an error. `value` may already hold an out-of-range number when this
  // returns false, so callers use it only after true.
  return error == std::errc() && end == text.data() + text.size() && value >= low && value <= high;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine command;
  // Returns a copy of `command`, so each caller can end the parse in one statement; fields filled
  // before the mistake stay filled.
  auto misuse = [&](std::string problem) {
    command.action = CommandLine::Action::Misuse;
    command.problem = std::move(problem);
    return command;
  };
  bool options = true;  // until "--": a name after it may start with a dash
  bool render = false;
  bool decode = false;
  std::vector<std::string> names;
  std::string renderOption;  // the first given, to refuse it without --render
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Only the first "--" is dropped; a second one is taken as a file name.
    if (options && argument == "--") {
      options = false;
    } else if (options && (argument == "-h" || argument == "--help")) {
      // Returns at once, so help wins over whatever follows and over the checks after the loop,
      // but not over a mistake already met: "--foo --help" is a misuse.
      command.action = CommandLine::Action::Help;
      return command;
    } else if (options && argument == "--version") {
      command.action = CommandLine::Action::Version;
      return command;
    } else if (options && argument == "--render") {
      render = true;
    } else if (options && argument == "--decode") {
      decode = true;
    } else if (options && (argument == "--cf" || argument == "--pl" || argument == "--ph" ||
                           argument == "--blocks")) {
      if (i + 1 == arguments.size()) return misuse(argument + " vuole un numero");
      // The next argument is consumed whatever it looks like: in "--cf --render" the number's text
      // is "--render", which ReadNumber refuses. A repeated option keeps its last value.
      const std::string& text = arguments[++i];
      std::int64_t value = 0;
      if (argument == "--blocks") {
        if (!ReadNumber(text, 1, kMaxRenderBlocks, value))
          return misuse("--blocks vuole un numero intero da 1 a " +
                        std::to_string(kMaxRenderBlocks) + ", non \"" + text + "\"");
        command.render.blocks = value;
      } else {
        if (!ReadNumber(text, 0, 100, value))
          return misuse(argument + " vuole un numero intero da 0 a 100, non \"" + text + "\"");
        (argument == "--cf"   ? command.render.cutoff
         : argument == "--pl" ? command.render.lowGain
                              : command.render.highGain) = static_cast<std::int32_t>(value);
      }
      // Judged only after the loop, because --render may come later: "--cf 30 --render a.wav
      // b.wav" is valid, with cutoff 30.
      if (renderOption.empty()) renderOption = argument;
    } else if (options && argument.size() > 1 && argument[0] == '-') {
      // A lone "-" has size 1 and falls through to the names.
      return misuse("opzione sconosciuta: " + argument);
    } else {
      names.push_back(argument);
    }
  }
  // A render returns here, before the window's checks, which would refuse its two names and its
  // sliders.
  if (render) {
    if (names.size() != 2) return misuse("--render vuole un file da leggere e uno da scrivere");
    command.action = CommandLine::Action::Render;
    command.render.input = names[0];
    command.render.output = names[1];
    command.render.decode = decode;
    return command;
  }
  if (!renderOption.empty()) return misuse(renderOption + " vale solo con --render");
  if (names.size() > 1) return misuse("si apre un file alla volta");
  if (decode && names.empty()) return misuse("--decode vuole un file da aprire");
  // With no name `file` stays empty and the action stays Window.
  if (!names.empty()) command.file = names[0];
  command.decode = decode;
  return command;
}

std::string UsageText() {
  return "Uso: corvane [FILE]\n"
         "     corvane --decode FILE\n"
         "     corvane --render IN.wav OUT.wav [--decode] [--cf N] [--pl N] [--ph N] [--blocks N]\n"
         "Riproduce un file WAV attraverso un filtro a due bande e ne mostra il segnale.\n"
         "\n"
         "  FILE          il file WAV da aprire all'avvio, come scelto con Apri\n"
         "  --decode      apre FILE (o legge IN.wav) convertito, come \"Apri convertito...\":\n"
         "                qualunque WAV, AIFF, AU, CAF, W64, FLAC, Ogg, Opus o MP3 che la\n"
         "                libreria di decodifica legge, a 16 bit, mono o stereo\n"
         "  --render      scrive in OUT.wav, senza finestra, quello che Play farebbe sentire\n"
         "                di IN.wav: WAV a 16 bit stereo alla frequenza di IN.wav\n"
         "  --cf N        il cursore della frequenza di taglio, da 0 a 100 (50)\n"
         "  --pl N        il cursore del guadagno dei bassi, da 0 a 100 (0: guadagno pieno)\n"
         "  --ph N        il cursore del guadagno degli acuti, da 0 a 100 (0: guadagno pieno)\n"
         "  --blocks N    quanti blocchi di 512 frame (un passaggio sul file, arrotondato)\n"
         "  -h, --help    mostra questo aiuto ed esce\n"
         "  --version     mostra la versione ed esce\n"
         "\n"
         "File letti come si deve: WAV PCM a interi di 8, 16 o 32 bit, mono o stereo, con\n"
         "l'intestazione canonica di 44 byte. Virgola mobile e blocchi come LIST prima dei\n"
         "dati si caricano ma si sentono come rumore o clic; 24 bit PCM e più di due canali\n"
         "come silenzio: la finestra segna in giallo i campi che lo causano, --render li\n"
         "scrive su stderr. WAVE_FORMAT_EXTENSIBLE, testi, file vuoti, MP3 e dati oltre i\n"
         "2 GiB sono rifiutati con \"Indice non compreso nell'intervallo\": l'intestazione,\n"
         "letta com'è, non dà dati da caricare; il messaggio nomina il file e il campo.\n"
         "Per sentirli come si deve: --decode, o \"Apri convertito...\" (Ctrl+Maiusc+O).\n"
         "\n"
         "Stato di uscita: 0 riuscito, 1 errore del render o nessuno schermo grafico,\n"
         "2 riga di comando non valida.\n";
}

std::string VersionText() { return std::string("corvane ") + CORVANE_VERSION; }

// Help and version go to stdout with status 0, a misuse to stderr with 2, so redirected output
// never receives the complaint.
std::optional<int> RunWithoutWindow(const CommandLine& command) {
  switch (command.action) {
    case CommandLine::Action::Help:
      std::fputs(UsageText().c_str(), stdout);
      return 0;
    case CommandLine::Action::Version:
      std::puts(VersionText().c_str());
      return 0;
    case CommandLine::Action::Misuse:
      std::fprintf(stderr, "corvane: %s\n%s", command.problem.c_str(), UsageText().c_str());
      return 2;
    case CommandLine::Action::Render:
      return RunRender(command.render);
    case CommandLine::Action::Window:
      break;
  }
  // Reached only for Window, the one case that breaks out of the switch.
  return std::nullopt;
}

void SayPriorityRefused() {
  std::fputs(
      "corvane: il sistema non concede la priorità elevata; su un computer molto "
      "occupato il suono può interrompersi\n",
      stderr);
}

}  // namespace corvane
