/*
 * Works out where the product's installed files may be and picks the first place that has the
 * wanted one. currentProductFolderPlaces collects the starting points, productFolderCandidates
 * turns them into an ordered list, and findInProductFolder tests that list against the disk. The
 * two functions that build candidates work on their arguments alone, without reading the
 * environment or the disk, and both are compiled on every system.
 */
#include "ProductFolder.h"

#include "SystemFolders.h"

#include <algorithm>
#include <cstdlib>

#if defined (_WIN32)
 #include "WideText.h"

 #include <windows.h>
#else
 #include <sys/stat.h>
#endif

namespace platform
{
    namespace
    {
        constexpr const char* maker = "Druvessa";
        constexpr const char* product = "Quorvane";
        constexpr const char* userDataSuffix = ".local/share";
        constexpr const char* defaultDataDirs = "/usr/local/share:/usr/share";
        constexpr const char* prefixDataFolder = "share";
        constexpr char dataDirsSeparator = ':';


        // Recognises only paths that begin with a forward slash, even when compiled for Windows,
        // since installedCandidates is its one user.
        bool isAbsolute (const std::string& path)
        {
            return ! path.empty() && path.front() == '/';
        }

        /** The folder holding path, without a trailing separator; empty for the root or
            a path without one. */
        std::string parentFolder (const std::string& path)
        {
            const auto last = path.find_last_of ('/');
            return last == std::string::npos || last == 0 ? std::string() : path.substr (0, last);
        }

        // Empty pieces are kept: "/a::/b" gives three entries, the middle one empty.
        // installedCandidates drops such an entry later, because the subfolder made from it is
        // relative.
        std::vector<std::string> splitDataDirs (const std::string& text)
        {
            std::vector<std::string> folders;
            std::string::size_type start = 0;

            for (;;)
            {
                const auto end = text.find (dataDirsSeparator, start);
                folders.push_back (text.substr (start, end == std::string::npos ? std::string::npos : end - start));

                if (end == std::string::npos)
                    return folders;

                start = end + 1;
            }
        }

       #if ! defined (_WIN32)
        std::string environmentValue (const char* name)
        {
            // An unset variable becomes empty text, as a std::string must not be built from a null
            // pointer. Unset and empty therefore look the same to the callers.
            const char* value = std::getenv (name);
            return value != nullptr ? value : "";
        }
       #endif

        bool existsAt (const std::string& path)
        {
           #if defined (_WIN32)
            return GetFileAttributesW (toWideText (path).c_str()) != INVALID_FILE_ATTRIBUTES;
           #else
            // Files and folders both count. A path that cannot be examined, for lack of permission
            // for instance, counts as absent.
            struct stat info {};
            return stat (path.c_str(), &info) == 0;
           #endif
        }
    }

    std::string productSubfolder (const std::string& folder)
    {
        return joinPath (joinPath (folder, maker), product);
    }

    std::vector<std::string> programFilesCandidates (const std::string& programFiles)
    {
        std::vector<std::string> candidates { productSubfolder (programFiles) };
        const auto sibling = siblingProgramFilesFolder (programFiles);

        // The sibling is empty when the folder has neither of the two known names; joining onto it
        // would produce a relative candidate.
        if (! sibling.empty())
            candidates.push_back (productSubfolder (sibling));

        return candidates;
    }

    std::vector<std::string> installedCandidates (const ProductFolderPlaces& places)
    {
        std::vector<std::string> candidates;
        // Every candidate passes through here. A repeat is dropped in favour of its earlier entry,
        // which keeps the order of likelihood.
        const auto add = [&candidates] (const std::string& folder)
        {
            if (isAbsolute (folder) && std::find (candidates.begin(), candidates.end(), folder) == candidates.end())
                candidates.push_back (folder);
        };

        // For the module "/usr/lib/vst/a.so" this is "/usr/lib/vst". The candidates are then
        // "/usr/lib/vst/Quorvane", "/usr/lib/share/Druvessa/Quorvane" and
        // "/usr/share/Druvessa/Quorvane"; the last comes up again from the default data folders
        // and is left out there.
        const auto libraryFolder = parentFolder (places.modulePath);

        if (isAbsolute (libraryFolder))
        {
            add (joinPath (libraryFolder, product));

            const auto prefix = parentFolder (libraryFolder);

            // Near the root these run out: for a library in "/lib" both are empty, and the test
            // skips them.
            for (const auto& folder : { prefix, parentFolder (prefix) })
                if (isAbsolute (folder))
                    add (productSubfolder (joinPath (folder, prefixDataFolder)));
        }

        if (isAbsolute (places.dataHome))
            add (productSubfolder (places.dataHome));
        else if (isAbsolute (places.homeFolder))
            add (productSubfolder (joinPath (places.homeFolder, userDataSuffix)));

        for (const auto& folder : splitDataDirs (places.dataDirs.empty() ? defaultDataDirs : places.dataDirs))
            add (productSubfolder (folder));

        return candidates;
    }

    std::vector<std::string> productFolderCandidates (const ProductFolderPlaces& places)
    {
       #if defined (_WIN32)
        return programFilesCandidates (places.programFiles);
       #else
        return installedCandidates (places);
       #endif
    }

    // The path is unused on Windows, hence the attribute. Fields that belong to the other kind of
    // system stay empty.
    ProductFolderPlaces currentProductFolderPlaces ([[maybe_unused]] const std::string& modulePath)
    {
        ProductFolderPlaces places;
       #if defined (_WIN32)
        places.programFiles = programFilesFolder();
       #else
        places.modulePath = modulePath;
        places.dataHome = environmentValue ("XDG_DATA_HOME");
        places.homeFolder = environmentValue ("HOME");
        places.dataDirs = environmentValue ("XDG_DATA_DIRS");
       #endif
        return places;
    }

    std::string findInProductFolder (const std::vector<std::string>& candidates, const std::string& relative)
    {
        const auto inside = [&relative] (const std::string& folder)
        {
            // Joining an empty relative path would leave a separator at the end of the folder.
            return relative.empty() ? folder : joinPath (folder, relative);
        };

        for (const auto& folder : candidates)
            if (existsAt (inside (folder)))
                return inside (folder);

        // Nothing was found at this path, so the caller must still expect opening it to fail. It
        // does show where the file would be expected.
        return candidates.empty() ? std::string() : inside (candidates.front());
    }
}
