/*
 * Runs another program to its end and hands back its exit code, whether it crashed, and what it
 * wrote to standard output and standard error. The two streams go to temporary files, not pipes,
 * so a child with much output cannot stall on a full pipe while the parent waits. One of two
 * platform versions of runAndWait starts the child and fills in the result; runProcess then reads
 * the files back and deletes them, which has to come after the wait.
 */
#include "ProcessRunner.h"

#if defined (_WIN32)
 #include <windows.h>
#else
 #include <fcntl.h>
 #include <spawn.h>
 #include <sys/wait.h>
 #include <unistd.h>

// POSIX leaves the declaration of this variable to the program; it is passed on so that the child
// inherits the environment.
extern char** environ;
#endif

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
    std::string readAndRemove (const std::string& path)
    {
        // The inner scope closes the stream before the removal, since Windows does not delete a
        // file that is still open this way. A file that cannot be opened gives an empty text.
        std::string text;
        {
            std::ifstream stream (path);
            text.assign (std::istreambuf_iterator<char> (stream), std::istreambuf_iterator<char>());
        }
        std::remove (path.c_str());
        return text;
    }

    int processId()
    {
       #if defined (_WIN32)
        return (int) GetCurrentProcessId();
       #else
        return (int) getpid();
       #endif
    }

   #if defined (_WIN32)
    /** One word of a command line, quoted so that the C runtime's parser reads it back unchanged. */
    std::wstring quoteArgument (const std::wstring& word)
    {
        // An empty word still needs quotes, or it would vanish from the command line.
        if (! word.empty() && word.find_first_of (L" \t\"") == std::wstring::npos)
            return word;

        std::wstring quoted = L"\"";
        size_t backslashes = 0;

        for (const auto c : word)
        {
            if (c == L'\\')
            {
                ++backslashes;
                continue;
            }

            // Backslashes are special only in front of a quote: there a run of n becomes 2n + 1,
            // so one backslash and a quote turn into three backslashes and a quote. Before other
            // characters the run is copied as it is.
            quoted.append (c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
            quoted += c;
            backslashes = 0;
        }

        // A run at the end stands before the closing quote, so it is doubled to keep that quote
        // from being read as text.
        quoted.append (backslashes * 2, L'\\');
        return quoted + L"\"";
    }

    HANDLE openInheritable (const std::string& path, DWORD access, DWORD disposition)
    {
        // The TRUE makes the handle inheritable; without it the child could not use it as a
        // standard stream.
        SECURITY_ATTRIBUTES security { sizeof (security), nullptr, TRUE };
        return CreateFileW (std::filesystem::path (path).wstring().c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            &security, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    }

    // An exit code in the range of the system's error statuses means the program crashed.
    constexpr DWORD firstErrorStatus = 0xc0000000;

    void runAndWait (const std::string& program, const std::vector<std::string>& args,
                     const std::string& outPath, const std::string& errPath, ProcessResult& result)
    {
        const auto programPath = std::filesystem::absolute (program).wstring();
        std::wstring commandLine = quoteArgument (programPath);

        for (const auto& word : args)
            commandLine += L" " + quoteArgument (std::filesystem::path (word).wstring());

        const auto input = openInheritable ("NUL", GENERIC_READ, OPEN_EXISTING);
        const auto output = openInheritable (outPath, GENERIC_WRITE, CREATE_ALWAYS);
        const auto errors = openInheritable (errPath, GENERIC_WRITE, CREATE_ALWAYS);

        STARTUPINFOW startup {};
        startup.cb = sizeof (startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = input;
        startup.hStdOutput = output;
        startup.hStdError = errors;

        PROCESS_INFORMATION process {};

        // The command line is passed through data() because CreateProcessW may write to that
        // buffer. The TRUE lets the child inherit the three handles.
        if (CreateProcessW (programPath.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                            &startup, &process))
        {
            WaitForSingleObject (process.hProcess, INFINITE);
            DWORD code = 0;
            GetExitCodeProcess (process.hProcess, &code);
            // An access violation, 0xc0000005, counts as a crash and gives -1; an exit code of 3
            // is passed through.
            result.crashed = code >= firstErrorStatus;
            result.exitCode = result.crashed ? -1 : (int) code;
            CloseHandle (process.hThread);
            CloseHandle (process.hProcess);
        }

        // The parent's handles must be closed before runProcess removes the files, as they were
        // opened without delete sharing.
        for (auto handle : { input, output, errors })
            CloseHandle (handle);
    }
   #else
    void runAndWait (const std::string& program, const std::vector<std::string>& args,
                     const std::string& outPath, const std::string& errPath, ProcessResult& result)
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen (&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Reading standard input gives end of file at once, so the child cannot wait for a
        // terminal.
        posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);

        // These copies own the text that argv points into, so the vector must not change once the
        // pointers are taken.
        std::vector<std::string> words { program };
        words.insert (words.end(), args.begin(), args.end());
        std::vector<char*> argv;

        for (auto& word : words)
            argv.push_back (word.data());

        argv.push_back (nullptr);

        pid_t child = 0;

        // posix_spawn does not search PATH, so program has to be a usable path.
        if (posix_spawn (&child, program.c_str(), &actions, nullptr, argv.data(), environ) == 0)
        {
            int status = 0;
            waitpid (child, &status, 0);
            // A child ended by a signal counts as crashed and gets -1; a normal exit keeps its
            // code.
            result.crashed = WIFSIGNALED (status);
            result.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
        }

        posix_spawn_file_actions_destroy (&actions);
    }
   #endif
}

ProcessResult runProcess (const std::string& program, const std::vector<std::string>& args)
{
    // The stem is the same for each call in one process, so calls must follow one another and not
    // overlap.
    const auto stem = temporaryPath ("process");
    const auto outPath = stem + ".out", errPath = stem + ".err";

    ProcessResult result;
    runAndWait (program, args, outPath, errPath, result);
    result.out = readAndRemove (outPath);
    result.err = readAndRemove (errPath);
    return result;
}

std::string temporaryPath (const std::string& name)
{
    // The process id keeps test programs running side by side apart: process 4711 asking for
    // "process" gets quorvane-test-4711-process. Only the path is formed; no file is created.
    const auto file = "quorvane-test-" + std::to_string (processId()) + "-" + name;
    return (std::filesystem::temp_directory_path() / file).string();
}
