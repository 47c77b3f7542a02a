#include "ProcessRunner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>

extern char** environ;

namespace
{
    std::string readAndRemove (const std::string& path)
    {
        std::string text;
        {
            std::ifstream stream (path);
            text.assign (std::istreambuf_iterator<char> (stream), std::istreambuf_iterator<char>());
        }
        std::remove (path.c_str());
        return text;
    }
}

ProcessResult runProcess (const std::string& program, const std::vector<std::string>& args)
{
    const auto stem = "/tmp/quorvane-process-" + std::to_string (getpid());
    const auto outPath = stem + ".out", errPath = stem + ".err";

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen (&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);

    std::vector<std::string> words { program };
    words.insert (words.end(), args.begin(), args.end());
    std::vector<char*> argv;

    for (auto& word : words)
        argv.push_back (word.data());

    argv.push_back (nullptr);

    ProcessResult result;
    pid_t child = 0;

    if (posix_spawn (&child, program.c_str(), &actions, nullptr, argv.data(), environ) == 0)
    {
        int status = 0;
        waitpid (child, &status, 0);
        result.crashed = WIFSIGNALED (status);
        result.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    }

    posix_spawn_file_actions_destroy (&actions);
    result.out = readAndRemove (outPath);
    result.err = readAndRemove (errPath);
    return result;
}
