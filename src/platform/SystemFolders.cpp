/*
 * Finds the base folders for settings and installed products, and joins paths with the system's
 * separator. The two lookups exist once per system and draw on environment variables, system calls
 * or a fixed path. siblingProgramFilesFolder and joinPath are shared by all systems and work on
 * the text alone, without checking that a folder exists.
 */
#include "SystemFolders.h"

#include <cstdlib>
#include <string_view>

#if defined (_WIN32)
 #include "WideText.h"

 #include <windows.h>
 #include <shlobj.h>
 #include <versionhelpers.h>
#else
 #include <pwd.h>
 #include <unistd.h>
#endif

namespace platform
{
    namespace
    {
       #if defined (_WIN32)
        constexpr char separator = '\\';
        constexpr const char* separators = "\\/";
        constexpr const char* roamingDataSuffix = "\\AppData\\Roaming";
        constexpr const char* legacyDataSuffix = "\\Application Data";

        std::string environmentValue (const wchar_t* name)
        {
            // Without a buffer the call returns the size needed, including the closing null; 0
            // means the variable could not be read, usually because it is unset.
            const auto size = GetEnvironmentVariableW (name, nullptr, 0);

            if (size == 0)
                return {};

            std::wstring value (size, L'\0');
            // The second call returns the length without the null. For the value "C:" the size is
            // 3, and the text is cut back to 2 characters.
            value.resize (GetEnvironmentVariableW (name, value.data(), size));
            return toUtf8Text (value);
        }
       #else
        constexpr char separator = '/';
        constexpr const char* separators = "/";

        std::string environmentValue (const char* name)
        {
            const char* value = std::getenv (name);
            return value != nullptr ? value : "";
        }

        std::string homeFolder()
        {
            const auto home = environmentValue ("HOME");

            if (! home.empty())
                return home;

            // The user database is asked only when HOME is unset or empty. The entry lies in
            // storage that later calls may overwrite, so the folder is copied into the returned
            // string at once.
            if (const auto* entry = getpwuid (getuid()))
                if (entry->pw_dir != nullptr)
                    return entry->pw_dir;

            return {};
        }
       #endif

        bool isSeparator (char c)
        {
            return std::string_view (separators).find (c) != std::string_view::npos;
        }

        bool endsWith (const std::string& text, const std::string& ending)
        {
            return text.size() >= ending.size() && text.compare (text.size() - ending.size(), ending.size(), ending) == 0;
        }

        struct ProgramFilesPair
        {
            const char* name;
            const char* sibling;
        };

        constexpr ProgramFilesPair programFilesPairs[] =
        {
            { "Program Files",       "Program Files (x86)" },
            { "Program Files (x86)", "Program Files" },
        };
    }

   #if defined (_WIN32)
    std::string userApplicationDataFolder()
    {
        return environmentValue (L"USERPROFILE") + (IsWindowsVistaOrGreater() ? roamingDataSuffix : legacyDataSuffix);
    }

    std::string programFilesFolder()
    {
        // SHGetFolderPathW is given no size and expects room for MAX_PATH characters.
        wchar_t folder[MAX_PATH] {};

        // S_FALSE would mean that the folder does not exist, yet it passes as a success code, so
        // the test is for S_OK itself.
        if (SHGetFolderPathW (nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, folder) != S_OK)
            return {};

        return toUtf8Text (folder);
    }
   #else
    std::string userApplicationDataFolder()
    {
        const auto configHome = environmentValue ("XDG_CONFIG_HOME");

        // A relative value is treated as unset, since its meaning would change with the working
        // folder of the process.
        if (! configHome.empty() && configHome.front() == '/')
            return configHome;

        const auto home = homeFolder();
        return home.empty() ? std::string() : joinPath (home, ".config");
    }

    std::string programFilesFolder()
    {
        return "/opt";
    }
   #endif

    std::string siblingProgramFilesFolder (const std::string& folder)
    {
        auto path = folder;

        // Takes off one trailing separator so that the name can be compared at the end of the
        // path.
        if (! path.empty() && isSeparator (path.back()))
            path.pop_back();

        for (const auto& pair : programFilesPairs)
        {
            // At most one pair can match, because the longer name ends in "(x86)" and the shorter
            // does not; the order of the pairs does not matter.
            if (endsWith (path, pair.name))
            {
                const auto lastSeparator = path.find_last_of (separators);
                // The + 1 keeps the separator with the parent: "C:\Program Files" gives the parent
                // "C:\" and so the result "C:\Program Files (x86)".
                const auto parent = lastSeparator == std::string::npos ? std::string() : path.substr (0, lastSeparator + 1);
                return parent + pair.sibling;
            }
        }

        return {};
    }

    std::string joinPath (const std::string& folder, const std::string& relative)
    {
        // Putting a separator before the relative path would make it start at the root, turning
        // "a" into "/a".
        if (folder.empty())
            return relative;

        return isSeparator (folder.back()) ? folder + relative : folder + separator + relative;
    }
}
