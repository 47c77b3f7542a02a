#pragma once

#include "editor/widgets/WidgetHost.h"
#include "look/QZLookAndFeel.h"

#include <array>

namespace guitest
{
    /** The editor as the controls see it, with plain stand-ins for the shared images:
        each source's strip tags are filled in a colour of their own. */
    class FakeWidgetHost : public WidgetHost
    {
    public:
        FakeWidgetHost (EditorFacingProcessor& processorToUse, juce::Component& parentToUse);

        EditorFacingProcessor& getProcessor() override          { return processor; }
        const ColourTable& getColours() override                { return colours; }
        ColourTable& getEditableColours() override              { return colours; }
        void coloursChanged() override                          { ++colourRebuilds; }
        const QZLookAndFeel& getLook() override                 { return look; }
        juce::Component& getControlParent() override            { return parent; }
        const Knob* getPressedKnob() override                   { return pressedKnob; }
        const Toggle* getFocusedToggle() override               { return focusedToggle; }
        const juce::Image& getSourceTagImage (int source, bool selected) override;
        const juce::Image& getBypassMark() override             { return bypassMark; }
        const juce::Font* findSharedCaptionFont (const juce::String& caption) override;
        const std::vector<LComp*>& getDrawerTiles() override    { return drawerTiles; }
        const juce::Path& getWavePath (int index) override      { return wavePaths[index == 1 ? 0 : 1]; }

        static juce::Colour tagColour (int source, bool selected);
        static const juce::Colour bypassColour;

        ColourTable colours;
        QZLookAndFeel look;
        const Knob* pressedKnob = nullptr;
        const Toggle* focusedToggle = nullptr;
        std::array<juce::Font, 4> sharedCaptionFonts;
        std::vector<LComp*> drawerTiles;
        std::array<juce::Path, 2> wavePaths;
        int colourRebuilds = 0;

    private:
        EditorFacingProcessor& processor;
        juce::Component& parent;
        std::array<std::array<juce::Image, 2>, numModSources> tagImages;
        juce::Image bypassMark;
    };
}
