/*
 * Lays out the controller panel's pages, each a pair of column headers above a scrolling list of
 * parameter rows. A static table describes the fixed pages as groups of name suffixes.
 * ControllerPage builds the headers and the viewport; FixedControllerPage then walks one layout,
 * resolves each name to a parameter index and fetches the matching row from the owning panel. The
 * rows must therefore exist in the panel before a page is constructed. Headers and rows share one
 * running line count, which also gives the height of the scrolled area.
 */
#include "panels/ControllerPages.h"

#include "look/QZLookAndFeel.h"
#include "panels/ccGUIComponent.h"

namespace
{
    constexpr int ccHeaderX = ControllerPage::defaultCcHeaderX, masterCcHeaderX = ControllerPage::masterCcHeaderX;
    constexpr int scrollBarThickness = 20;
    constexpr int headerWidth = 240;

    // A group's prefix and a suffix joined give the full parameter name: "Osc1 " and "Octave" make
    // "Osc1 Octave". The space at the end of the prefix is part of the name, and the order of the
    // suffixes is the order of the rows. fixedLayouts reads these lists during static
    // initialisation, which runs from top to bottom within a file, so they have to stay above it.
    const juce::StringArray oscillatorSuffixes { "Wavetype", "Symmetry", "Noise", "SPM DC", "Phase Offset", "Octave",
                                                 "Semitones", "Cents", "Gain", "Pan", "Polarity", "Start Type" };
    const juce::StringArray lfoSuffixes { "Wavetype", "Rate", "Swing", "Freerun", "Sync", "Phase Start", "Direction",
                                          "Sync Range" };
    const juce::StringArray envelopeSuffixes { "Delay", "Initial", "Attack", "Hold", "Decay", "Sustain", "Release",
                                               "Shape", "Sync", "Clamp Mode", "Repeat" };
    const juce::StringArray filterSuffixes { "OnOff", "Fc", "Q" };

    // In tab order.
    const std::vector<ControllerPageLayout> fixedLayouts
    {
        { "Osc1", ccHeaderX, { { nullptr, "Osc1 ", oscillatorSuffixes } } },
        { "Osc2", ccHeaderX, { { nullptr, "Osc2 ", oscillatorSuffixes } } },
        { "SPM", ccHeaderX, { { nullptr, "SPM ", { "OnOff", "Center", "Radius", "Osc1", "Osc2 Lock" } } } },
        { "Filter", ccHeaderX, { { "LPF", "LPF ", filterSuffixes },
                                 { "HPF", "HPF ", filterSuffixes },
                                 { nullptr, "", { "Filter Smoothness" } } } },
        { "Portamento", ccHeaderX, { { nullptr, "Portamento ", { "OnOff", "Sync", "Shape", "Origin", "Time Range",
                                                                  "Time", "Sync Range" } } } },
        { "Master", masterCcHeaderX, { { nullptr, "", { "Master Gain", "Note Mode", "Unison Voices", "Up Bend Range",
                                                        "Down Bend Range", "Oscillator Mode", "Max Polyphony",
                                                        "Unison Asymmetry", "Keytrack Curve", "Velocity Curve" } } } },
        { "Lfo", ccHeaderX, { { "Lfo1", "Lfo1 ", lfoSuffixes },
                              { "Lfo2", "Lfo2 ", lfoSuffixes },
                              { "Lfo3", "Lfo3 ", lfoSuffixes } } },
        { "Env", ccHeaderX, { { "Env1", "Env1 ", envelopeSuffixes },
                              { "Env2", "Env2 ", envelopeSuffixes },
                              { "Env3", "Env3 ", envelopeSuffixes },
                              { "Env4", "Env4 ", envelopeSuffixes } } },
    };

    void setUpHeader (juce::Label& label, const juce::String& text, const juce::Font& font)
    {
        label.setText (text, juce::dontSendNotification);
        label.setFont (font);
        label.setMinimumHorizontalScale (1.0f);
    }
}

// The index is not checked and must be from 0 (Osc1) to 7 (Env). The reference points into a
// static table, so it stays valid while the program runs.
const ControllerPageLayout& fixedControllerPageLayout (int index)
{
    return fixedLayouts[(size_t) index];
}

//==============================================================================
ControllerPage::ControllerPage (ccGUIComponent& owner, int ccX)
    : panel (owner)
{
    // The look is reached through the panel's editor, so both must be usable by the time a page is
    // made.
    const auto& look = panel.editor.getLook();
    setUpHeader (parameterHeader, "Parameter", look.notoRegular20);
    parameterHeader.setBounds (0, 5, 100, 29);
    setUpHeader (ccHeader, "CC", look.notoRegular20);
    ccHeader.setJustificationType (juce::Justification::centred);
    ccHeader.setBounds (ccX, 5, 40, 29);

    // The list starts just below the headers, which end at y = 34. Of the 25 pixels added to the
    // row width, 20 go to the scrollbar.
    viewport.setBounds (0, 35, panel.getRowWidth() + 25, 290);
    // False keeps the viewport from deleting container, which is a member of the page.
    viewport.setViewedComponent (&container, false);
    viewport.setScrollBarsShown (true, false);
    viewport.setScrollBarThickness (scrollBarThickness);
    viewport.setViewPosition (0, 0);

    addAndMakeVisible (viewport);
    addAndMakeVisible (parameterHeader);
    addAndMakeVisible (ccHeader);
}

ControllerPage::~ControllerPage()
{
    // Detaches container while it and the viewport both still exist.
    viewport.setViewedComponent (nullptr, false);
}

// The caller owns the returned label. container only refers to it as a child, and its size is not
// adjusted here, so the caller has to count the line.
std::unique_ptr<juce::Label> ControllerPage::makeGroupHeader (const juce::String& text, int line)
{
    auto header = std::make_unique<juce::Label>();
    setUpHeader (*header, text, panel.editor.getLook().notoRegular16);
    header->setBounds (0, line * lineHeight, headerWidth, lineHeight);
    container.addAndMakeVisible (*header);
    return header;
}

//==============================================================================
FixedControllerPage::FixedControllerPage (ccGUIComponent& owner, const ControllerPageLayout& layout)
    : ControllerPage (owner, layout.ccHeaderX)
{
    const auto& processor = panel.getProcessor();
    int line = 0;

    for (const auto& group : layout.groups)
    {
        // A group without a header takes no line for one, so its rows follow directly on those of
        // the group before. release() hands the label over to groupHeaders.
        if (group.header != nullptr)
            groupHeaders.add (makeGroupHeader (group.header, line++).release());

        for (const auto& suffix : group.suffixes)
        {
            auto* row = panel.getRow (processor.findParameterIndex (group.prefix + suffix));
            jassert (row != nullptr);   // every listed name is a plain setting or modulatable value

            // Skipping happens before line is advanced, so a name without a row leaves no gap in
            // the list.
            if (row == nullptr)
                continue;

            row->setTopLeftPosition (0, line++ * lineHeight);
            // The row comes from the panel and the page keeps only a pointer to it. A component
            // has one parent at a time, so adding it here removes it from any other.
            container.addAndMakeVisible (*row);
            pageRows.push_back (row);
        }
    }

    // Set after the loop, once the number of lines is known; the viewport scrolls over exactly
    // this height.
    container.setSize (panel.getRowWidth(), line * lineHeight);
}
