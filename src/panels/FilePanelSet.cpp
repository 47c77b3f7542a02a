/*
 * Turns a mode number into the title, wildcard and description of a file panel and builds the
 * pieces from them. The members are made in the order filter, browser, panel, because the browser
 * keeps the filter's address and the panel is handed the browser. The processor supplies the start
 * folder and, for a program save, the file name.
 */
#include "panels/FilePanelSet.h"

#include <iterator>

namespace
{
    struct ModeSetting
    {
        const char* title;
        const char* pattern;
        const char* description;
    };

    /** By mode, from 1. */
    constexpr ModeSetting modeSettings[] = {
        { "Save Quorvane Program", "*.pxl", "Quorvane Program files" },
        { "Load Quorvane Program", "*.pxl", "Quorvane Program files" },
        { "Save Quorvane Bank",    "*.bxl", "Quorvane Bank files" },
        { "Load Quorvane Bank",    "*.bxl", "Quorvane Bank files" },
    };

    const ModeSetting& settingFor (int mode)
    {
        // Clamping before the subtraction keeps the index inside the table: mode 0 picks the first
        // entry, mode 3 the third and mode 9 the fourth.
        return modeSettings[juce::jlimit (1, (int) std::size (modeSettings), mode) - 1];
    }

    bool isSave (int mode)
    {
        return mode == FCPanel::saveProgramMode || mode == FCPanel::saveBankMode;
    }

    int browserFlags (int mode)
    {
        return (isSave (mode) ? juce::FileBrowserComponent::saveMode : juce::FileBrowserComponent::openMode)
                | juce::FileBrowserComponent::canSelectFiles;
    }

    /** Gives the browser the current program's name before the panel first reads it. */
    juce::FileBrowserComponent& presetName (juce::FileBrowserComponent& browser, int mode, EditorFacingProcessor& processor)
    {
        // This runs while the panel's constructor arguments are evaluated, when the browser
        // already exists and the panel does not.
        if (mode == FCPanel::saveProgramMode)
            browser.setFileName (processor.getProgramName (processor.getCurrentProgram()));

        return browser;
    }
}

FilePanelSet::FilePanelSet (int mode, juce::Component& editor, WidgetHost& host, std::function<void (int)> onClose)
    : filter (settingFor (mode).pattern, {}, settingFor (mode).description),
      browser (browserFlags (mode), startFolderFor (host.getProcessor().getBrowseFolder()), &filter, nullptr),
      panel (settingFor (mode).title, presetName (browser, mode, host.getProcessor()), editor, host, mode, std::move (onClose))
{
}

juce::File FilePanelSet::startFolderFor (const juce::String& browseFolder)
{
    // juce::File expects an absolute path, so an unusable one is caught here before a File is made
    // from it.
    if (browseFolder.isEmpty() || ! juce::File::isAbsolutePath (browseFolder))
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    return juce::File (browseFolder);
}
