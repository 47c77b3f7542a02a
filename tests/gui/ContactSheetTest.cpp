/*
 * Puts a handful of knobs, toggles, a tile and tags on one sheet in different states, takes a
 * snapshot and keeps it as an image. The widgets reach the sheet in different ways: those given
 * the second fake host have the sheet as that host's component, the tile is also added by hand,
 * and the tags are painted by the sheet itself. The only assertions are that the file exists and
 * that one knob body pixel has the body colour.
 */
#include "editor/widgets/Knob.h"
#include "editor/widgets/LComp.h"
#include "editor/widgets/ModulatorTag.h"
#include "editor/widgets/Toggle.h"
#include "look/ImageSet.h"
#include "support/FakeWidgetHost.h"
#include "support/GuiTest.h"

namespace
{
    /** The main panel's background with a few tags drawn on it, as the editor draws them. */
    struct Sheet : public juce::Component
    {
        explicit Sheet (const juce::Colour& background) : colour (background) {}

        void paint (juce::Graphics& g) override
        {
            g.fillAll (colour);

            for (const auto* tag : tags)
                tag->paint (g);
        }

        // Held by reference, so the colour passed in must outlive the sheet.
        const juce::Colour& colour;
        // Not owned: each tag has to be alive whenever the sheet paints.
        std::vector<const ModulatorTag*> tags;
    };

    class ContactSheetTest : public guitest::GuiTest {};
}

// Not a check of its own: a picture of the controls for a person to look at, written
// beside the test log as WidgetContactSheet.png.
TEST_F (ContactSheetTest, DrawsAFewControlsForAPersonToLookAt)
{
    auto& window = showWindow (420, 220);
    // This first host only supplies the colour the sheet needs at construction. The widgets get a
    // second host, because that one takes the finished sheet as its component.
    guitest::FakeWidgetHost setUp (processor, window);
    Sheet sheet (*setUp.colours.currentColour (ColourTable::mainBackground));
    sheet.setBounds (window.getLocalBounds());
    window.addAndMakeVisible (sheet);
    guitest::FakeWidgetHost host (processor, sheet);
    const ImageSet images (host.look, host.colours, "1.0.0");

    // The knob receives a bare pointer to the label array and uses the array's size as its step
    // count, so images must outlive every knob made here.
    const auto knobAt = [&] (float x, float y, const ImageSet::LabelSet& labels, bool discrete, float value)
    {
        auto knob = std::make_unique<Knob> (juce::Point<float> (x, y), 40.0f, value, labels.data(), (int) labels.size(),
                                            discrete, 1, host, -1.0f, true, 0, 0, 2.2f);
        knob->showTicks = true;
        return knob;
    };

    auto continuous = knobAt (60.0f, 60.0f, images.hertzLabels, false, 0.3f);
    continuous->caption = "Cutoff";
    auto stepped = knobAt (160.0f, 60.0f, images.curveLabels, true, 0.5f);
    stepped->caption = "Curve";

    auto modulated = knobAt (260.0f, 60.0f, images.unitLabels, false, 0.6f);
    modulated->caption = "Low";
    const int sources[] = { 4, 0, 8 };

    // Strip order and ring index are separate: the strip lists sources 4, 0, 8, while rings 4, 0
    // and 8 get assignment ids 10, 11 and 12.
    for (size_t n = 0; n < 3; ++n)
    {
        modulated->sourceOrder[n] = sources[n];
        modulated->rings[(size_t) sources[n]]->assignmentId = 10 + (int) n;
    }

    modulated->rings[0]->muted = true;
    auto& ring = *modulated->rings[4];
    ring.satellites[Knob::lowSatellite]->setValue (0.2f, false);
    ring.satellites[Knob::highSatellite]->setValue (0.7f, false);
    ring.satellites[Knob::amountSatellite]->setValue (0.5f, false);
    ring.satellites[Knob::offsetSatellite]->setValue (0.3f, false);
    modulated->layoutSatellites (4);
    // Turns the arrangement by 0.4 rad, so the picture shows the ring away from its upright
    // position.
    modulated->rotateBy (0.4f, false);
    host.pressedKnob = ring.satellites[Knob::amountSatellite].get();

    Toggle twoStates ({ 60.0f, 160.0f }, 13.0f, 1.0f, 2, 2, host, 1.0f, 1.0f);
    Toggle threeStates ({ 140.0f, 160.0f }, 13.0f, 0.5f, 3, 3, host, 1.0f, 1.0f);
    host.focusedToggle = &threeStates;

    LComp tile ("Lfo1", "Filter", "Cutoff", 67, 130, host);
    tile.setTopLeftPosition (300, 130);
    sheet.addAndMakeVisible (tile);
    host.drawerTiles = { &tile };

    const ModulatorTag lfo (host.look.sofiaBold10_8, "Lfo 1", "CM", 220, 150, host);
    const ModulatorTag osc (host.look.sofiaBold10_8, "Osc 2", "CM", 260, 170, host);
    sheet.tags = { &lfo, &osc };

    const auto picture = snapshot (sheet);
    const auto file = keepImage (picture, "WidgetContactSheet");
    EXPECT_TRUE (file.existsAsFile());
    // 14 px below the first knob's centre is inside its 20 px radius and well away from the notch,
    // which points up and to the left at 0.3.
    EXPECT_TRUE (pixelIs (picture, { 60, 60 + 14 }, host.colours[ColourTable::knobBody].current));
}
