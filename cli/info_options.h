// --help and --version: the two words a user tries first on any command. The programs
// otherwise read no arguments, as on DOS; this answers before the console is opened, so
// neither touches the terminal.
#pragma once

namespace cli {

// What a program says of itself: its name (the first word of --version) and the text
// --help prints, ending in a newline.
struct ProgramInfo {
  const char* name;
  const char* usage;
};

// Returned when the command line asks for neither: the program goes on and ignores it.
constexpr int kNotAnswered = -1;

// Prints the usage, or "name version", to standard output and returns the exit status: 0,
// or 1 when standard output could not be written (the reason on standard error). For a
// program that finds the option elsewhere in its arguments.
int print_help(const ProgramInfo& info);
int print_version(const ProgramInfo& info);

// When the first argument is exactly "--help" or "--version", prints the usage or
// "name version" as print_help and print_version do and returns their exit status.
// Otherwise kNotAnswered.
int answer_info_option(int argc, char** argv, const ProgramInfo& info);

}  // namespace cli
