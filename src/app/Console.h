#pragma once
// What the command line and the render ask of the console, in each system's form.

#include <string>
#include <vector>

namespace corvane {

/// The arguments after the program's name, in UTF-8, as file names are passed around. On
/// Windows they come from the wide command line (argv holds them in the ANSI code page), and
/// the console is set to show UTF-8 from here on.
std::vector<std::string> ConsoleArguments(int argc, char* argv[]);

/// Whether stderr is a terminal (a console window on Windows), where a progress bar belongs.
bool ErrorStreamIsTerminal();

}  // namespace corvane
