// The 25 ms notice drain: every change made elsewhere (host automation, MIDI, program
// switches, renames) reaches the editor as a notice, and here it is shown.
#include "editor/ZphsynthAAudioProcessorEditor.h"

#include "panels/DrawerGlass.h"
#include "panels/HighlightGlass.h"
#include "params/ParameterModel.h"
#include "params/PluginParameter.h"

namespace
{
    constexpr int noticeChunk = 256;
    constexpr int programsPerBank = EditorFacingProcessor::programsPerBank;

    /** "00" .. "74", a blank and the name: a program's row in the program popup. */
    juce::String programRowText (int programInBank, const juce::String& name)
    {
        return juce::String (programInBank).paddedLeft ('0', 2) + " " + name;
    }

    /** "O1" .. "O9", then "10" .. "75": the program's number in its bank, from 1. */
    juce::String programNumberText (int programInBank)
    {
        const int number = programInBank + 1;
        return number < 10 ? "O" + juce::String (number) : juce::String (number);
    }
}

void ZphsynthAAudioProcessorEditor::timerCallback()
{
    noticeBatch.clear();
    std::array<ChangeNotice, noticeChunk> chunk;

    for (;;)
    {
        const int count = facing.drainNotices (chunk.data(), noticeChunk);
        noticeBatch.insert (noticeBatch.end(), chunk.begin(), chunk.begin() + count);

        if (count < noticeChunk)
            break;
    }

    if (noticeBatch.empty())
        return;

    bool programChanged = false;

    for (const auto& notice : noticeBatch)
    {
        handleNotice (notice);
        programChanged = programChanged || notice.kind == ChangeNotice::programChanged;
    }

    updateRevertFaces (programChanged);
}

void ZphsynthAAudioProcessorEditor::handleNotice (const ChangeNotice& notice)
{
    switch (notice.kind)
    {
        case ChangeNotice::valueChange:
        {
            updateParameterDisplay (notice.index, notice.value);
            const int display = facing.getParameterModel().parameterTable[(size_t) notice.index]->waveDisplay;

            if (display != 0)
                wavePlots[display == 1 ? 0 : 1].needsRedraw = true;

            return;
        }

        case ChangeNotice::programName:
            updateProgramLabels (false);
            return;

        case ChangeNotice::programChanged:
            updateProgramLabels (true);
            return;

        case ChangeNotice::drawerScroll:
            layoutDrawer (notice.value);
            facing.setDrawerScroll (drawerScrollOffset);
            return;

        case ChangeNotice::ringsRestored:
        case ChangeNotice::drawerRowsSwapped:
        case ChangeNotice::modulatorMuted:
        case ChangeNotice::modulatorOrder:
            return;

        case ChangeNotice::bankBaseline:
        case ChangeNotice::controllerMapsDropped:
        case ChangeNotice::controllerLearned:
        default:
            finishNoticeHandling();
            return;
    }
}

void ZphsynthAAudioProcessorEditor::finishNoticeHandling()
{
    updateHighlightButton();
}

void ZphsynthAAudioProcessorEditor::updateHighlightButton()
{
    setButtonLit (highlightButton, facing.hasControllerMappings());
}

void ZphsynthAAudioProcessorEditor::updateParameterDisplay (int parameterId, float value)
{
    if (parameterId < 0 || parameterId >= (int) controlTable.size())
        return;

    if (auto* control = controlTable[(size_t) parameterId].main)
        control->setNormalisedValue (value);
}

void ZphsynthAAudioProcessorEditor::updateProgramLabels (bool programChanged)
{
    if (programNameLabel->isBeingEdited())
        programNameLabel->hideEditor (true);

    if (programChanged)
    {
        for (int id = 0; id < numButtons; ++id)
        {
            auto& button = *buttons[(size_t) id];

            if (! buttonEnabled[(size_t) id] || ! button.isDown())
                continue;

            if (auto* popButton = dynamic_cast<PopButton*> (&button))
                popButton->getHoldTimer().stopTimer();

            button.setState (juce::Button::buttonNormal);
        }

        highlightGlass->repaint();
    }

    const int index = facing.getCurrentProgram();
    const int bank = index / programsPerBank, program = index % programsPerBank;
    const auto name = facing.getProgramName (index);

    if (! programChanged)
        for (auto id : { nextButton, previousButton })
            dynamic_cast<PopButton&> (*buttons[(size_t) id]).setProgramLabelText (program, programRowText (program, name));

    dismissOwnModals();
    programNameLabel->setNameText (name, juce::dontSendNotification);
    programNumberLabel->setText (programNumberText (program), juce::dontSendNotification);

    if (programChanged)
    {
        const auto bankName = facing.getBankName (bank);

        if (bankNameLabel->getText() != bankName)
            bankNameLabel->setText (bankName, juce::dontSendNotification);
    }

    finishNoticeHandling();
}

void ZphsynthAAudioProcessorEditor::updateRevertFaces (bool programChanged)
{
    const int index = facing.getCurrentProgram();
    const bool differs = facing.getProgramDiffers (index / programsPerBank, index % programsPerBank);

    if (differs == facing.getRevertFaceShown() && ! programChanged)
        return;

    setButtonLit (revertButton, differs);
    facing.setRevertFaceShown (differs);
}

//==============================================================================
void ZphsynthAAudioProcessorEditor::layoutDrawer (double requestedOffset)
{
    const int drawerHeight = editorHeight - 2 * drawerMargin;
    const bool open = facing.getDrawerOpen();
    bool sliderChanged = false;

    drawerContentHeight = (int) drawerTiles.size() * drawerRowHeight + drawerContentBelowRows;
    const int glassHeight = std::max (drawerContentHeight, drawerHeight);

    if (drawerGlass->getHeight() != glassHeight)
        drawerGlass->setSize (drawerGlass->getWidth(), glassHeight);

    if (drawerContentHeight > drawerHeight)
    {
        if (open && ! drawerSliderShown)
        {
            addAndMakeVisible (*drawerSlider);
            sliderChanged = true;
        }

        const int excess = drawerContentHeight - drawerHeight;
        drawerSliderHeight = std::min (editorHeight - 4 * drawerMargin, (int) (excess * 0.2 + drawerSliderMinimumHeight));
        drawerSlider->setBounds (openWidth - drawerSliderWidth, 2 * drawerMargin, drawerSliderWidth, drawerSliderHeight);

        const int current = juce::roundToInt (drawerSlider->getMaximum() - drawerSlider->getValue());
        const double wanted = juce::jlimit (0.0, (double) excess,
                                            requestedOffset > -5.0 ? excess - requestedOffset : (double) (excess - current));
        drawerSlider->setRange (0.0, excess, 0.0);
        drawerSlider->setValue (wanted, juce::sendNotificationAsync);
        drawerSliderShown = true;
    }
    else
    {
        if (drawerSliderShown && open)
        {
            removeChildComponent (drawerSlider.get());
            sliderChanged = true;
        }

        drawerScrollOffset = 0;
        drawerViewport->setViewPosition (0, 0);
        drawerSliderShown = false;
    }

    if (sliderChanged)
        repaint();
}
