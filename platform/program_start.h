#pragma once
#include <string>

// A desktop program's first look at its command line and its desktop,
// before the toolkit starts: the toolkit would take --help for a start,
// and stops on an assertion when no X display answers.
namespace s_core::s_platform {

// True when an argument is --help or -h; `usage` is then printed on the
// standard output, and the program ends having done nothing else.
bool answers_help(int argc, char** argv, const char* usage);

// Empty when an X display answers; otherwise the sentence that says none
// does and how to run `program` all the same, for the standard error and
// the program's log. A program that makes Xlib thread-safe does so first.
std::string missing_display(const char* program);

// Both in turn for a program that keeps no log of them: 0 once --help was
// answered, 1 once the missing display was said on the standard error, -1
// when the program goes on to start.
int answer_before_toolkit(int argc, char** argv, const char* program, const char* usage);

} // namespace s_core::s_platform
