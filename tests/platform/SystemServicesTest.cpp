#include "platform/DocumentOpener.h"
#include "platform/SystemFolders.h"
#include "platform/SystemInfo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

namespace
{
    namespace fs = std::filesystem;

    /** Sets an environment variable for the life of the object, then restores it. */
    class ScopedEnvironment
    {
    public:
        ScopedEnvironment (const char* variableName, std::optional<std::string> value) : name (variableName)
        {
            if (const char* old = std::getenv (name))
                previous = old;

            apply (value);
        }

        ~ScopedEnvironment()  { apply (previous); }

    private:
        void apply (const std::optional<std::string>& value)
        {
            if (value)
                setenv (name, value->c_str(), 1);
            else
                unsetenv (name);
        }

        const char* name;
        std::optional<std::string> previous;
    };

    /** A fresh folder under the system's temporary folder, removed afterwards. */
    struct TemporaryFolder
    {
        TemporaryFolder()
        {
            path = fs::temp_directory_path() / ("quorvane-test-" + std::to_string (::getpid()) + "-"
                                                + std::to_string (counter++));
            fs::create_directories (path);
        }

        ~TemporaryFolder()  { fs::remove_all (path); }

        fs::path path;
        static inline int counter = 0;
    };

    void writeFile (const fs::path& file, const std::string& text, fs::perms permissions = fs::perms::owner_read | fs::perms::owner_write)
    {
        std::ofstream (file) << text;
        fs::permissions (file, permissions);
    }

    std::string readFile (const fs::path& file)
    {
        std::ifstream stream (file);
        return { std::istreambuf_iterator<char> (stream), std::istreambuf_iterator<char>() };
    }
}

TEST (SystemFolders, ApplicationDataFollowsXdgConfigHomeOnlyWhenAbsolute)
{
    const ScopedEnvironment home ("HOME", "/home/someone");

    {
        const ScopedEnvironment config ("XDG_CONFIG_HOME", "/custom/config");
        EXPECT_EQ ("/custom/config", platform::userApplicationDataFolder());
    }
    {
        const ScopedEnvironment config ("XDG_CONFIG_HOME", "relative/config");
        EXPECT_EQ ("/home/someone/.config", platform::userApplicationDataFolder());
    }
    {
        const ScopedEnvironment config ("XDG_CONFIG_HOME", std::nullopt);
        EXPECT_EQ ("/home/someone/.config", platform::userApplicationDataFolder());
    }
}

TEST (SystemFolders, JoinPathAddsOneSeparator)
{
    EXPECT_EQ ("/a/b", platform::joinPath ("/a", "b"));
    EXPECT_EQ ("/a/b", platform::joinPath ("/a/", "b"));
    EXPECT_EQ ("b", platform::joinPath ("", "b"));
    EXPECT_FALSE (platform::programFilesFolder().empty());
}

TEST (SystemInfo, ReportsTheMachine)
{
    EXPECT_GE (platform::logicalProcessorCount(), 1);
   #if defined (__x86_64__)
    EXPECT_TRUE (platform::processorHasSse());
   #endif
}

TEST (DocumentOpener, RefusesWhatCouldRunOrBeTakenForAnOption)
{
    TemporaryFolder folder;
    const auto document = folder.path / "Guide.pdf";
    const auto program = folder.path / "tool";
    const auto launcher = folder.path / "app.desktop";
    writeFile (document, "%PDF");
    writeFile (program, "#!/bin/sh\n", fs::perms::owner_all);
    writeFile (launcher, "[Desktop Entry]\n");

    struct Case { std::string path; bool openable; };

    const Case cases[] =
    {
        { folder.path.string(), true },
        { document.string(), true },
        { program.string(), false },
        { launcher.string(), false },
        { (folder.path / "missing.pdf").string(), false },
        { "Guide.pdf", false },
        { "--help", false },
        { "", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.openable, platform::isOpenableDocument (c.path)) << c.path;
}

TEST (DocumentOpener, PassesThePathAsOneArgumentWithoutAShell)
{
    TemporaryFolder folder;
    const auto record = folder.path / "arguments.txt";
    const auto opener = folder.path / "xdg-open";
    writeFile (opener, "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > '" + record.string() + "'\n",
               fs::perms::owner_all);

    // A name a shell would expand or split if it ever saw it.
    const auto document = folder.path / "my guide; $(touch pwned) `id`.pdf";
    writeFile (document, "%PDF");

    const ScopedEnvironment path ("PATH", folder.path.string());
    ASSERT_TRUE (platform::openWithDefaultApplication (document.string()));

    for (int i = 0; i < 200 && ! fs::exists (record); ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));

    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    EXPECT_EQ ("[" + document.string() + "]", readFile (record));
    EXPECT_FALSE (fs::exists (folder.path / "pwned"));
    EXPECT_FALSE (fs::exists ("pwned"));
}
