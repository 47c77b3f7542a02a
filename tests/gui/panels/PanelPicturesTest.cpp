#include "panels/DRVPanel.h"
#include "panels/guiGUIComponent.h"
#include "gui/support/FakeWidgetHost.h"
#include "gui/support/GuiTest.h"

namespace
{
    /** An editor-sized backdrop in the main background colour. */
    struct Backdrop : public juce::Component
    {
        explicit Backdrop (juce::Colour c) : colour (c) {}
        void paint (juce::Graphics& g) override     { g.fillAll (colour); }
        const juce::Colour colour;
    };

    class PanelPicturesTest : public guitest::GuiTest {};
}

// Not a check of its own: pictures of the two panels for a person to look at, written
// beside the test log as ...-ColourPanel.png and ...-AboutPanel.png.
TEST_F (PanelPicturesTest, DrawsThePanelsForAPersonToLookAt)
{
    auto& window = showWindow (655, 594);
    guitest::FakeWidgetHost host (processor, window);
    Backdrop backdrop (host.colours[ColourTable::mainBackground].current);
    backdrop.setBounds (window.getLocalBounds());
    backdrop.setLookAndFeel (&host.look);
    window.addAndMakeVisible (backdrop);

    {
        guiGUIComponent colours (host, backdrop);
        colours.show();
        colours.selectRow (ColourTable::knobBody);
        colours.getPage().getRow (ColourTable::knobBody).setSelected (true);
        colours.getPage().getViewport().setViewPosition (0, 14 * guiGUIComponent::rowHeight);
        keepImage (snapshot (window), "ColourPanel");
    }
    {
        DRVPanel about (host, backdrop, [] (const juce::String&) { return true; });
        about.show();
        keepImage (snapshot (window), "AboutPanel");
    }

    backdrop.setLookAndFeel (nullptr);
}
