#include "SystemFolders.h"

#include <cstdlib>

#include <pwd.h>
#include <unistd.h>

namespace platform
{
    namespace
    {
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

            if (const auto* entry = getpwuid (getuid()))
                if (entry->pw_dir != nullptr)
                    return entry->pw_dir;

            return {};
        }
    }

    std::string userApplicationDataFolder()
    {
        const auto configHome = environmentValue ("XDG_CONFIG_HOME");

        if (! configHome.empty() && configHome.front() == '/')
            return configHome;

        const auto home = homeFolder();
        return home.empty() ? std::string() : joinPath (home, ".config");
    }

    std::string programFilesFolder()
    {
        return "/opt";
    }

    std::string joinPath (const std::string& folder, const std::string& relative)
    {
        if (folder.empty())
            return relative;

        return folder.back() == '/' ? folder + relative : folder + "/" + relative;
    }
}
