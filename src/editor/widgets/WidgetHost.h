#pragma once

#include "look/ColourTable.h"
#include "look/ImageSet.h"
#include "processor/EditorFacingProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

class Knob;
class LComp;
class QZLookAndFeel;
class Toggle;

/** What the editor's controls use of the editor that owns them: the processor, the
    colours and fonts, the shared images, the component they are shown in, and the
    state of the current mouse interaction. The editor implements it; tests fake it. */
class WidgetHost
{
public:
    virtual ~WidgetHost() = default;

    virtual EditorFacingProcessor& getProcessor() = 0;
    virtual const ColourTable& getColours() = 0;
    virtual const QZLookAndFeel& getLook() = 0;

    /** The component that the controls' own components are added to. */
    virtual juce::Component& getControlParent() = 0;

    /** The knob or satellite that the last mouse press went to, or null. */
    virtual const Knob* getPressedKnob() = 0;

    /** The toggle that was pressed last, or null. */
    virtual const Toggle* getFocusedToggle() = 0;

    /** A modulation source's 10 × 7 strip tag, normal or selected. */
    virtual const juce::Image& getSourceTagImage (int source, bool selected) = 0;

    /** The mark drawn over a muted route's strip tag. */
    virtual const juce::Image& getBypassMark() = 0;

    /** The editor's font for the caption "Low", "High", "Amnt" or "Offset", or null for
        any other text. */
    virtual const juce::Font* findSharedCaptionFont (const juce::String& caption) = 0;

    /** The modulation drawer's row tiles, in row order. */
    virtual const std::vector<LComp*>& getDrawerTiles() = 0;

    /** An oscillator's waveform path (index 1 or 2), wavePoints wide and waveHeight high. */
    virtual const juce::Path& getWavePath (int index) = 0;

    static constexpr int wavePoints = 31, waveHeight = 21;

    //==============================================================================
    // The program area

    /** A button face; faceIndex and state as ImageSet::getButtonFace takes them. */
    virtual const juce::Image& getButtonFace (int faceIndex, ImageSet::FaceState state) = 0;

    /** Whether the editor is being destroyed: late popup callbacks then change nothing. */
    virtual bool isEditorClosing() = 0;

    /** Where the editor keeps its open program popup; it dismisses the popup when it closes. */
    virtual juce::Component::SafePointer<juce::CallOutBox>& getProgramPopupSlot() = 0;

    /** Forgets the program and bank of the last mouse press, after a program step or pick. */
    virtual void forgetPressedProgram() = 0;

    /** The program name's text editor opened: every one of the thirteen buttons is
        switched off and shows a single face. */
    virtual void programNameEditorShown() = 0;

    /** The text editor closed: the buttons come back as the current program allows. */
    virtual void programNameEditorHidden() = 0;

    /** The waveform display of oscillator 1 or 2: its path on a grey box. */
    void paintWaveDisplay (juce::Graphics& g, int index);

    //==============================================================================
    /** Opens the host's change gesture for the parameter unless one is open already:
        an interaction sends all its values inside one gesture. */
    void openGesture (int parameterId);

    /** Ends the open gesture, if any; the end of the mouse interaction. */
    void closeGesture();

    int getGestureParameter() const noexcept    { return gestureParameter; }

private:
    int gestureParameter = -1;
};
