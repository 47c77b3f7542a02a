#include "DocumentOpener.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <thread>

extern char** environ;

namespace platform
{
    namespace
    {
        constexpr const char* openerProgram = "xdg-open";
        constexpr const char* launcherExtension = ".desktop";

        bool endsWith (const std::string& text, const std::string& ending)
        {
            return text.size() >= ending.size() && text.compare (text.size() - ending.size(), ending.size(), ending) == 0;
        }
    }

    bool isOpenableDocument (const std::string& path)
    {
        // An absolute path also can never be taken for one of the opener's options.
        if (path.empty() || path.front() != '/')
            return false;

        struct stat info {};

        if (stat (path.c_str(), &info) != 0)
            return false;

        if (S_ISDIR (info.st_mode))
            return true;

        const bool executable = (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
        return S_ISREG (info.st_mode) && ! executable && ! endsWith (path, launcherExtension);
    }

    bool openWithDefaultApplication (const std::string& path)
    {
        if (! isOpenableDocument (path))
            return false;

        std::string program (openerProgram), argument (path);
        char* arguments[] = { program.data(), argument.data(), nullptr };

        pid_t child = 0;

        if (posix_spawnp (&child, openerProgram, nullptr, nullptr, arguments, environ) != 0)
            return false;

        // Reap the opener when it exits, without holding up the caller.
        std::thread ([child] { waitpid (child, nullptr, 0); }).detach();
        return true;
    }
}
