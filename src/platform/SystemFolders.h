#pragma once

#include <string>

namespace platform
{
    /** The per-user folder where applications keep their settings.

        Windows: the value of USERPROFILE followed by "\AppData\Roaming" (by
        "\Application Data" before Windows Vista); with USERPROFILE unset, the
        suffix alone.
        Elsewhere: $XDG_CONFIG_HOME when it is set to an absolute path, else
        ~/.config; empty when neither can be found. */
    std::string userApplicationDataFolder();

    /** The system folder under which vendors install their products' files: on
        Windows the program-files folder the system gives this process ("Program
        Files (x86)" for 32-bit programs on 64-bit Windows). */
    std::string programFilesFolder();

    /** The other program-files folder of 64-bit Windows, for a product installed by
        an installer of the other width: for a folder whose path ends with "Program
        Files" (or "Program Files" and a separator), "Program Files (x86)" beside
        it, and the reverse. The comparison is case-sensitive. Empty for any other
        folder. */
    std::string siblingProgramFilesFolder (const std::string& folder);

    /** Joins a folder and a relative path with the system's separator. */
    std::string joinPath (const std::string& folder, const std::string& relative);
}
