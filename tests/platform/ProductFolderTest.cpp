/*
 * Checks where the product's folder is looked for and which candidate wins. The first two tests
 * compare ordered candidate lists built from plain path strings, so none of those folders has to
 * exist. The last one creates real folders in a scratch area and searches them in order.
 */
#include "platform/ProductFolder.h"
#include "platform/SystemFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace
{
    namespace fs = std::filesystem;

    using Folders = std::vector<std::string>;

    // Joins with joinPath so that the expected text carries the separator of the platform the test
    // runs on.
    std::string inProgramFiles (const std::string& programFiles)
    {
        return platform::joinPath (platform::joinPath (programFiles, "Druvessa"), "Quorvane");
    }

    /** A folder of the test's own in the temporary folder, removed with its contents. */
    struct ScratchFolder
    {
        // The random suffix keeps runs side by side out of each other's folders.
        ScratchFolder()
            : path (fs::temp_directory_path() / ("quorvane-product-folder-" + std::to_string (std::random_device()())))
        {
            fs::create_directories (path);
        }

        ~ScratchFolder()
        {
            // With an error code remove_all reports failure instead of throwing, and an exception
            // leaving a destructor would end the test run.
            std::error_code ignored;
            fs::remove_all (path, ignored);
        }

        std::string make (const std::string& relative) const
        {
            const auto folder = path / relative;
            fs::create_directories (folder);
            return folder.string();
        }

        const fs::path path;
    };
}

TEST (ProductFolder, ProgramFilesFallsBackToTheOtherWidthOnce)
{
    const auto programFiles = platform::joinPath ("C:", "Program Files");
    const auto programFilesX86 = platform::joinPath ("C:", "Program Files (x86)");
    const auto other = platform::joinPath ("D:", "Apps");

    struct Case { std::string base; Folders expected; };

    // The base itself comes first and its sibling of the other width second. The lower-case
    // spelling and D: have no sibling, so their lists hold one entry.
    const Case cases[] =
    {
        { programFiles,                            { inProgramFiles (programFiles), inProgramFiles (programFilesX86) } },
        { platform::joinPath (programFilesX86, ""), { inProgramFiles (programFilesX86), inProgramFiles (programFiles) } },
        { programFilesX86,                         { inProgramFiles (programFilesX86), inProgramFiles (programFiles) } },
        { platform::joinPath ("C:", "program files"), { inProgramFiles (platform::joinPath ("C:", "program files")) } },
        { other,                                   { inProgramFiles (other) } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.expected, platform::programFilesCandidates (c.base)) << c.base;
}

#if ! defined (_WIN32)
TEST (ProductFolder, InstalledPlacesFollowTheLibraryThenTheDataFolders)
{
    struct Case
    {
        platform::ProductFolderPlaces places;
        Folders expected;
    };

    // In the first case the library in /home/u/.vst gives the folder named after it, then the
    // share folders one and two levels up: /home/u/share and /home/share. With no data folders
    // given, .local/share under the home folder and the two /usr defaults follow. In the second
    // case /usr/share is reached from the library first, so its entry in the colon-separated list
    // adds nothing. A library directly under the root, as in the last case, adds no candidates.
    const Case cases[] =
    {
        // the user's own plug-in folder
        { { "", "/home/u/.vst/Quorvane.so", "", "/home/u", "" },
          { "/home/u/.vst/Quorvane", "/home/u/share/Druvessa/Quorvane", "/home/share/Druvessa/Quorvane",
            "/home/u/.local/share/Druvessa/Quorvane", "/usr/local/share/Druvessa/Quorvane", "/usr/share/Druvessa/Quorvane" } },
        // a system prefix; its share folder comes up once
        { { "", "/usr/lib/vst/Quorvane.so", "/data/home", "/home/u", "/usr/share:relative:/opt/share" },
          { "/usr/lib/vst/Quorvane", "/usr/lib/share/Druvessa/Quorvane", "/usr/share/Druvessa/Quorvane",
            "/data/home/Druvessa/Quorvane", "/opt/share/Druvessa/Quorvane" } },
        // relative or missing places are left out
        { { "", "Quorvane.so", "relative", "", "" },
          { "/usr/local/share/Druvessa/Quorvane", "/usr/share/Druvessa/Quorvane" } },
        { { "", "/Quorvane.so", "relative", "/home/u", "" },
          { "/home/u/.local/share/Druvessa/Quorvane", "/usr/local/share/Druvessa/Quorvane", "/usr/share/Druvessa/Quorvane" } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.expected, platform::installedCandidates (c.places)) << c.places.modulePath;
}
#endif

TEST (ProductFolder, TheFirstCandidateHoldingThePathWins)
{
    const ScratchFolder scratch;
    // Only the name is built and the folder is never created, so the search has to step over a
    // candidate that does not exist.
    const auto first = (scratch.path / "first").string();
    const auto second = scratch.make ("second");
    const auto third = scratch.make ("third");
    const auto guide = "Quorvane User Guide.pdf";
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // searches below.
    std::ofstream (platform::joinPath (third, guide)) << "guide";

    const Folders candidates { first, second, third };

    // An empty name asks for the folder itself, and second is the first that exists.
    EXPECT_EQ (second, platform::findInProductFolder (candidates, ""));
    // The second folder exists but lacks the guide, so existence of the folder alone must not end
    // the search.
    EXPECT_EQ (platform::joinPath (third, guide), platform::findInProductFolder (candidates, guide));
    // When no candidate holds the path, the answer is still a path under the first candidate, even
    // though that folder is absent. Only an empty list gives an empty string.
    EXPECT_EQ (platform::joinPath (first, "missing"), platform::findInProductFolder (candidates, "missing"));
    EXPECT_EQ ("", platform::findInProductFolder ({}, guide));
}
