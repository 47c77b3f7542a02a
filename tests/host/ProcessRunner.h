#pragma once

#include <string>
#include <vector>

/** What a finished program left: its exit code (-1 when a signal ended it) and output. */
struct ProcessResult
{
    int exitCode = -1;
    bool crashed = false;
    std::string out, err;
};

/** Runs a program with the given arguments, without a shell, and waits for it. */
ProcessResult runProcess (const std::string& program, const std::vector<std::string>& args);

/** A path in the system's temporary folder, unique to this test process. */
std::string temporaryPath (const std::string& name);
