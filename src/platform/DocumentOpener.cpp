/*
 * Opens a folder or document with the desktop's default application once its path has passed a
 * check. openWithDefaultApplication calls isOpenableDocument itself, so callers need not do so
 * first. Each system has its own pair of these functions: Windows judges a file by its name, the
 * others mainly by its mode, and they start a separate opener process.
 */
#include "DocumentOpener.h"

#if defined (_WIN32)
 #include "TextUtils.h"
 #include "WideText.h"

 #include <windows.h>
 #include <shellapi.h>
#else
 #include <spawn.h>
 #include <sys/stat.h>
 #include <sys/wait.h>

 #include <thread>

extern char** environ;
#endif

namespace platform
{
    namespace
    {
        bool endsWith (const std::string& text, const std::string& ending)
        {
            return text.size() >= ending.size() && text.compare (text.size() - ending.size(), ending.size(), ending) == 0;
        }

       #if defined (_WIN32)
        // Extensions whose default action runs something rather than showing it.
        constexpr const char* runnableExtensions[] =
        {
            ".exe", ".com", ".bat", ".cmd", ".scr", ".pif", ".cpl", ".msi", ".msp", ".msc",
            ".lnk", ".url", ".scf", ".hta", ".jar", ".reg", ".inf",
            ".vbs", ".vbe", ".js", ".jse", ".wsf", ".wsh", ".ps1", ".application", ".appref-ms",
        };

        bool isAbsolute (const std::string& path)
        {
            // The separator after the colon is required because "C:a.txt" is relative to the
            // current folder of that drive.
            const bool drivePath = path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
            const bool networkPath = path.size() >= 2 && path[0] == '\\' && path[1] == '\\';
            return drivePath || networkPath;
        }

        bool hasRunnableExtension (const std::string& path)
        {
            for (const auto* extension : runnableExtensions)
            {
                const std::string ending (extension);

                // The size test comes first so that the pointer to the ending cannot start before
                // the text.
                if (path.size() >= ending.size()
                     && compareIgnoringCase (path.c_str() + path.size() - ending.size(), ending.c_str()) == 0)
                    return true;
            }

            return false;
        }
       #else
        constexpr const char* openerProgram = "xdg-open";
        constexpr const char* launcherExtension = ".desktop";
       #endif
    }

   #if defined (_WIN32)
    bool isOpenableDocument (const std::string& path)
    {
        if (! isAbsolute (path))
            return false;

        const auto attributes = GetFileAttributesW (toWideText (path).c_str());

        if (attributes == INVALID_FILE_ATTRIBUTES)
            return false;

        // Folders are accepted before the name is looked at, so a folder called "a.exe" passes
        // where a file of that name is refused.
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            return true;

        // The file system drops a trailing dot or blank and reads a colon after the
        // drive as a stream name: none of them may hide the real extension.
        const bool disguised = endsWith (path, ".") || endsWith (path, " ") || path.find (':', 2) != std::string::npos;
        return ! disguised && ! hasRunnableExtension (path);
    }

    bool openWithDefaultApplication (const std::string& path)
    {
        if (! isOpenableDocument (path))
            return false;

        const auto result = ShellExecuteW (nullptr, nullptr, toWideText (path).c_str(), nullptr, nullptr, SW_SHOWDEFAULT);
        // The returned handle is really a status number: above 32 means success, anything lower is
        // an error code.
        return reinterpret_cast<INT_PTR> (result) > 32;
    }
   #else
    bool isOpenableDocument (const std::string& path)
    {
        // An absolute path also can never be taken for one of the opener's options.
        if (path.empty() || path.front() != '/')
            return false;

        struct stat info {};

        // stat follows symbolic links, so the mode tested below is that of the link's target.
        if (stat (path.c_str(), &info) != 0)
            return false;

        if (S_ISDIR (info.st_mode))
            return true;

        // One execute bit is enough to refuse the file, whoever it applies to: mode 0654 fails
        // through the group's bit alone.
        const bool executable = (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
        return S_ISREG (info.st_mode) && ! executable && ! endsWith (path, launcherExtension);
    }

    bool openWithDefaultApplication (const std::string& path)
    {
        if (! isOpenableDocument (path))
            return false;

        // The argument list takes pointers to non-const characters, so both texts are copied into
        // local strings. The list must end with a null pointer.
        std::string program (openerProgram), argument (path);
        char* arguments[] = { program.data(), argument.data(), nullptr };

        pid_t child = 0;

        if (posix_spawnp (&child, openerProgram, nullptr, nullptr, arguments, environ) != 0)
            return false;

        // Reap the opener when it exits, without holding up the caller.
        std::thread ([child] { waitpid (child, nullptr, 0); }).detach();
        // True says only that the opener was started. Its exit status is discarded, so a document
        // it fails to show is not reported.
        return true;
    }
   #endif
}
