#pragma once

#include "panels/FCPanel.h"

/** What one click of a file button opens: the file filter and browser of its mode and
    the FCPanel over the editor that shows them. The editor keeps the set of its latest
    file operation and deletes it before opening the next one. */
class FilePanelSet
{
public:
    /** Opens the panel of the mode (FCPanel::Mode) over the editor at once, starting in
        the processor's browse folder; for a program save the file name is the current
        program's name. onClose is called with the mode whenever the panel closes. */
    FilePanelSet (int mode, juce::Component& editor, WidgetHost& host, std::function<void (int)> onClose);

    /** The folder a browse folder opens in: the user's home folder when it is empty or
        not an absolute path here (a relative one, or one from another system). */
    static juce::File startFolderFor (const juce::String& browseFolder);

    FCPanel& getPanel() noexcept                          { return panel; }
    juce::FileBrowserComponent& getBrowser() noexcept     { return browser; }

private:
    juce::WildcardFileFilter filter;
    juce::FileBrowserComponent browser;
    FCPanel panel;

    JUCE_DECLARE_NON_COPYABLE (FilePanelSet)
};
