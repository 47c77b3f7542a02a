#pragma once

#include <string>
#include <vector>

namespace platform
{
    /** The maker's and the product's folder inside a folder: folder/Druvessa/Quorvane,
        where the installed files and the user's settings live. */
    std::string productSubfolder (const std::string& folder);

    /** What the search for the product's installed files starts from. */
    struct ProductFolderPlaces
    {
        std::string programFiles;   ///< Windows: the program-files folder of this process
        std::string modulePath;     ///< elsewhere: the plug-in library's own path
        std::string dataHome;       ///< the value of XDG_DATA_HOME, or empty
        std::string homeFolder;     ///< the user's home folder, or empty
        std::string dataDirs;       ///< the value of XDG_DATA_DIRS, or empty
    };

    /** Where the product folder may be on Windows: "Druvessa\Quorvane" in the
        program-files folder, then in its sibling of the other width ("Program Files"
        and "Program Files (x86)", see siblingProgramFilesFolder). */
    std::vector<std::string> programFilesCandidates (const std::string& programFiles);

    /** Where the product folder may be elsewhere, most likely first: the folder
        "Quorvane" beside the library; "share/Druvessa/Quorvane" under the prefix the
        library was installed into (the library's folder's parent and grandparent, for
        <prefix>/lib and <prefix>/lib/vst); then
        "Druvessa/Quorvane" in the user's data folder ($XDG_DATA_HOME when absolute,
        else ~/.local/share) and in each absolute entry of $XDG_DATA_DIRS (by default
        /usr/local/share and /usr/share). Relative places and repeats are left out. */
    std::vector<std::string> installedCandidates (const ProductFolderPlaces& places);

    /** The candidates of this system: programFilesCandidates on Windows, else
        installedCandidates. */
    std::vector<std::string> productFolderCandidates (const ProductFolderPlaces& places);

    /** The places of this process and its user. */
    ProductFolderPlaces currentProductFolderPlaces (const std::string& modulePath);

    /** The path of relative (empty for the folder itself) in the first candidate in
        which something exists at it; in the first candidate when there is none, and
        empty without candidates. */
    std::string findInProductFolder (const std::vector<std::string>& candidates, const std::string& relative);
}
