#pragma once

#include <string>

namespace platform
{
    /** The per-user folder where applications keep their settings:
        $XDG_CONFIG_HOME when it is set to an absolute path, else ~/.config.
        Empty when neither can be found. */
    std::string userApplicationDataFolder();

    /** The system folder under which vendors install their products' files. */
    std::string programFilesFolder();

    /** Joins a folder and a relative path with the system's separator. */
    std::string joinPath (const std::string& folder, const std::string& relative);
}
