/*
 * Fills the about box with centred labels and two buttons, and opens the user guide or the product
 * folder on a click. The constructor lays out labels and buttons relative to the box's corner;
 * show then shifts them by however far the box has moved and brings the panel up. A click goes
 * through openInProductFolder, which looks the target up, checks its kind and passes its path to
 * the opener given at construction.
 */
#include "DRVPanel.h"

#include "editor/widgets/WidgetHost.h"
#include "look/QZLookAndFeel.h"
#include "platform/DocumentOpener.h"
#include "platform/ProductFolder.h"

namespace
{
    constexpr int buttonHeight = 20, buttonInset = 5, buttonTop = 205;
    const juce::Colour boxColour (0xffffffff);

    constexpr const char* productName = "Quorvane";
    constexpr const char* guideText = "User guide";
    constexpr const char* folderText = "Show folder";
    constexpr const char* vstCreditText = "VST PlugIn Technology by Steinberg";
    constexpr const char* auCreditText = "Audio Units by Apple, Inc.";

    // The scale of 1.0 keeps JUCE from squeezing a text that is too wide. With both click flags
    // off, a press on a label reaches the panel behind it.
    void setUpLabel (juce::Label& label, const juce::String& text, const juce::Font& font, juce::Rectangle<int> bounds)
    {
        label.setText (text, juce::dontSendNotification);
        label.setFont (font);
        label.setJustificationType (juce::Justification::centred);
        label.setMinimumHorizontalScale (1.0f);
        label.setInterceptsMouseClicks (false, false);
        label.setBounds (bounds);
    }
}

const juce::String DRVPanel::copyrightLine (juce::CharPointer_UTF8 ("Copyright \xc2\xa9 2026"));

DRVPanel::DRVPanel (WidgetHost& hostToUse, juce::Component& editorToCover, Opener opener)
    : CentredPanel (editorToCover, boxWidth, boxHeight, boxColour),
      host (hostToUse),
      open (std::move (opener)),
      notice (*this, hostToUse.getLook().notoRegular15_65, false)
{
    const auto& look = host.getLook();

    // Box coordinates; show moves them to the box.
    setUpLabel (productLabel, productName, look.impact29, { 50, 27, 200, 40 });
    setUpLabel (versionLabel, host.getProcessor().getVersionText(), look.notoRegular15_65, { 80, 57, 140, 20 });
    setUpLabel (makerLabel, makerName, look.notoRegular15_65, { 80, 82, 140, 20 });
    setUpLabel (copyrightLabel, copyrightLine, look.notoRegular15_65, { 80, 97, 140, 20 });
    setUpLabel (contactLabel, contactAddress, look.notoRegular15_65, { 50, 122, 200, 20 });
    setUpLabel (auCredit, auCreditText, look.notoRegular13_2, { 55, 155, 190, 18 });
    setUpLabel (vstCredit, vstCreditText, look.notoRegular13_2, { 55, 168, 190, 18 });

    // The texts must be set before placeButtons, which measures them.
    guideButton.setButtonText (guideText);
    folderButton.setButtonText (folderText);
    placeButtons();

    for (auto* button : { &guideButton, &folderButton })
    {
        button->addListener (this);
        addAndMakeVisible (button);
    }

    for (auto* label : { &contactLabel, &versionLabel, &copyrightLabel, &makerLabel, &vstCredit, &auCredit, &productLabel })
        addAndMakeVisible (label);
}

DRVPanel::~DRVPanel()
{
    guideButton.removeListener (this);
    folderButton.removeListener (this);
}

// Both buttons get the width of the wider one. At a width of 90, the guide button spans 5 to 95
// and the folder button 205 to 295 of the 300-pixel box.
void DRVPanel::placeButtons()
{
    guideButton.changeWidthToFitText (buttonHeight);
    folderButton.changeWidthToFitText (buttonHeight);
    const int width = juce::jmax (guideButton.getWidth(), folderButton.getWidth());

    guideButton.setBounds (buttonInset, buttonTop, width, buttonHeight);
    folderButton.setBounds (boxWidth - width - buttonInset, buttonTop, width, buttonHeight);
}

void DRVPanel::show()
{
    // Only the difference from the last position is added, so showing again without a move shifts
    // nothing. A box going from (100, 60) to (150, 80) moves the labels and buttons by (50, 20).
    const auto oldBox = getBox().getPosition();
    centreBox();
    const auto shift = getBox().getPosition() - oldBox;

    for (auto* child : getChildren())
        if (child != &notice)
            child->setTopLeftPosition (child->getPosition() + shift);

    bringUp();
}

// The order follows the y positions set in the constructor, 27 down to 168, so a label that
// changes places there must change places here too.
juce::StringArray DRVPanel::getTexts() const
{
    juce::StringArray texts;

    for (const auto* label : { &productLabel, &versionLabel, &makerLabel, &copyrightLabel, &contactLabel, &auCredit, &vstCredit })
        texts.add (label->getText());

    return texts;
}

void DRVPanel::showNotice (const juce::String& text)
{
    notice.showNotice (text);
}

void DRVPanel::buttonClicked (juce::Button* button)
{
    if (button == &guideButton)
        openInProductFolder (guideFileName, guideFailure);
    else if (button == &folderButton)
        openInProductFolder ({}, folderFailure);
}

void DRVPanel::openInProductFolder (const juce::String& relative, const juce::String& failure)
{
    const auto module = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    const auto candidates = platform::productFolderCandidates (platform::currentProductFolderPlaces (module.toStdString()));
    const juce::String path (juce::CharPointer_UTF8 (platform::findInProductFolder (candidates, relative.toStdString()).c_str()));

    // juce::File expects an absolute path, so any other result becomes an empty File, which is
    // neither folder nor file and leads to the failure text without calling the opener.
    const juce::File target (juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File());
    const bool rightKind = relative.isEmpty() ? target.isDirectory() : target.existsAsFile();

    if (! rightKind || ! open (target.getFullPathName()))
        showNotice (failure);
}

bool DRVPanel::openWithDesktop (const juce::String& path)
{
    return platform::openWithDefaultApplication (path.toStdString());
}
