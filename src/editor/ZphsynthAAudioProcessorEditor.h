#pragma once

#include "editor/EditorTimers.h"
#include "editor/WaveformPlot.h"
#include "editor/widgets/CaptionText.h"
#include "editor/widgets/Knob.h"
#include "editor/widgets/LComp.h"
#include "editor/widgets/PopButton.h"
#include "editor/widgets/ProgNameLabel.h"
#include "editor/widgets/ModSourceTag.h"
#include "editor/widgets/ModulatorTag.h"
#include "editor/widgets/Toggle.h"
#include "editor/widgets/WaveComp.h"
#include "editor/widgets/WidgetHost.h"
#include "look/ColourTable.h"
#include "look/ImageSet.h"
#include "look/QZLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class AlertPanel;
struct EditorControlRow;
class DrawerGlass;
class DRVPanel;
class FilePanelSet;
class HighlightGlass;
class ccGUIComponent;
class guiGUIComponent;
class ZphsynthAAudioProcessor;

/** The plug-in's window: a fixed layout of knobs, toggles, captions and buttons over a
    background image drawn once, and the modulation drawer to its right.

    The editor reaches the processor only through EditorFacingProcessor and learns of
    every change made elsewhere from the processor's notices, which its 25 ms timer
    drains. Its look-and-feel is set on the editor itself, so every component inside it
    draws with it while other instances and the process-wide default are left alone.
*/
class ZphsynthAAudioProcessorEditor : public juce::AudioProcessorEditor,
                                      public juce::Timer,
                                      public juce::Slider::Listener,
                                      public juce::Button::Listener,
                                      public WidgetHost,
                                      private ImageSet::Listener
{
public:
    explicit ZphsynthAAudioProcessorEditor (ZphsynthAAudioProcessor& processor);

    /** An editor for any processor that also faces the editor. */
    ZphsynthAAudioProcessorEditor (juce::AudioProcessor& processor, EditorFacingProcessor& facingProcessor);

    ~ZphsynthAAudioProcessorEditor() override;

    static constexpr int closedWidth = 655, openWidth = 995, editorHeight = 594;
    static constexpr int drawerMargin = 14, drawerSliderWidth = 10;

    /** The program area's buttons, in creation order. */
    enum ButtonId
    {
        initButton, revertButton, nextButton, previousButton, copyButton, pasteButton,
        loadProgramButton, loadBankButton, saveProgramButton, saveBankButton, mapButton,
        guiButton, highlightButton,
        numButtons
    };

    /** A parameter's controls: the main-panel control (or the satellite of a route map)
        and the knob of its drawer row. Neither is owned here. */
    struct ControlEntry
    {
        IOFractVals* main = nullptr;
        IOFractVals* drawer = nullptr;
    };

    //==============================================================================
    void paint (juce::Graphics& g) override;
    void timerCallback() override;
    void sliderValueChanged (juce::Slider* slider) override;
    void buttonClicked (juce::Button* button) override;
    void buttonStateChanged (juce::Button* button) override;

    /** Gives the button of a file-panel mode (FCPanel::Mode) its usual faces back; the
        panel calls it whenever it closes. */
    void setFileButtonFaces (int mode);

    /** Opens the about box over the editor; a press on the version label asks for it. */
    void openAboutPanel();

    /** Draws the background image again from the current colours and captions. */
    void renderBackground();

    /** The colours the user edits; after a change, rebuildImagesAfterColourChange shows it. */
    ColourTable& getColourTable() noexcept              { return colours; }

    /** Redraws every image, the background and the controls in the current colours. */
    void rebuildImagesAfterColourChange()               { images->rebuildImagesAfterColourChange(); }

    /** Widens the editor and shows the drawer. */
    void openDrawer();

    /** Narrows the editor to its main area; the drawer's rows stay as they are. */
    void closeDrawer();

    /** Redraws the waveform of each oscillator whose parameters changed. */
    void redrawWaveDisplays();

    /** Ends a click sequence when the click window runs out. */
    void clickTimerFired();

    // The editor handles the mouse for its knobs, toggles, tags and strips (EditorMouse.cpp)
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    /** Shows a parameter's new value on its control; a route's selector wires or unwires
        the route, and a few settings relabel the knobs whose scale they set. */
    void updateParameterDisplay (int parameterId, float value);

    /** Takes down what shows a route: its satellites' bindings, its drawer row and the
        routes onto its own maps. */
    void removeRouteControls (int assignmentId);

    /** Shows a route as muted or active on its target's ring and drawer tile. */
    void applyModulatorMute (int parameterId, int slot, bool muted);

    /** Moves a source within a knob's strip order, as the processor has already done. */
    void applyModulatorOrder (int parameterId, int from, int to);

    /** Puts the drawer rows in the order of the processor's drawer elements, after two
        elements were swapped there. */
    void swapDrawerRows (int a, int b);

    /** Draws what follows the pointer over the editor; nothing while nothing is dragged. */
    void paintHighlightOverlay (juce::Graphics& g);

    //==============================================================================
    /** Whether a modal component or menu belongs to this editor: it lies inside it, or
        it is a desktop window the editor handed to adoptModal. */
    bool ownsModal (const juce::Component& component) const;

    /** Takes a desktop window the editor opens (a call-out, a chooser) as its own, so
        that the editor dismisses it when it closes. */
    void adoptModal (juce::Component& component);

    /** Every modal component of this editor leaves its modal state with result 0, the
        topmost first; those of other editors stay. */
    void dismissOwnModals();

    /** A modal or menu callback that reaches the editor only while it exists. */
    juce::ModalComponentManager::Callback* makeModalCallback (std::function<void (ZphsynthAAudioProcessorEditor&, int)> callback);

    //==============================================================================
    // What tests and the panels read
    /** A modulation-drawer row: the route it shows, its map knobs in Low, High, Amount,
        Offset order, and its tile. */
    struct DrawerRow
    {
        int assignmentId = -1;
        std::vector<std::unique_ptr<Knob>> knobs;
        std::unique_ptr<LComp> tile;
    };

    const std::vector<DrawerRow>& getDrawerRows() const noexcept        { return drawerRows; }
    juce::Slider& getDrawerSlider() const noexcept                      { return *drawerSlider; }
    DrawerGlass& getDrawerGlass() const noexcept                        { return *drawerGlass; }
    int getDrawerScrollOffset() const noexcept                          { return drawerScrollOffset; }
    int getDrawerContentHeight() const noexcept                         { return drawerContentHeight; }
    bool isDrawerSliderShown() const noexcept                           { return drawerSliderShown; }
    const std::vector<ControlEntry>& getControlTable() const noexcept   { return controlTable; }
    const std::vector<std::unique_ptr<Knob>>& getKnobs() const noexcept  { return knobs; }
    const std::vector<std::unique_ptr<Toggle>>& getToggles() const noexcept { return toggles; }
    const std::vector<std::unique_ptr<ModulatorTag>>& getModulatorTags() const noexcept { return modulatorTags; }

    /** The captions drawn into the background: section, oscillator knob-set and value captions. */
    std::vector<const CaptionText*> getCaptions() const;
    juce::ImageButton& getButton (ButtonId id) const                    { return *buttons[(size_t) id]; }
    bool isButtonEnabled (ButtonId id) const noexcept                   { return buttonEnabled[(size_t) id]; }
    bool isButtonAvailable (ButtonId id) const noexcept                 { return buttonAvailable[(size_t) id]; }
    juce::Label& getBankNameLabel() const noexcept                      { return *bankNameLabel; }
    juce::Label& getProgramNumberLabel() const noexcept                 { return *programNumberLabel; }
    ProgNameLabel& getProgramNameLabel() const noexcept                 { return *programNameLabel; }
    AlertPanel& getAlertPanel() const noexcept                          { return *alertPanel; }
    juce::Viewport& getDrawerViewport() const noexcept                  { return *drawerViewport; }
    HighlightGlass& getHighlightGlass() const noexcept                  { return *highlightGlass; }
    FilePanelSet* getFilePanelSet() const noexcept                      { return filePanelSet.get(); }
    ccGUIComponent* getControllerPanel() const noexcept                 { return controllerPanel.get(); }
    guiGUIComponent* getColourPanel() const noexcept                    { return colourPanel.get(); }
    DRVPanel* getAboutPanel() const noexcept                            { return aboutPanel.get(); }
    const juce::Image& getBackgroundImage() const noexcept              { return backgroundImage; }
    const ImageSet& getImageSet() const noexcept                        { return *images; }
    Toggle* getPortamentoSyncRangeToggle() const noexcept               { return portamentoSyncRangeToggle; }
    const std::array<Toggle*, ModSource::numLfos>& getLfoSyncRangeToggles() const noexcept { return lfoSyncRangeToggles; }

    //==============================================================================
    // WidgetHost
    EditorFacingProcessor& getProcessor() override      { return facing; }
    const ColourTable& getColours() override            { return colours; }
    ColourTable& getEditableColours() override          { return colours; }
    void coloursChanged() override;
    const QZLookAndFeel& getLook() override             { return *lookAndFeel; }
    juce::Component& getControlParent() override        { return *this; }
    const Knob* getPressedKnob() override               { return pressedKnob; }
    const Toggle* getFocusedToggle() override           { return focusedToggle; }
    const juce::Image& getSourceTagImage (int source, bool selected) override;
    const juce::Image& getBypassMark() override         { return images->bypassMark; }
    const juce::Font* findSharedCaptionFont (const juce::String& caption) override;
    const std::vector<LComp*>& getDrawerTiles() override    { return drawerTiles; }
    const juce::Path& getWavePath (int index) override  { return wavePlots[index == 1 ? 0 : 1].path; }
    const juce::Image& getButtonFace (int faceIndex, ImageSet::FaceState state) override;
    bool isEditorClosing() override                     { return closing; }
    juce::Component::SafePointer<juce::CallOutBox>& getProgramPopupSlot() override { return programPopup; }
    void forgetPressedProgram() override;
    void programNameEditorShown() override;
    void programNameEditorHidden() override;

private:
    // Construction (ZphsynthAAudioProcessorEditor.cpp)
    void buildLogo();
    void buildSourceTags();
    void buildSatelliteCaptionFonts();
    void buildWaveDisplays();
    void buildDrawerObjects();
    void buildDrawerHandles();
    void addChildrenInOrder();
    void showPendingMessageOrDrawer();

    // The main panel's controls (EditorMainPanel.cpp)
    void buildMainPanelControls();
    void buildMainPanelTags();
    int parameterId (const juce::String& name) const;
    void buildControl (const EditorControlRow& row, int id);
    void registerControl (IOFractVals& control);
    int firstAssignmentOf (int slot) const;
    void addModulatorTag (const juce::Font& font, const juce::String& text, const juce::String& anchorCode,
                          int x, int y, int slot);

    // The envelope and LFO rows (EditorSections.cpp)
    void buildEnvelopeSection (int index, int firstId, int x, int y);
    void buildLfoSection (int index, int firstId, int x, int y);

    // Captions, buttons and program labels (EditorCaptionsAndButtons.cpp)
    void buildCaptions();
    void buildButtons();
    void buildProgramLabels();
    void setButtonFaces (ButtonId id, ImageSet::FaceState normal, ImageSet::FaceState over, ImageSet::FaceState down);

    /** Lit: bright faces, enabled and available; unlit: dim faces, neither. */
    void setButtonLit (ButtonId id, bool lit);

    // The notice drain (EditorNotices.cpp)
    static void flushPendingRepaints();
    void moveNoticesOut();
    void handleNotice (const ChangeNotice& notice);
    void finishNoticeHandling();
    void controllerLearned (int controller, int parameterId);
    void updateHighlightButton();
    void updateProgramLabels (bool programChanged);
    void updateRevertFaces (bool programChanged);
    void restoreRingsMutesAndOrders();
    void restoreSelectedRings();
    void restoreMutes();
    void restoreOrders();
    Knob* findMainPanelKnob (int parameterId) const;
    Knob* findDrawerKnob (int parameterId) const;
    void showRowMuted (int assignmentId, bool muted);

    // Values, routes and relabelling (EditorParameterDisplay.cpp)
    struct RelabelTable;
    struct SyncedTimeKnob;
    void wireRoute (int assignmentId, float value);
    void relabelDependents (int parameterId, float value);
    void relabel (Knob* knob, const ImageSet::LabelSet& labels, bool discrete, const juce::String& caption);
    void relabelEnvelopeTimes (int syncId, float value);
    void relabelLfoRate (int syncId, float value);
    void relabelPortamentoTime (int syncId, float value);
    void relabelLfoWave (int directionId, float value);
    void relabelClampedRows (int clampId, float value);
    void relabelLfoRateRange (int rangeId, float value);
    void relabelPortamentoTimeRange (int rangeId, float value);
    void relabelSyncSwitch (int syncId, float value, const SyncedTimeKnob& knob, Toggle* rangeToggle);
    void relabelSyncRange (int rangeId, float value, const SyncedTimeKnob& knob);
    void relabelSymmetry (int wavetypeId, float value);
    Knob* knobOf (int parameterId) const;
    float controlValue (int parameterId) const;
    void showSyncRangeToggle (Toggle* toggle, bool shown);

    // The modulation drawer (EditorDrawer.cpp)
    void layoutDrawer (double requestedOffset);
    void keepDrawerScroll();
    void buildDrawerRow (int assignmentId, Knob& host, int slot, int target);
    void placeDrawerRows();
    void forgetInteractionWith (const Knob& knob);

    // The buttons' operations and the panels they open (EditorButtons.cpp)
    void copyProgram();
    void pasteProgram();
    void openFilePanel (int mode, ButtonId button);
    void openControllerPanel();
    void controllerPanelDismissed();
    void openColourPanel();
    void setUsualFaces (ButtonId id);
    void setHeldFaces (ButtonId id);

    // The controller boxes drawn while H/light is held (EditorHighlight.cpp)
    void paintControllerBoxes (juce::Graphics& g);

    // A colour change, after the image set redrew its own images (EditorPainting.cpp)
    void redrawTagImages() override;
    void redrawControlImages() override;
    void repaintAfterColourChange() override;

    // Modal components (EditorModals.cpp)
    void releaseOwnModals();

    // The mouse (EditorMouse.cpp)
    bool programMovedSincePress();
    void rememberPressProgram();
    bool pressOnDrawerMargin (int x, int y) const;
    bool pressOnHandleOrAbout (int x, int y);
    bool pressOnToggle (int x, int y);
    juce::Point<int> toDrawer (int x, int y) const;
    Knob* knobHitAt (int x, int y) const;
    void markAndRepaint (Knob* knob);
    void resolveClick (int x, int y, int downs, bool held);
    bool startTagDrag();
    bool startSourceDrag (int x, int y);
    bool startSourceDragOn (Knob& knob, juce::Point<int> at, juce::Point<int> pointer, bool inDrawer);
    bool clickOnKnob (Knob& knob, int x, int y, int downs, bool held, int ringLockOwner);
    void toggleRingSelection (Knob& knob, int source, int ringLockOwner);
    void dragTagOver (int x, int y);
    void dropModulatorOnKnob (int x, int y);
    bool pressProgramDiffers();
    void endPointerInteraction (bool keepToggle);
    void showAboutPanel();

    // Modulator drag and drop (EditorModulatorDrop.cpp)
    bool findFreeTargetSlot (ModulatorTag& tag);
    bool canAssignModulation (const Knob& knob, const ModulatorTag& tag);
    bool freeSlotStillFree (const ModulatorTag& tag, const Knob& target);
    void dropTagOnTarget();
    void dropSourceCell (int x, int y);
    bool openRemoveModulatorMenu (int x, int y);
    void showRemoveModulatorMenu (std::function<void (ZphsynthAAudioProcessorEditor&, int)> callback);
    void removeModulatorFromKnob (int result, const juce::String& text);
    void removeModulatorFromDrawerKnob (int result, const juce::String& text, int rowRoute);

    //==============================================================================
    static constexpr float toggleCell = 9.0f;
    static constexpr int envelopeRowX = 4, lfoRowX = 348;
    static constexpr std::array<int, ModSource::numEnvelopes> envelopeRowY { 293, 351, 409, 478 };
    static constexpr std::array<int, ModSource::numLfos> lfoRowY { 302, 387, 472 };
    static constexpr std::array<juce::Point<int>, 2> waveOrigins { { { 17, 78 }, { 17, 133 } } };

    EditorFacingProcessor& facing;
    std::unique_ptr<QZLookAndFeel> lookAndFeel;
    ColourTable colours;
    std::vector<std::unique_ptr<ModSourceTag>> sourceTags;
    std::array<juce::Font, 4> satelliteCaptionFonts;
    juce::Path logoPath, logoPartPath, closeArrowPath, openArrowPath, closeHandleArea, openHandleArea;
    std::array<std::unique_ptr<WaveComp>, 2> waveDisplays;
    std::array<WaveformPlot, 2> wavePlots;
    std::unique_ptr<ImageSet> images;
    juce::Image backgroundImage;

    std::vector<ControlEntry> controlTable;
    std::vector<std::unique_ptr<Knob>> knobs;
    std::vector<std::unique_ptr<Toggle>> toggles;
    std::vector<std::unique_ptr<ModulatorTag>> modulatorTags;
    std::vector<std::unique_ptr<CaptionText>> sectionCaptions, oscSetCaptions, oscSetValueCaptions;
    std::array<Toggle*, ModSource::numLfos> lfoSyncRangeToggles {};
    Toggle* portamentoSyncRangeToggle = nullptr;

    std::array<std::unique_ptr<juce::ImageButton>, numButtons> buttons;
    std::array<juce::String, numButtons> buttonFaceTexts;
    std::array<bool, numButtons> buttonEnabled {}, buttonAvailable {};
    std::unique_ptr<juce::Label> bankNameLabel, programNumberLabel;
    std::unique_ptr<ProgNameLabel> programNameLabel;
    juce::Component::SafePointer<juce::CallOutBox> programPopup;

    std::unique_ptr<AlertPanel> alertPanel;
    std::unique_ptr<FilePanelSet> filePanelSet;
    std::unique_ptr<ccGUIComponent> controllerPanel;
    std::unique_ptr<guiGUIComponent> colourPanel;
    std::unique_ptr<DRVPanel> aboutPanel;
    std::unique_ptr<juce::Viewport> drawerViewport;
    std::unique_ptr<DrawerGlass> drawerGlass;
    std::unique_ptr<juce::Slider> drawerSlider;
    std::unique_ptr<HighlightGlass> highlightGlass;
    std::unique_ptr<RedrawTimer> redrawTimer;
    std::unique_ptr<MouseClickTimer1> clickTimer;

    // The drawer's geometry and state
    int drawerRowHeight = 67, drawerContentHeight = 0, drawerScrollOffset = 0,
        drawerSliderHeight = drawerSliderMinimumHeight;
    bool drawerSliderShown = false;
    static constexpr int drawerContentBelowRows = 13, drawerSliderMinimumHeight = 50;
    std::vector<ChangeNotice> noticeBatch;
    std::vector<DrawerRow> drawerRows;
    std::vector<LComp*> drawerTiles;     ///< the rows' tiles, in row order

    // The mouse interaction
    int pressedProgram = -1, pressedBank = -1;
    Knob* pressedKnob = nullptr;
    Toggle* focusedToggle = nullptr;

    /** A source cell being dragged along its knob's strip. */
    struct SourceDrag
    {
        bool active = false;
        int slot = -1, fromCell = -1;
        bool muted = false;
        const juce::Image* image = nullptr;
        int grabX = 0, grabY = 0, dropX = 0, dropY = 0;
        Knob* knob = nullptr;
        bool fromDrawer = false;
    };

    int pressCount = 0;
    bool dragStarted = false;
    int pressX = 0, pressY = 0, pointerX = 0, pointerY = 0;
    int clickX = 0, clickY = 0;
    bool clickRight = false;
    int clickDowns = 0, clickUps = 0;
    int releaseX = 0, releaseY = 0;
    bool releaseSeen = false, interactionEnded = false;
    Knob* draggedKnob = nullptr;
    int dragOriginX = 0, dragLastY = 0;
    ModulatorTag* draggedTag = nullptr;
    Knob* dropTarget = nullptr;
    SourceDrag sourceDrag;
    bool passingWheelOn = false;

    std::vector<juce::Component::SafePointer<juce::Component>> adoptedModals;
    bool closing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZphsynthAAudioProcessorEditor)
};
