#pragma once

#include <string>

namespace platform
{
    /** Asks the desktop to open a folder or a document with its default application.

        The path must be absolute and name an existing folder or a plain document:
        programs, scripts and shortcuts are refused (on Windows by their extension,
        elsewhere executable files and desktop launchers), so that opening never
        runs the target itself. Windows hands the path to the shell's default
        action; elsewhere the opener is started directly with the path as its one
        argument, never through a shell. Returns false when the path is refused or
        the opener could not be started. */
    bool openWithDefaultApplication (const std::string& path);

    /** Whether openWithDefaultApplication would accept the path. */
    bool isOpenableDocument (const std::string& path);
}
