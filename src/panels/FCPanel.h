#pragma once

#include "editor/widgets/WidgetHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** The editor's own chooser for program and bank files, shown over the whole editor: a
    box with a title, the file browser and "OK", "Cancel" and "New Folder", and over it a
    small box for its questions and results. It saves through the processor's document
    writers and loads through its readers, and lives until its owner deletes it; closing
    only takes it off the editor. */
class FCPanel : public juce::Component,
                public juce::Button::Listener,
                public juce::FileBrowserListener
{
public:
    enum Mode
    {
        saveProgramMode = 1,
        loadProgramMode,
        saveBankMode,
        loadBankMode
    };

    /** The question or result showing over the browser, if any. */
    enum class Overlay
    {
        none,
        askingFolderName,
        folderNotice,
        saveFolderNotice,
        confirmingOverwrite,
        saveFailedNotice,
        loadFailedNotice,
        savedNotice
    };

    static constexpr int boxWidth = 450, boxHeight = 350;
    static const juce::Colour boxColour;

    /** Puts itself over the editor at once. The browser stays the caller's, set up in the
        mode's save or open form; onClose is called with the mode each time the panel
        closes, from the panel's own button handling, so it must not delete the panel. */
    FCPanel (const juce::String& title, juce::FileBrowserComponent& browser, juce::Component& editor,
             WidgetHost& host, int mode, std::function<void (int)> onClose);
    ~FCPanel() override;

    int getMode() const noexcept                    { return mode; }
    const juce::File& getChosenFile() const noexcept { return chosenFile; }
    Overlay getOverlay() const noexcept             { return overlay; }
    bool isBoxHidden() const noexcept               { return boxHidden; }
    juce::Rectangle<int> getBox() const noexcept    { return box; }

    class ContentComponent;
    class InteractComponent;

    ContentComponent& getContent() noexcept         { return *content; }
    InteractComponent& getInteract() noexcept       { return *interact; }

    /** The file a save mode writes: the program or bank extension, replacing another. */
    static juce::File withForcedExtension (const juce::File& file, int mode);

    /** The name a typed folder name gives, without surrounding blanks and made legal;
        empty when nothing is left or only "." or "..", which name existing folders. */
    static juce::String folderNameFrom (const juce::String& typed);

    //==============================================================================
    void paint (juce::Graphics&) override;
    void buttonClicked (juce::Button*) override;
    void selectionChanged() override;
    void fileClicked (const juce::File&, const juce::MouseEvent&) override  {}
    void fileDoubleClicked (const juce::File&) override;
    void browserRootChanged (const juce::File&) override                    {}

private:
    bool isSaveMode() const noexcept                { return mode == saveProgramMode || mode == saveBankMode; }
    bool isProgramMode() const noexcept             { return mode == saveProgramMode || mode == loadProgramMode; }
    bool browserFolderExists() const;

    juce::String saveResultText (bool saved) const;

    void okClicked();
    void saveToFile();
    void loadChosenFile();
    void closePanel();
    void newFolderClicked();
    void createFolder (const juce::String& name);

    /** Hides the question or result and returns the keyboard focus to the panel. */
    void closeOverlay();
    void onOverlayButton (bool first);

    juce::Component& editor;
    WidgetHost& host;
    juce::FileBrowserComponent& browser;
    const int mode;
    const std::function<void (int)> onClose;

    std::unique_ptr<ContentComponent> content;
    std::unique_ptr<InteractComponent> interact;

    juce::File chosenFile;
    juce::Component::SafePointer<juce::Component> previousTopChild;
    juce::Rectangle<int> box;
    Overlay overlay = Overlay::none;
    bool boxHidden = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FCPanel)
};

//==============================================================================
/** The box's title, browser and buttons; it lets clicks through to its children only. */
class FCPanel::ContentComponent : public juce::Component
{
public:
    static constexpr int buttonHeight = 20;

    ContentComponent (const juce::String& title, juce::FileBrowserComponent& browser);

    void resized() override;
    void paint (juce::Graphics&) override;

    /** The header takes its fonts and colours from the look of the editor it is shown in. */
    void parentHierarchyChanged() override      { resized(); }
    void lookAndFeelChanged() override          { resized(); }

    juce::FileBrowserComponent& browser;
    juce::TextButton okButton { "OK" }, cancelButton { "Cancel" }, newFolderButton { "New Folder" };

private:
    juce::String instructions;
    juce::TextLayout header;
};

//==============================================================================
/** The panel's questions and results: a small box over the editor's middle that takes
    every click and key until it is answered. */
class FCPanel::InteractComponent : public juce::Component,
                                   public juce::Button::Listener
{
public:
    static constexpr int boxWidth = 200, boxHeight = 100;
    static constexpr int maxFolderNameLength = 100;
    static const juce::Colour successColour, failureColour;

    enum class Tone
    {
        neutral,
        success,
        failure
    };

    InteractComponent (FCPanel& owner, const QZLookAndFeel& look);

    /** A message with an "OK" button. */
    void showNotice (const juce::String& message, Tone tone);

    /** A failed load: a message, the reader's reason under it and an "OK" button. */
    void showLoadFailure (const juce::String& message, const juce::String& detail);

    void askOverwrite();
    void askFolderName();

    juce::String getMessage() const                 { return messageLabel.getText(); }
    juce::String getDetail() const                  { return detailLabel.getText(); }
    Tone getTone() const noexcept                   { return tone; }
    juce::Rectangle<int> getBox() const noexcept    { return box; }

    void paint (juce::Graphics&) override;
    void buttonClicked (juce::Button*) override;
    bool keyStateChanged (bool isKeyDown) override;

    juce::TextButton firstButton, secondButton;
    juce::TextEditor nameField;

private:
    /** Clears the previous overlay and sets up the texts, the tone and the box. */
    void begin (const juce::String& message, const juce::String& detail, Tone newTone);

    /** Shows the children placed so far over the panel. */
    void finish (juce::Component& focus);

    void place (juce::Component& child, juce::Rectangle<int> boundsInBox);

    FCPanel& panel;
    juce::Label messageLabel, detailLabel;
    juce::Rectangle<int> box;
    Tone tone = Tone::neutral;
};
