#pragma once

#include "panels/CentredPanel.h"
#include "panels/PanelNotice.h"

#include <functional>

class WidgetHost;

/** The about box: the product's name and version, the maker, the copyright line, the
    contact address, two credit lines, and the buttons "User guide" and "Show folder",
    which open the user guide and the product folder with the desktop's default
    application. A guide or folder that cannot be found or opened is reported in the
    panel's notice box. */
class DRVPanel : public CentredPanel,
                 private juce::Button::Listener
{
public:
    using TopInteract = PanelNotice;

    /** Hands an absolute path to the desktop; false when it could not. */
    using Opener = std::function<bool (const juce::String& path)>;

    /** The panel starts hidden; show puts it up over the editor. */
    DRVPanel (WidgetHost& host, juce::Component& editor, Opener opener = openWithDesktop);
    ~DRVPanel() override;

    void show();
    void showNotice (const juce::String& text);

    juce::Button& getGuideButton() noexcept             { return guideButton; }
    juce::Button& getFolderButton() noexcept            { return folderButton; }
    TopInteract& getNotice() noexcept                   { return notice; }

    /** The texts of the box, top to bottom. */
    juce::StringArray getTexts() const;

    static bool openWithDesktop (const juce::String& path);

    static constexpr int boxWidth = 300, boxHeight = 230;
    static constexpr const char* makerName = "Druvessa, LLC";
    static constexpr const char* contactAddress = "support@druvessa.example";
    static constexpr const char* guideFileName = "Quorvane User Guide.pdf";
    static constexpr const char* folderFailure = "Cannot find/open Quorvane folder";
    static constexpr const char* guideFailure = "Cannot find/open user guide";
    static const juce::String copyrightLine;

private:
    void buttonClicked (juce::Button*) override;

    /** Opens the product folder (relative empty) or a file in it, or shows failure. */
    void openInProductFolder (const juce::String& relative, const juce::String& failure);

    void placeButtons();

    WidgetHost& host;
    const Opener open;

    juce::TextButton guideButton, folderButton;
    juce::Label contactLabel, versionLabel, copyrightLabel, makerLabel, vstCredit, auCredit, productLabel;
    TopInteract notice;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DRVPanel)
};
