#pragma once

#include "editor/widgets/WidgetHost.h"
#include "look/ColourTable.h"
#include "look/QZLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <vector>

class ZphsynthAAudioProcessor;

/** The plug-in's window: a fixed layout of knobs, toggles, captions and buttons over a
    background image, and the modulation drawer to its right. */
class ZphsynthAAudioProcessorEditor : public juce::AudioProcessorEditor,
                                      public WidgetHost
{
public:
    explicit ZphsynthAAudioProcessorEditor (ZphsynthAAudioProcessor& processor);

    /** An editor for any processor that also faces the editor; for tests. */
    ZphsynthAAudioProcessorEditor (juce::AudioProcessor& processor, EditorFacingProcessor& facingProcessor);

    ~ZphsynthAAudioProcessorEditor() override;

    static constexpr int closedWidth = 655, openWidth = 995, editorHeight = 594;

    void paint (juce::Graphics& g) override;

    //==============================================================================
    // WidgetHost
    EditorFacingProcessor& getProcessor() override      { return facing; }
    const ColourTable& getColours() override            { return colours; }
    const QZLookAndFeel& getLook() override             { return *lookAndFeel; }
    juce::Component& getControlParent() override        { return *this; }
    const Knob* getPressedKnob() override               { return nullptr; }
    const Toggle* getFocusedToggle() override           { return nullptr; }
    const juce::Image& getSourceTagImage (int source, bool selected) override;
    const juce::Image& getBypassMark() override;
    const juce::Font* findSharedCaptionFont (const juce::String& caption) override;
    const std::vector<LComp*>& getDrawerTiles() override    { return drawerTiles; }
    const juce::Path& getWavePath (int index) override;

private:
    EditorFacingProcessor& facing;
    std::unique_ptr<QZLookAndFeel> lookAndFeel;
    ColourTable colours;
    std::vector<LComp*> drawerTiles;
    std::array<juce::Path, 2> wavePaths;
    juce::Image emptyImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZphsynthAAudioProcessorEditor)
};
