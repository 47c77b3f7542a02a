// The editor's construction and destruction; the controls, captions, buttons, painting
// and notice handling are built in the files named after them.
#include "editor/ZphsynthAAudioProcessorEditor.h"

#include "look/CaptionFont.h"
#include "panels/AlertPanel.h"
#include "panels/DrawerGlass.h"
#include "panels/HighlightGlass.h"
#include "params/ParameterModel.h"
#include "params/PinkNoise.h"
#include "processor/ZphsynthAAudioProcessor.h"

namespace
{
    struct SourceTagName { const char* shortName; const char* longName; };

    // A source's position here is its number: the tags are built in this order and
    // getSourceTagImage indexes them by source, so the order must follow ModSource.
    constexpr SourceTagName sourceTagNames[numModSources]
    {
        { "U", "Unison" }, { "R", "Random" }, { "K", "Keytrack" }, { "V", "Velocity" },
        { "L1", "Lfo1" }, { "L2", "Lfo2" }, { "L3", "Lfo3" },
        { "E1", "Env1" }, { "E2", "Env2" }, { "E3", "Env3" }, { "E4", "Env4" },
        { "O1", "Osc1" }, { "O2", "Osc2" }
    };

    struct SharedCaption { const char* text; float pointHeight; };

    // Position i belongs to satelliteCaptionFonts[i], both when the fonts are made and when one is
    // looked up by its text.
    constexpr SharedCaption sharedCaptions[]
    {
        { "Low", 9.84f }, { "High", 9.54f }, { "Amnt", 9.88f }, { "Offset", 9.86f }
    };

    constexpr float captionSearchFrom = 9.0f, captionSearchTo = 9.9f;

    constexpr int noticeDrainPeriodMs = 25;
    // Full travel of the drawer slider in pixels of scroll. The maximum value stands for the top
    // of the drawer.
    constexpr double drawerSliderMaximum = 500.0;

    juce::Path triangle (float x1, float y1, float x2, float y2, float x3, float y3)
    {
        juce::Path path;
        path.addTriangle (x1, y1, x2, y2, x3, y3);
        return path;
    }
}

// Passes the same object twice: as the audio processor that JUCE needs and as the narrower
// interface through which the editor talks to it.
ZphsynthAAudioProcessorEditor::ZphsynthAAudioProcessorEditor (ZphsynthAAudioProcessor& processor)
    : ZphsynthAAudioProcessorEditor (processor, processor)
{
}

ZphsynthAAudioProcessorEditor::ZphsynthAAudioProcessorEditor (juce::AudioProcessor& processor,
                                                              EditorFacingProcessor& facingProcessor)
    : juce::AudioProcessorEditor (processor),
      facing (facingProcessor),
      lookAndFeel (std::make_unique<QZLookAndFeel>())
{
    // On this editor only: the default look-and-feel is shared by every instance.
    setLookAndFeel (lookAndFeel.get());

    buildLogo();
    // Has to come before the image set is made, which is handed these colours.
    colours.loadColourSettings (facing.getSettingsFile());
    buildSourceTags();
    buildSatelliteCaptionFonts();
    buildWaveDisplays();
    images = std::make_unique<ImageSet> (*lookAndFeel, colours, facing.getVersionText());
    images->setListener (this);
    // One generator serves both plots, and their noise stays fixed for the life of this editor.
    WaveformPlot::fillNoise (facing.getPinkNoise(), wavePlots[0], wavePlots[1]);
    buildDrawerObjects();
    buildDrawerHandles();

    // Sized to one empty entry per parameter before any control is built, since the table is
    // indexed by parameter id.
    controlTable.assign ((size_t) facing.getNumParameters(), {});
    buildMainPanelControls();
    buildCaptions();
    buildMainPanelTags();

    // Each row is found by the name of its first parameter, such as "Env1 Delay"; the row's other
    // ids are counted on from there.
    for (int envelope = 0; envelope < ModSource::numEnvelopes; ++envelope)
        buildEnvelopeSection (envelope, parameterId ("Env" + juce::String (envelope + 1) + " Delay"),
                              envelopeRowX, envelopeRowY[(size_t) envelope]);

    for (int lfo = 0; lfo < ModSource::numLfos; ++lfo)
        buildLfoSection (lfo, parameterId ("Lfo" + juce::String (lfo + 1) + " Wavetype"),
                         lfoRowX, lfoRowY[(size_t) lfo]);

    buildButtons();
    buildProgramLabels();

    setSize (closedWidth, editorHeight);
    renderBackground();
    addChildrenInOrder();

    setWantsKeyboardFocus (true);
    // Made before the next call, which may show a message in it.
    alertPanel = std::make_unique<AlertPanel> (*this, *lookAndFeel);
    showPendingMessageOrDrawer();

    // The timers start last, when the objects that their callbacks work with have been built.
    startTimer (noticeDrainPeriodMs);
    redrawTimer = std::make_unique<RedrawTimer> (*this);
    clickTimer = std::make_unique<MouseClickTimer1> (*this);
}

// Takes the editor down in a fixed order: first the timers, then open text editing and modals,
// then the components, and the look-and-feel link at the very end.
ZphsynthAAudioProcessorEditor::~ZphsynthAAudioProcessorEditor()
{
    closeGesture();

    redrawTimer.reset();
    clickTimer.reset();
    stopTimer();

    // Set before the label's editor and the modals are closed, so that code reached from those
    // steps can tell that the editor is going away.
    closing = true;
    facing.clearLearnArmed();

    // Passing true discards the text typed so far, so closing the window in the middle of an edit
    // does not rename the program.
    if (programNameLabel != nullptr && programNameLabel->isBeingEdited())
        programNameLabel->hideEditor (true);

    releaseOwnModals();

    alertPanel.reset();
    for (auto& button : buttons)
        button.reset();

    programNameLabel.reset();
    programNumberLabel.reset();
    bankNameLabel.reset();
    backgroundImage = {};
    // The viewport goes before the glass it shows. It does not own the glass, so each is released
    // exactly once.
    drawerViewport.reset();
    drawerGlass.reset();
    highlightGlass.reset();
    for (auto& display : waveDisplays)
        display.reset();

    oscSetValueCaptions.clear();
    oscSetCaptions.clear();
    sectionCaptions.clear();
    toggles.clear();
    knobs.clear();
    modulatorTags.clear();
    controlTable.clear();
    drawerSlider.reset();
    images.reset();
    sourceTags.clear();

    // JUCE requires that no component still uses a look-and-feel when it is deleted, and the
    // lookAndFeel member is destroyed after this body ends.
    setLookAndFeel (nullptr);
}

//==============================================================================
void ZphsynthAAudioProcessorEditor::buildLogo()
{
    // A ring with an open centre, filled with the even-odd rule.
    logoPath.addEllipse (0.0f, 0.0f, 420.0f, 270.0f);
    // Both ellipses are centred on (210, 135). Points inside the two of them are crossed twice and
    // stay empty, which leaves the ring; the triangle likewise cuts a gap where it overlaps the
    // ring and is filled where it reaches beyond it.
    logoPartPath.addEllipse (70.0f, 55.0f, 280.0f, 160.0f);
    logoPartPath.addTriangle (300.0f, 190.0f, 440.0f, 280.0f, 330.0f, 150.0f);
    logoPath.addPath (logoPartPath);
    logoPath.setUsingNonZeroWinding (false);

    // Moves the top left corner to the origin before scaling, so the result starts at zero. The
    // 440 × 280 outline becomes about 147 × 93.
    const auto bounds = logoPath.getBounds();
    logoPath.applyTransform (juce::AffineTransform::translation (-bounds.getX(), -bounds.getY())
                                 .scaled (1.0f / 3.0f));
}

void ZphsynthAAudioProcessorEditor::buildSourceTags()
{
    for (const auto& name : sourceTagNames)
        sourceTags.push_back (std::make_unique<ModSourceTag> (name.shortName, name.longName, *this));
}

void ZphsynthAAudioProcessorEditor::buildSatelliteCaptionFonts()
{
    for (size_t i = 0; i < satelliteCaptionFonts.size(); ++i)
        satelliteCaptionFonts[i] = makeCaptionFont (sharedCaptions[i].text, captionSearchFrom, captionSearchTo,
                                                    lookAndFeel->sofiaBold10_8, sharedCaptions[i].pointHeight);
}

void ZphsynthAAudioProcessorEditor::buildWaveDisplays()
{
    for (int i = 0; i < 2; ++i)
    {
        const auto origin = waveOrigins[(size_t) i];
        waveDisplays[(size_t) i] = std::make_unique<WaveComp> (*this, i + 1);
        // The origin marks the drawing area, so the component begins one inset further up and left
        // and is two insets larger each way.
        waveDisplays[(size_t) i]->setBounds (origin.x - WaveformPlot::inset, origin.y - WaveformPlot::inset,
                                             WaveformPlot::numPoints + 2 * WaveformPlot::inset,
                                             WaveformPlot::height + 2 * WaveformPlot::inset);
    }
}

void ZphsynthAAudioProcessorEditor::buildDrawerObjects()
{
    // The 1 is the gap left of the viewport, which starts at closedWidth + 1; its right edge then
    // meets the slider at openWidth - drawerSliderWidth.
    const int drawerWidth = openWidth - closedWidth - drawerSliderWidth - 1;
    const int drawerHeight = editorHeight - 2 * drawerMargin;

    drawerSlider = std::make_unique<juce::Slider> (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    drawerSlider->setRange (0.0, drawerSliderMaximum, 0.0);
    // The asynchronous notice is delivered later from the message loop, so it reaches the listener
    // added on the next line, at a time when the viewport exists. A synchronous one would find no
    // listener yet.
    drawerSlider->setValue (drawerSliderMaximum, juce::sendNotificationAsync);
    drawerSlider->addListener (this);
    drawerSlider->setBounds (openWidth - drawerSliderWidth, 2 * drawerMargin, drawerSliderWidth, drawerSliderHeight);

    drawerGlass = std::make_unique<DrawerGlass>();
    drawerGlass->setSize (drawerWidth, drawerHeight);

    highlightGlass = std::make_unique<HighlightGlass> ([this] (juce::Graphics& g) { paintHighlightOverlay (g); });
    highlightGlass->setBounds (0, 0, closedWidth, editorHeight);

    drawerViewport = std::make_unique<juce::Viewport>();
    // False keeps ownership with drawerGlass; otherwise the viewport would delete the glass as
    // well.
    drawerViewport->setViewedComponent (drawerGlass.get(), false);
    drawerViewport->setViewPosition (0, 0);
    drawerViewport->setScrollBarsShown (false, false);
    drawerViewport->setScrollBarThickness (0);
    drawerViewport->setBounds (closedWidth + 1, drawerMargin, drawerWidth, drawerHeight);
    // Neither the viewport nor its content takes the mouse, so clicks in the drawer reach the
    // editor behind. Scrolling is left to drawerSlider.
    drawerViewport->setInterceptsMouseClicks (false, false);
}

void ZphsynthAAudioProcessorEditor::buildDrawerHandles()
{
    // The open arrow points right and the close arrow left, over the same spot. Each handle
    // triangle surrounds its arrow with about three pixels to spare, which gives a larger target.
    openArrowPath = triangle (643, 8, 643, 17, 652, 13);
    closeArrowPath = triangle (652, 8, 652, 17, 643, 13);
    openHandleArea = triangle (640, 5, 640, 20, 655, 13);
    closeHandleArea = triangle (655, 5, 655, 20, 640, 13);
}

void ZphsynthAAudioProcessorEditor::addChildrenInOrder()
{
    // Later children lie above earlier ones, so the glass starts at the back and guiButton ends up
    // above the labels.
    addAndMakeVisible (*highlightGlass);

    for (auto& display : waveDisplays)
        addAndMakeVisible (*display);

    for (auto id : { revertButton, nextButton, previousButton, copyButton, initButton, pasteButton,
                     loadBankButton, loadProgramButton, saveBankButton, saveProgramButton, mapButton,
                     highlightButton })
        addAndMakeVisible (*buttons[(size_t) id]);

    addAndMakeVisible (*bankNameLabel);
    addAndMakeVisible (*programNumberLabel);
    addAndMakeVisible (*programNameLabel);
    addAndMakeVisible (*buttons[guiButton]);
}

void ZphsynthAAudioProcessorEditor::showPendingMessageOrDrawer()
{
    const auto message = facing.getPendingMessage();

    // A waiting message takes precedence: the method returns before the drawer is opened and
    // before the glass is raised above the other children.
    if (message.isNotEmpty())
    {
        alertPanel->show (message, false);
        return;
    }

    if (facing.getDrawerOpen())
        openDrawer();

    highlightGlass->setAlwaysOnTop (true);
}

void ZphsynthAAudioProcessorEditor::openDrawer()
{
    setSize (openWidth, editorHeight);
    // Stretches the glass over the drawer as well, so that the highlight overlay can paint there
    // too.
    highlightGlass->setSize (openWidth, editorHeight);
    addAndMakeVisible (*drawerViewport);

    if (drawerSliderShown)
        addAndMakeVisible (*drawerSlider);

    // Kept by the processor, which outlives this window, so the next editor opens with the drawer
    // as it was left.
    facing.setDrawerOpen (true);
}

void ZphsynthAAudioProcessorEditor::sliderValueChanged (juce::Slider* slider)
{
    if (slider != drawerSlider.get())
        return;

    // The slider's value grows upwards while the scroll offset grows downwards, hence the
    // subtraction: 500 gives offset 0 and 420 gives 80.
    drawerScrollOffset = juce::roundToInt (drawerSlider->getMaximum() - drawerSlider->getValue());
    drawerViewport->setViewPosition (0, drawerScrollOffset);
    facing.setDrawerScroll (drawerScrollOffset);
    repaint();
}

void ZphsynthAAudioProcessorEditor::buttonClicked (juce::Button*)
{
}

void ZphsynthAAudioProcessorEditor::clickTimerFired()
{
    // A JUCE timer repeats until it is stopped, so stopping it at the first tick makes it a single
    // click window.
    clickTimer->stopTimer();
}

//==============================================================================
const juce::Image& ZphsynthAAudioProcessorEditor::getSourceTagImage (int source, bool selected)
{
    // The source must be a valid index, as it is not checked here. The returned reference points
    // into the tag and lasts only as long as the tag does.
    const auto& tag = *sourceTags[(size_t) source];
    return selected ? tag.selectedImage : tag.normalImage;
}

const juce::Font* ZphsynthAAudioProcessorEditor::findSharedCaptionFont (const juce::String& caption)
{
    // The text must match exactly. A caption outside the shared list gives null, and a found font
    // belongs to the editor, so callers must not delete it.
    for (size_t i = 0; i < satelliteCaptionFonts.size(); ++i)
        if (caption == sharedCaptions[i].text)
            return &satelliteCaptionFonts[i];

    return nullptr;
}
