/*
 * Tests the system folders, the machine information and the opening of documents against the real
 * operating system, with separate cases for Windows and other systems. The helpers change
 * environment variables and create temporary files, and undo both in their destructors, so the
 * order of declaration in a test decides the order of cleanup. Opening a document starts another
 * program, so those tests let it write a record file and wait for that file to learn what it was
 * given.
 */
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

#if defined (_WIN32)
 #include <windows.h>
#else
 #include <unistd.h>
#endif

namespace
{
    namespace fs = std::filesystem;

   #if defined (_WIN32)
    const std::string separator = "\\";
   #else
    const std::string separator = "/";
   #endif

    std::optional<std::string> environmentValue (const char* name)
    {
       #if defined (_WIN32)
        // Windows limits a variable to 32767 characters, so the longest value and its terminator
        // fit.
        char value[32768];
        const auto length = GetEnvironmentVariableA (name, value, sizeof (value));

        // A length of zero is not enough to call the variable missing, since one with an empty
        // value has that length too.
        if (length == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND)
            return std::nullopt;

        return std::string (value, length);
       #else
        const char* value = std::getenv (name);
        // Copies the text at once, because a later setenv or unsetenv may invalidate the pointer
        // getenv returned.
        return value != nullptr ? std::optional<std::string> (value) : std::nullopt;
       #endif
    }

    void setEnvironmentValue (const char* name, const std::optional<std::string>& value)
    {
       #if defined (_WIN32)
        // A null value removes the variable, which differs from setting it to an empty string.
        SetEnvironmentVariableA (name, value ? value->c_str() : nullptr);
       #else
        if (value)
            setenv (name, value->c_str(), 1);
        else
            unsetenv (name);
       #endif
    }

    /** Sets an environment variable for the life of the object, then restores it. */
    class ScopedEnvironment
    {
    public:
        // The old value is read in the initializer list, before the body overwrites it. Only the
        // pointer to the name is kept, so the name must outlive the object; the tests pass string
        // literals.
        ScopedEnvironment (const char* variableName, std::optional<std::string> value)
            : name (variableName), previous (environmentValue (variableName))
        {
            setEnvironmentValue (name, value);
        }

        // A variable that was not set before is removed again, because previous is then empty.
        // Nested objects unwind in reverse order, so each restores the value it found.
        ~ScopedEnvironment()  { setEnvironmentValue (name, previous); }

    private:
        const char* name;
        std::optional<std::string> previous;
    };

    int processId()
    {
       #if defined (_WIN32)
        return (int) GetCurrentProcessId();
       #else
        return (int) ::getpid();
       #endif
    }

    /** A fresh folder under the system's temporary folder, removed afterwards. */
    struct TemporaryFolder
    {
        TemporaryFolder()
        {
            // The process id separates test programs running at the same time, and the counter
            // separates folders within one process: process 4321 makes quorvane-test-4321-0, then
            // quorvane-test-4321-1.
            path = fs::temp_directory_path() / ("quorvane-test-" + std::to_string (processId()) + "-"
                                                + std::to_string (counter++));
            fs::create_directories (path);
        }

        ~TemporaryFolder()  { fs::remove_all (path); }

        fs::path path;
        static inline int counter = 0;
    };

    // The default permissions have no execute bit, so a file counts as a program by its mode only
    // when a test passes owner_all.
    void writeFile (const fs::path& file, const std::string& text, fs::perms permissions = fs::perms::owner_read | fs::perms::owner_write)
    {
        std::ofstream (file) << text;
        // Set after the temporary stream has closed. The call replaces the whole mode, so the
        // umask has no say in the result.
        fs::permissions (file, permissions);
    }

    std::string readFile (const fs::path& file)
    {
        // A file that cannot be opened reads as an empty string, so a comparison in the caller
        // fails instead of an exception being thrown.
        std::ifstream stream (file);
        return { std::istreambuf_iterator<char> (stream), std::istreambuf_iterator<char>() };
    }

    /** Waits a few seconds at most for a program started in the background to write a file. */
    std::string waitForFile (const fs::path& file)
    {
        // 500 rounds of 10 ms make about five seconds at most. If the file never appears, the read
        // below returns an empty string.
        for (int i = 0; i < 500 && ! fs::exists (file); ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));

        // The file exists as soon as the other program opens it, which can be before its text is
        // written. The pause gives the writer time to finish.
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
        return readFile (file);
    }
}

#if defined (_WIN32)
TEST (SystemFolders, ApplicationDataIsRoamingUnderTheUserProfile)
{
    {
        const ScopedEnvironment profile ("USERPROFILE", "C:\\users\\someone");
        EXPECT_EQ ("C:\\users\\someone\\AppData\\Roaming", platform::userApplicationDataFolder());
    }
    {
        // With no profile the prefix is simply empty, and the fixed part of the path is still
        // appended.
        const ScopedEnvironment profile ("USERPROFILE", std::nullopt);
        EXPECT_EQ ("\\AppData\\Roaming", platform::userApplicationDataFolder());
    }
}

TEST (SystemFolders, ProgramFilesFolderMatchesTheProcessWidth)
{
    const auto folder = platform::programFilesFolder();
    EXPECT_TRUE (fs::is_directory (folder)) << folder;

   #if defined (_WIN64)
    // Cutting two characters drops the drive letter and colon, so the check holds whichever drive
    // Windows is on.
    EXPECT_EQ ("\\Program Files", folder.substr (2)) << folder;
   #else
    // A 32-bit process gets the (x86) folder only on 64-bit Windows, so the name is compared only
    // there.
    BOOL onWindows64 = FALSE;
    IsWow64Process (GetCurrentProcess(), &onWindows64);

    if (onWindows64)
    {
        EXPECT_EQ ("\\Program Files (x86)", folder.substr (2)) << folder;
    }
   #endif
}
#else
TEST (SystemFolders, ApplicationDataFollowsXdgConfigHomeOnlyWhenAbsolute)
{
    // Declared outside the inner blocks so that the fallback under HOME is the same known path in
    // all of them.
    const ScopedEnvironment home ("HOME", "/home/someone");

    {
        const ScopedEnvironment config ("XDG_CONFIG_HOME", "/custom/config");
        EXPECT_EQ ("/custom/config", platform::userApplicationDataFolder());
    }
    {
        // A relative value has to be treated as if the variable were not set, or the folder would
        // depend on the current directory.
        const ScopedEnvironment config ("XDG_CONFIG_HOME", "relative/config");
        EXPECT_EQ ("/home/someone/.config", platform::userApplicationDataFolder());
    }
    {
        const ScopedEnvironment config ("XDG_CONFIG_HOME", std::nullopt);
        EXPECT_EQ ("/home/someone/.config", platform::userApplicationDataFolder());
    }
}
#endif

TEST (SystemFolders, JoinPathAddsOneSeparator)
{
    const auto root = separator + "a";
    EXPECT_EQ (root + separator + "b", platform::joinPath (root, "b"));
    EXPECT_EQ (root + separator + "b", platform::joinPath (root + separator, "b"));
    // An empty folder must add no separator: "/b" would name an entry of the root instead of a
    // relative path.
    EXPECT_EQ ("b", platform::joinPath ("", "b"));
    EXPECT_FALSE (platform::programFilesFolder().empty());
}

TEST (SystemFolders, SiblingProgramFilesFolderSwapsTheTwoWidths)
{
    const std::string root = "C:";
    const auto programFiles = platform::joinPath (root, "Program Files");
    const auto programFilesX86 = platform::joinPath (root, "Program Files (x86)");

    struct Case { std::string folder, sibling; };

    // One trailing separator is accepted and does not appear in the answer. The match is exact in
    // case and covers the whole name, so "program files", a folder below Program Files and
    // "Programs" all give an empty string.
    const Case cases[] =
    {
        { programFiles, programFilesX86 },
        { programFiles + separator, programFilesX86 },
        { programFilesX86, programFiles },
        { programFilesX86 + separator, programFiles },
        { platform::joinPath (root, "program files"), "" },
        { platform::joinPath (programFiles, "Druvessa"), "" },
        { platform::joinPath (root, "Programs"), "" },
        { "", "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.sibling, platform::siblingProgramFilesFolder (c.folder)) << c.folder;
}

TEST (SystemInfo, ReportsTheMachine)
{
    EXPECT_GE (platform::logicalProcessorCount(), 1);

   #if defined (_WIN32)
    // The variable is Windows' own count, which gives an independent number to compare with;
    // without it the check is skipped.
    if (const auto count = environmentValue ("NUMBER_OF_PROCESSORS"))
    {
        EXPECT_EQ (std::atoi (count->c_str()), platform::logicalProcessorCount());
    }
   #endif

   #if defined (__x86_64__) || defined (__i386__)
    EXPECT_TRUE (platform::processorHasSse());
   #endif
}

TEST (SystemInfo, AnOverriddenProcessorCountHoldsUntilItIsTakenBack)
{
    // Read before any override, since this is the value that must come back at the end.
    const auto system = platform::logicalProcessorCount();

    for (const auto count : { 1, 3, 64 })
    {
        platform::overrideLogicalProcessorCount (count);
        EXPECT_EQ (count, platform::logicalProcessorCount());
    }

    // Zero is not taken as a count; it withdraws the override. Without this call the last value,
    // 64, would still hold when the test ends.
    platform::overrideLogicalProcessorCount (0);
    EXPECT_EQ (system, platform::logicalProcessorCount());
}

#if defined (_WIN32)
TEST (DocumentOpener, RefusesWhatCouldRunOrIsNotAnAbsolutePath)
{
    TemporaryFolder folder;
    const auto document = folder.path / "Guide.pdf";
    writeFile (document, "%PDF");

    const char* const programs[] = { "tool.exe", "TOOL.EXE", "setup.msi", "script.bat", "script.cmd", "run.vbs", "app.lnk" };

    // The programs must really exist, otherwise they would be refused as missing and the test
    // would say nothing about their type.
    for (const auto* name : programs)
        writeFile (folder.path / name, "MZ");

    struct Case { std::string path; bool openable; };

    // Windows drops a trailing dot or blank from a file name, and ::$DATA names a file's main
    // stream, so the three altered tool.exe spellings can all reach the program while their text
    // no longer ends in .exe. "\Guide.pdf" has a root but no drive, so it still depends on the
    // current drive and is not absolute.
    std::vector<Case> cases =
    {
        { folder.path.string(), true },
        { document.string(), true },
        { (folder.path / "tool.exe").string() + ".", false },
        { (folder.path / "tool.exe").string() + " ", false },
        { (folder.path / "tool.exe").string() + "::$DATA", false },
        { (folder.path / "missing.pdf").string(), false },
        { "Guide.pdf", false },
        { "\\Guide.pdf", false },
        { "--help", false },
        { "", false },
    };

    for (const auto* name : programs)
        cases.push_back ({ (folder.path / name).string(), false });

    for (const auto& c : cases)
        EXPECT_EQ (c.openable, platform::isOpenableDocument (c.path)) << c.path;

    // The opening call has to apply the refusal itself, not leave it to callers to ask
    // isOpenableDocument first.
    EXPECT_FALSE (platform::openWithDefaultApplication ((folder.path / "tool.exe").string()));
}

namespace
{
    /** A file type whose application copies the document to a record file. It is
        registered under the classes root, which Windows keeps per user and Wine
        per machine; its names hold the process id, so tests that run side by side
        (the 64-bit and 32-bit builds' in one Wine prefix) never share a type. */
    class ScopedFileType
    {
    public:
        explicit ScopedFileType (const fs::path& record)
            : extension (L".quorvanetest" + std::to_wstring (processId())),
              typeName (L"QuorvaneTest.Document" + std::to_wstring (processId()))
        {
            const auto shell = fs::path (environmentValue ("ComSpec").value_or ("cmd.exe")).wstring();
            // The shell puts the document's path in place of %1. Both paths are quoted because
            // they may contain blanks, and /y keeps copy from stopping to ask before it
            // overwrites.
            const auto command = L"\"" + shell + L"\" /c copy /y \"%1\" \"" + record.wstring() + L"\"";
            // The extension's default value names the type, and the type's open command holds the
            // program to run. Windows follows the two in that order, so both entries are needed.
            setDefaultValue (extension, typeName);
            setDefaultValue (typeName + L"\\shell\\open\\command", command);
        }

        ~ScopedFileType()
        {
            RegDeleteTreeW (HKEY_CLASSES_ROOT, extension.c_str());
            RegDeleteTreeW (HKEY_CLASSES_ROOT, typeName.c_str());
        }

        const std::wstring extension, typeName;

    private:
        // A null value name addresses the key's default value. The size is in bytes and includes
        // the terminator: five characters take (5 + 1) * 2 = 12 bytes.
        static void setDefaultValue (const std::wstring& key, const std::wstring& value)
        {
            RegSetKeyValueW (HKEY_CLASSES_ROOT, key.c_str(), nullptr, REG_SZ, value.c_str(),
                             (DWORD) ((value.size() + 1) * sizeof (wchar_t)));
        }
    };
}

TEST (DocumentOpener, OpensTheDocumentWithTheApplicationOfItsType)
{
    // Declared before the file type, so the registration goes first at the end and the folder it
    // points into goes last.
    TemporaryFolder folder;
    const auto record = folder.path / "opened.txt";
    const ScopedFileType fileType (record);

    // Blanks and a character beyond ASCII: the path must reach the shell whole.
    auto document = folder.path / fs::u8path (u8"my guide \u00e9 (1)");
    // Appends the extension to the file name; the / operator would have made it a separate path
    // component.
    document += fileType.extension;
    writeFile (document, "the document");

    // Stops here if nothing was started, which spares the wait for a record that could not appear.
    ASSERT_TRUE (platform::openWithDefaultApplication (document.u8string()));
    EXPECT_EQ ("the document", waitForFile (record));
}
#else
TEST (DocumentOpener, RefusesWhatCouldRunOrBeTakenForAnOption)
{
    TemporaryFolder folder;
    const auto document = folder.path / "Guide.pdf";
    const auto program = folder.path / "tool";
    const auto launcher = folder.path / "app.desktop";
    writeFile (document, "%PDF");
    writeFile (program, "#!/bin/sh\n", fs::perms::owner_all);
    // The launcher has no execute bit, so its refusal cannot come from its permissions as it could
    // for tool.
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
    // This script takes the place of the system's opener and writes each argument in its own
    // brackets. A path split in two would show as [a][b].
    writeFile (opener, "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > '" + record.string() + "'\n",
               fs::perms::owner_all);

    // A name a shell would expand or split if it ever saw it.
    const auto document = folder.path / "my guide; $(touch pwned) `id`.pdf";
    writeFile (document, "%PDF");

    // With the folder as the whole PATH, a lookup of xdg-open finds only the script above. The
    // script names /bin/sh by its full path, so it starts without the usual PATH.
    const ScopedEnvironment path ("PATH", folder.path.string());
    ASSERT_TRUE (platform::openWithDefaultApplication (document.string()));

    // A single pair of brackets around the unchanged path proves that it arrived as one argument.
    EXPECT_EQ ("[" + document.string() + "]", waitForFile (record));
    EXPECT_FALSE (fs::exists (folder.path / "pwned"));
    EXPECT_FALSE (fs::exists ("pwned"));
}
#endif
