#pragma once

#include <ostream>
#include <string>
#include <vector>

/** Runs one command line of the bundled host (the words after the program name),
    writing its report to out and its errors to err. Returns the exit code:
    0 on success, 1 when the command failed, 2 for a malformed command line. */
int runHostCommand (const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
