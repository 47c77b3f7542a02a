// The main panel's static captions, the program area's thirteen buttons and the three
// program labels.
#include "editor/ZphsynthAAudioProcessorEditor.h"

namespace
{
    using FontMember = const juce::Font QZLookAndFeel::*;

    // A caption as it stands in the tables. The font is a pointer to a member, because the tables
    // are shared while the look-and-feel object belongs to an editor; buildCaptions joins the two.
    // A null text stands for the infinity sign.
    struct CaptionRow
    {
        const char* text;
        FontMember font;
        const char* anchor;
        float x, y;
    };

    // Goes through CharPointer_UTF8 because juce::String's plain char constructor expects ASCII.
    const juce::String infinity (juce::CharPointer_UTF8 ("\xe2\x88\x9e"));

    const std::vector<CaptionRow>& sectionCaptionRows()
    {
        // Built on the first call and then shared by all editors, so the returned reference stays
        // valid after the call.
        static const std::vector<CaptionRow> rows
        {
            { "Filters",          &QZLookAndFeel::sofiaBold13_95, "LB", 421, 191 },
            { "Sub-Period Mixer", &QZLookAndFeel::sofiaBold13_95, "LB", 3, 191 },
            { "Voices",           &QZLookAndFeel::sofiaBold10_8,  "CB", 548, 18 },
            { "Prog",             &QZLookAndFeel::sofiaBold10_8,  "CB", 602, 530 },
            { "Bank",             &QZLookAndFeel::sofiaBold10_8,  "CB", 635, 530 },
            { "Unison",           &QZLookAndFeel::sofiaBold10_8,  "CB", 600, 18 },
            { "Mode",             &QZLookAndFeel::sofiaBold10_8,  "CB", 211, 18 },
            { "Portamento",       &QZLookAndFeel::sofiaBold13_95, "LB", 3, 530 },
            { "CC",               &QZLookAndFeel::sofiaBold13_95, "CB", 263, 530 }
        };

        return rows;
    }

    const std::vector<CaptionRow>& oscSetCaptionRows()
    {
        constexpr FontMember f = &QZLookAndFeel::sofiaBold11_8;
        // One height serves the whole row; moving it moves all eight captions together.
        constexpr float y = 61;
        static const std::vector<CaptionRow> rows
        {
            { "Noise", f, "CB", 186, y }, { "SPM DC", f, "CB", 243, y }, { "Phase", f, "CB", 300, y },
            { "Octave", f, "CB", 357, y }, { "Semi", f, "CB", 414, y }, { "Cents", f, "CB", 476, y },
            { "Gain", f, "CB", 531, y }, { "Pan", f, "CB", 590, y }
        };

        return rows;
    }

    /** Under the oscillator 2 row, on both sides of each knob that draws no step labels.
        The infinity sign is set in the regular face: the bold one has no glyph for it. */
    const std::vector<CaptionRow>& oscSetValueCaptionRows()
    {
        constexpr FontMember f = &QZLookAndFeel::sofiaBold11_8;
        // Right-anchored texts stand to the left of a knob and left-anchored ones to its right.
        // The Phase pair, for example, sits at 288 and 312, which is 12 on either side of that
        // knob's caption at 300. The infinity sign has its own height, 171, to go with its
        // different font.
        constexpr float y = 169;
        static const std::vector<CaptionRow> rows
        {
            { "P", f, "RB", 172, y },   { "W", f, "LB", 197, y },
            { "-1", f, "RB", 229, y },  { "+1", f, "LB", 252, y },
            { "0", f, "RB", 288, y },   { "1", f, "LB", 312, y },
            { "-2", f, "RB", 345, y },  { "+2", f, "LB", 363, y },
            { "-12", f, "RB", 403, y }, { "+12", f, "LB", 422, y },
            { "-50", f, "RB", 468, y }, { "+50", f, "LB", 482, y },
            { "-", f, "LB", 511, y },   { nullptr, &QZLookAndFeel::notoRegular18_6, "LB", 517, 171 },
            { "L", f, "RB", 576, y },   { "R", f, "LB", 604, y }
        };

        return rows;
    }

    // A button's place and the text by which setButtonFaces finds its images. The id identifies
    // the button; the text need not be unique, as "Load" and "Save" each serve two buttons.
    struct ButtonRow
    {
        ZphsynthAAudioProcessorEditor::ButtonId id;
        const char* face;
        int x, y, width, height;
    };

    using Editor = ZphsynthAAudioProcessorEditor;

    constexpr ButtonRow buttonRows[]
    {
        { Editor::initButton,        "Init",    323, 572, 25, 12 },
        { Editor::revertButton,      "Revert",  366, 572, 35, 12 },
        { Editor::nextButton,        "+",       456, 572, 17, 12 },
        { Editor::previousButton,    "-",       426, 572, 17, 12 },
        { Editor::copyButton,        "Copy",    496, 572, 35, 12 },
        { Editor::pasteButton,       "Paste",   546, 572, 35, 12 },
        { Editor::loadProgramButton, "Load",    588, 536, 28, 11 },
        { Editor::loadBankButton,    "Load",    621, 536, 28, 11 },
        { Editor::saveProgramButton, "Save",    588, 551, 28, 11 },
        { Editor::saveBankButton,    "Save",    621, 551, 28, 11 },
        { Editor::mapButton,         "Map",     244, 544, 38, 12 },
        { Editor::guiButton,         "GUI",     291, 524, 23, 12 },
        { Editor::highlightButton,   "H/light", 244, 567, 38, 12 }
    };

    const juce::Colour labelBackground (255, 255, 255);
    const juce::Colour labelText (170, 170, 170);

    void colourLabel (juce::Label& label)
    {
        label.setColour (juce::Label::backgroundColourId, labelBackground);
        label.setColour (juce::Label::textColourId, labelText);
    }
}

//==============================================================================
void ZphsynthAAudioProcessorEditor::buildCaptions()
{
    // Turns table rows into captions appended to one of the editor's lists. It appends without
    // clearing, so a second buildCaptions call would double the captions.
    auto fill = [this] (std::vector<std::unique_ptr<CaptionText>>& list, const std::vector<CaptionRow>& rows,
                        ColourTable::Id colour)
    {
        for (const auto& row : rows)
        {
            list.push_back (std::make_unique<CaptionText> ((*lookAndFeel).*(row.font),
                                                           row.text != nullptr ? juce::String (row.text) : infinity,
                                                           row.anchor, row.x, row.y));
            list.back()->colour = colours.currentColour (colour);
        }
    };

    // Each list gets its own colour id, so section titles, oscillator captions and value captions
    // can be coloured apart.
    fill (sectionCaptions, sectionCaptionRows(), ColourTable::sectionLabel);
    fill (oscSetCaptions, oscSetCaptionRows(), ColourTable::oscSetLabel);
    fill (oscSetValueCaptions, oscSetValueCaptionRows(), ColourTable::oscSetValueLabel);
}

// Collects the captions of the three lists as plain pointers. The editor keeps ownership, so the
// result must not outlive the captions in those lists.
std::vector<const CaptionText*> ZphsynthAAudioProcessorEditor::getCaptions() const
{
    std::vector<const CaptionText*> all;

    for (const auto* list : { &sectionCaptions, &oscSetCaptions, &oscSetValueCaptions })
        for (const auto& caption : *list)
            all.push_back (caption.get());

    return all;
}

//==============================================================================
void ZphsynthAAudioProcessorEditor::setButtonFaces (ButtonId id, ImageSet::FaceState normal,
                                                    ImageSet::FaceState over, ImageSet::FaceState down)
{
    // The face is found from the text stored by buildButtons, so both the button and its text must
    // exist before this is called.
    const int face = ImageSet::findFaceIndex (buttonFaceTexts[(size_t) id]);
    const auto clear = juce::Colours::transparentBlack;
    auto& button = *buttons[(size_t) id];
    // Kept because the first argument of setImages makes JUCE resize the button to the image,
    // which would lose the layout size.
    const auto bounds = button.getBounds();

    // The transparent overlay colours leave the images untinted, and the zero alpha threshold lets
    // clicks count on transparent parts of the face too.
    button.setImages (true, true, true,
                      images->getButtonFace (face, normal), 1.0f, clear,
                      images->getButtonFace (face, over), 1.0f, clear,
                      images->getButtonFace (face, down), 1.0f, clear, 0.0f);

    // Bounds are empty on the first call from buildButtons, which places the button afterwards;
    // there is nothing to restore then.
    if (! bounds.isEmpty())
        button.setBounds (bounds);
}

// Switches a button between bright and usable and dim and ignored. A lit button already shows the
// mouse-over face at rest; an unlit one keeps the normal face under the pointer and when pressed.
void ZphsynthAAudioProcessorEditor::setButtonLit (ButtonId id, bool lit)
{
    // Two flags, because programNameEditorShown clears the enabled one for the time of the edit,
    // while the available one still tells whether Revert was lit.
    buttonEnabled[(size_t) id] = buttonAvailable[(size_t) id] = lit;

    if (lit)
        setButtonFaces (id, ImageSet::mouseOverFace, ImageSet::mouseOverFace, ImageSet::pressedFace);
    else
        setButtonFaces (id, ImageSet::normalFace, ImageSet::normalFace, ImageSet::normalFace);
}

void ZphsynthAAudioProcessorEditor::buildButtons()
{
    for (const auto& row : buttonRows)
    {
        auto& button = buttons[(size_t) row.id];
        // The stepping buttons must be PopButtons, since buttonClicked casts them to that type
        // without a check.
        if (row.id == nextButton || row.id == previousButton)
            button = std::make_unique<PopButton> (*this, row.id == nextButton ? PopButton::nextButtonId
                                                                              : PopButton::previousButtonId);
        else
            button = std::make_unique<juce::ImageButton>();

        // Must come before setButtonFaces, which looks the images up by this text.
        buttonFaceTexts[(size_t) row.id] = row.face;
        buttonEnabled[(size_t) row.id] = true;
        setButtonFaces (row.id, ImageSet::normalFace, ImageSet::mouseOverFace, ImageSet::pressedFace);
        // Comes after the faces, as setting the images has just resized the button.
        button->setBounds (row.x, row.y, row.width, row.height);
        button->addListener (this);
    }

    // These calls replace the usual faces and the enabled flag given in the loop, so they have to
    // follow it. Paste asks for an existing clipboard program, so it can start out lit.
    setButtonLit (revertButton, false);
    setButtonLit (highlightButton, false);
    setButtonLit (pasteButton, facing.hasClipboardProgram());
    buttons[highlightButton]->setTriggeredOnMouseDown (true);

    const auto shift = juce::ModifierKeys::shiftModifier;
    // JUCE compares the modifiers of a shortcut as well, so shift is part of the key that types
    // the character.
    buttons[nextButton]->addShortcut (juce::KeyPress ('>', shift, '>'));
    buttons[previousButton]->addShortcut (juce::KeyPress ('<', shift, '<'));
}

void ZphsynthAAudioProcessorEditor::buildProgramLabels()
{
    const auto& look = *lookAndFeel;

    bankNameLabel = std::make_unique<juce::Label>();
    bankNameLabel->setBounds (343, 524, 238, 15);
    bankNameLabel->setText ({}, juce::dontSendNotification);
    bankNameLabel->setBorderSize (juce::BorderSize<int> (0));
    bankNameLabel->setFont (look.notoBold15_4);
    // A long bank name may be squeezed to 70 per cent of its width before it is cut short; the 1.0
    // given to the other two labels rules out squeezing.
    bankNameLabel->setMinimumHorizontalScale (0.7f);

    programNumberLabel = std::make_unique<juce::Label>();
    programNumberLabel->setBounds (323, 524, 20, 15);
    programNumberLabel->setFont (look.notoBold15_4);
    programNumberLabel->setBorderSize (juce::BorderSize<int> (0));
    programNumberLabel->setMinimumHorizontalScale (1.0f);
    programNumberLabel->setJustificationType (juce::Justification::horizontallyCentred);

    programNameLabel = std::make_unique<ProgNameLabel> (*this);
    programNameLabel->setBounds (323, 539, 258, 24);
    // A single click does not open the editor, a double click does, and losing the focus discards
    // the typed text.
    programNameLabel->setEditable (false, true, true);
    programNameLabel->setFont (look.codeLight21_3);
    programNameLabel->setMinimumHorizontalScale (1.0f);
    programNameLabel->setBorderSize (juce::BorderSize<int> (2, 5, 1, 3));

    // The cast gives the braced list one common pointer type, which the loop needs.
    for (auto* label : { bankNameLabel.get(), programNumberLabel.get(), static_cast<juce::Label*> (programNameLabel.get()) })
        colourLabel (*label);
}

//==============================================================================
const juce::Image& ZphsynthAAudioProcessorEditor::getButtonFace (int faceIndex, ImageSet::FaceState state)
{
    return images->getButtonFace (faceIndex, state);
}

// Minus one in both fields marks that no program is pressed.
void ZphsynthAAudioProcessorEditor::forgetPressedProgram()
{
    pressedProgram = pressedBank = -1;
}

// Puts all buttons out of use while the name is being edited. Each gets one unchanging face:
// bright where Revert, Paste or H/light has something to act on, normal elsewhere.
// programNameEditorHidden ends this state.
void ZphsynthAAudioProcessorEditor::programNameEditorShown()
{
    const bool mappings = facing.hasControllerMappings();

    for (int id = 0; id < numButtons; ++id)
    {
        const auto button = (ButtonId) id;
        // Revert is judged by its available flag, because the enabled flag is cleared below.
        const bool bright = (button == revertButton && buttonAvailable[revertButton])
                         || (button == pasteButton && facing.hasClipboardProgram())
                         || (button == highlightButton && mappings);
        const auto face = bright ? ImageSet::mouseOverFace : ImageSet::normalFace;
        buttonEnabled[(size_t) id] = false;
        setButtonFaces (button, face, face, face);
    }
}

void ZphsynthAAudioProcessorEditor::programNameEditorHidden()
{
    const int index = facing.getCurrentProgram();
    // The current program is one running number, bank * programsPerBank + program; the division
    // and the remainder take it apart. Revert is worked out afresh here, not restored from its
    // flag, so a difference that has come or gone during the edit is shown.
    setButtonLit (revertButton, facing.getProgramDiffers (index / EditorFacingProcessor::programsPerBank,
                                                          index % EditorFacingProcessor::programsPerBank));

    // These ten can be used whatever the program's state. Revert, Paste and H/light depend on it
    // and are handled separately.
    for (auto id : { previousButton, nextButton, copyButton, initButton, mapButton, guiButton,
                     loadProgramButton, loadBankButton, saveProgramButton, saveBankButton })
    {
        buttonEnabled[(size_t) id] = true;
        setButtonFaces (id, ImageSet::normalFace, ImageSet::mouseOverFace, ImageSet::pressedFace);
    }

    // With an empty clipboard Paste simply stays disabled with its normal face, as
    // programNameEditorShown left it.
    if (facing.hasClipboardProgram())
        setButtonLit (pasteButton, true);

    updateHighlightButton();
}
