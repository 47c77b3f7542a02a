/*
 * Drives knobs directly and compares their angles, sent values, hit areas and rendered pixels with
 * numbers worked out by hand. The fixture supplies a window and a fake host; what a knob sends
 * shows up in the recorder's log, and host.closeGesture() ends the gesture a drag has opened, so
 * tests call it before reading a complete log. Tests of modulation first call showRing, which
 * numbers and lays out a source's satellites. Angles are in radians, clockwise from 3 o'clock, and
 * values 0 to 1 run from -1.25π to 0.25π, which puts 0.5 straight up.
 */
#include "editor/widgets/Knob.h"
#include "support/FakeWidgetHost.h"
#include "support/GuiTest.h"

#include <cmath>

namespace
{
    using guitest::entry;

    constexpr float pi = juce::MathConstants<float>::pi;
    constexpr int knobId = 5;
    const juce::Point<float> knobCentre { 100.0f, 100.0f };
    constexpr float knobSize = 40.0f, knobRadius = knobSize / 2.0f, imageScale = 1.5f;

    class KnobTest : public guitest::GuiTest
    {
    protected:
        // The labels array is passed on as a bare pointer, so a test that supplies one keeps it
        // alive beside the knob. The host is a fixture member and therefore outlives knobs held in
        // a test's local variables.
        std::unique_ptr<Knob> makeKnob (float initialValue = 0.0f, int steps = 0, bool discrete = false,
                                        const ShapeIcon* const* labels = nullptr, int stripDx = 0, int stripDy = 0)
        {
            return std::make_unique<Knob> (knobCentre, knobSize, initialValue, labels, steps, discrete, knobId,
                                           host, -1.0f, true, stripDx, stripDy, imageScale);
        }

        /** The knob's ring of that source shown, with parameter ids 10, 11, 12 (and 13). */
        static SatelliteRing& showRing (Knob& knob, int source)
        {
            // Ids follow the satellite order: Low 10, High 11, Amount 12 and, where the ring has a
            // fourth satellite, Offset 13. The tests look for these numbers in the log.
            auto& ring = *knob.rings[(size_t) source];

            for (size_t i = 0; i < ring.satellites.size(); ++i)
                ring.satellites[i]->parameterIndex = 10 + (int) i;

            knob.layoutSatellites (source);
            return ring;
        }

        juce::Colour colourOf (ColourTable::Id id) const   { return host.colours[id].current; }

        // Must stay declared before host: members are initialised in declaration order, and host
        // is built from this window.
        juce::Component& window = showWindow (240, 240);
        guitest::FakeWidgetHost host { processor, window };
    };

    // Measures how far each tick extends from the knob's centre. Every sub-path counts as one
    // tick, and its reach is the distance of its farthest point, so the result's size is also the
    // number of ticks.
    std::vector<float> tickReaches (const Knob& knob)
    {
        std::vector<float> reaches;
        juce::Path::Iterator it (knob.tickPath);

        while (it.next())
        {
            if (it.elementType == juce::Path::Iterator::startNewSubPath)
                reaches.push_back (0.0f);

            const float distance = knobCentre.getDistanceFrom ({ it.x1, it.y1 });
            reaches.back() = juce::jmax (reaches.back(), distance);
        }

        return reaches;
    }
}

TEST_F (KnobTest, DragStepsFromZeroSendInsideOneGesture)
{
    // One pixel upwards turns the pointer by 0.04 rad and the whole value range spans 1.5π rad, so
    // the value grows by 0.04 / 4.712, about 0.0085.
    const float perPixel = 0.04f / (1.5f * pi);

    struct Case { int dx, dy; bool fine; float sent; };
    // A negative sent value stands for "nothing is sent". The fine drag scales the step by 0.04,
    // to about 0.00034. Being 100 or 250 pixels to the side gives the same factor of 0.05, so the
    // slowdown has reached its limit by 100 pixels.
    const Case cases[] = {
        { 0,    5, false, -1.0f },                    // downwards at the minimum: nothing
        { 0,   -1, false, perPixel },
        { 0,   -1, true,  perPixel * 0.04f },
        { 100, -1, false, perPixel * 0.05f },
        { 250, -1, false, perPixel * 0.05f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "dx " << c.dx << " dy " << c.dy << " fine " << c.fine);
        auto knob = makeKnob();
        recorder.clear();

        // The drag reports true even in the first case, where the knob is already at its minimum
        // and sends nothing.
        EXPECT_TRUE (knob->dragBy (c.dx, c.dy, c.fine));
        host.closeGesture();

        if (c.sent < 0.0f)
        {
            EXPECT_TRUE (recorder.log.empty());
            continue;
        }

        ASSERT_EQ (recorder.sentValues().size(), 1u);
        EXPECT_NEAR (recorder.sentValues()[0], c.sent, 1.0e-7f);
        // Once the value has passed the tolerance check, the value actually sent is used to build
        // the expected entries, so rounding cannot upset the exact log comparison.
        const float v = recorder.sentValues()[0];
        EXPECT_EQ (recorder.log, (std::vector<std::string> { entry ("begin", knobId), entry ("set", knobId, v),
                                                             entry ("value", knobId, v), entry ("end", knobId) }));
    }
}

TEST_F (KnobTest, ADragStopsAtTheMaximumAndTheNextStepSendsNothing)
{
    // From 0.99 only 0.01 × 1.5π, about 0.047 rad, is left, while 10 pixels ask for 0.4 rad. The
    // pointer is held at the maximum and 1.0 is sent once; the next two drags change nothing.
    auto knob = makeKnob (0.99f);
    knob->dragBy (0, -10, false);
    knob->dragBy (0, -1, false);
    knob->dragBy (0, -3, false);
    host.closeGesture();

    EXPECT_EQ (knob->pointerAngle, Knob::maxAngle);
    EXPECT_EQ (recorder.sentValues(), std::vector<float> { 1.0f });
    // All three drags belong to one gesture, since it stays open until closeGesture().
    EXPECT_EQ (std::count (recorder.log.begin(), recorder.log.end(), entry ("begin", knobId)), 1);
}

TEST_F (KnobTest, DiscreteKnobsShowAndSendSteps)
{
    auto knob = makeKnob (0.5f, 3, true);
    EXPECT_NEAR (knob->displayAngle, -0.5f * pi, 1.0e-6f);
    EXPECT_FLOAT_EQ (knob->getNormalisedValue(), 0.5f);

    // With three steps the value is doubled and rounded, and ties go to the even step: 0.25 gives
    // 0.5 and step 0, 0.75 gives 1.5 and step 2, while 0.26 gives 0.52 and step 1.
    const std::pair<float, int> roundings[] = { { 0.25f, 0 }, { 0.75f, 2 }, { 0.5f, 1 }, { 0.26f, 1 } };

    for (const auto& [value, step] : roundings)
    {
        knob->setValue (value, true);
        EXPECT_EQ (knob->stepIndex, step) << value;
    }

    // The three steps lie 0.75π, about 2.356 rad, apart, so the step changes once the pointer is
    // 1.178 rad from the middle one. The pointer angle accumulates between drags even while
    // nothing is sent.
    knob->setValue (0.5f, true);
    recorder.clear();
    knob->dragBy (0, -20, false);       // 0.8 rad: still step 1
    EXPECT_TRUE (recorder.sentValues().empty());
    knob->dragBy (0, -10, false);       // 1.2 rad in all: step 2
    host.closeGesture();
    EXPECT_EQ (recorder.sentValues(), std::vector<float> { 1.0f });
}

TEST_F (KnobTest, OnlyADrawerKnobTurnsADiscreteKnobFinely)
{
    for (const bool inDrawer : { false, true })
    {
        auto knob = makeKnob (0.5f, 3, true);

        if (inDrawer)
            knob->showInDrawer (0.0f);

        // The pointer angle is compared because one pixel is far too little to change the step.
        // The fine flag reduces 0.04 rad to 0.0016 rad in the drawer and has no effect on the
        // discrete knob outside it.
        const float before = knob->pointerAngle;
        knob->dragBy (0, -1, true);
        EXPECT_NEAR (knob->pointerAngle - before, inDrawer ? 0.0016f : 0.04f, 1.0e-6f) << inDrawer;
        host.closeGesture();
    }
}

TEST_F (KnobTest, ASatelliteTurnTurnsTheWholeRingAndSendsOnlyItsOwnValue)
{
    auto knob = makeKnob (0.3f);
    auto& ring = showRing (*knob, 0);
    auto& amount = *ring.satellites[Knob::amountSatellite];
    const float knobValue = knob->getNormalisedValue();
    const float before = knob->rotation;

    amount.dragBy (0, -1, false);
    host.closeGesture();

    EXPECT_NEAR (knob->rotation - before, 0.04f, 1.0e-6f);

    for (const auto& satellite : ring.satellites)
        EXPECT_EQ (satellite->rotation, knob->rotation);

    // Rotation belongs to the arrangement, not to the value: the main knob turns along with its
    // satellite but keeps its own value.
    EXPECT_FLOAT_EQ (knob->getNormalisedValue(), knobValue);
    ASSERT_EQ (recorder.sentValues().size(), 1u);
    // Entry 0 is the gesture's begin, so entry 1 is the first set, and 12 is Amount's id. The
    // count after it makes sure that the main knob's id, 5, appears in no entry.
    EXPECT_EQ (recorder.log[1].rfind ("set 12 ", 0), 0u);
    EXPECT_EQ (std::count_if (recorder.log.begin(), recorder.log.end(),
                              [] (const std::string& e) { return e.find (" 5") != std::string::npos; }), 0);
}

TEST_F (KnobTest, RingHitTestsGiveEachSliceToItsOwner)
{
    auto knob = makeKnob();
    auto& ring = showRing (*knob, 0);
    auto& amount = *ring.satellites[Knob::amountSatellite];

    // The arrangement points up: the free slice is above the centre, Amount to its left.
    struct Case { juce::Point<int> at; bool main, amount; };
    // The first three points are 12 px from the centre, inside the 20 px radius; the last is 30 px
    // away.
    const Case cases[] = {
        { { 100, 88 },  true,  false },
        { { 88, 100 },  false, true },
        { { 112, 100 }, false, false },             // Low's wedge
        { { 130, 100 }, false, false },             // beyond the radius
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (knob->hitTestRing (c.at.x, c.at.y), c.main) << c.at.toString();
        EXPECT_EQ (amount.hitTestRing (c.at.x, c.at.y), c.amount) << c.at.toString();
    }

    // With no source laid out the main knob owns the whole disc, including the point that belonged
    // to Amount a moment ago, but still nothing beyond the radius.
    knob->layoutSatellites (-1);
    EXPECT_TRUE (knob->hitTestRing (88, 100));
    EXPECT_FALSE (knob->hitTestRing (130, 100));
}

TEST_F (KnobTest, StripCellsAreFoundByTheirOffsets)
{
    auto knob = makeKnob();
    knob->sourceOrder[0] = 4;
    knob->sourceOrder[1] = 9;
    const int x = knob->stripX, y = knob->stripY;
    EXPECT_EQ (x, 68);
    EXPECT_EQ (y, 74);

    // Cells are 10 px wide and 7 px high and stacked downwards: source 4 has rows 0 to 6, source 9
    // has rows 7 to 13. Row 14 lies below the last used cell, and column 10 is just past the right
    // edge.
    EXPECT_EQ (knob->sourceTagAt (x, y + 6), 4);
    EXPECT_EQ (knob->sourceTagAt (x + 9, y + 7), 9);
    EXPECT_EQ (knob->sourceTagAt (x + 10, y), -1);
    EXPECT_EQ (knob->sourceTagAt (x, y + 14), -1);
    EXPECT_EQ (knob->sourceTagAt (x, y - 1), -1);
}

TEST_F (KnobTest, RemovingTheLastSourceKeepsTheOrderEnded)
{
    auto knob = makeKnob();

    // Fills every slot, so the list starts with no -1 to end it. Removing a source has to close
    // the gap and put -1 in the freed slot at the end.
    for (int source = 0; source < numModSources; ++source)
        knob->sourceOrder[(size_t) source] = source;

    showRing (*knob, 12);
    knob->removeSource (12);
    knob->removeSource (3);

    // Source 12 was the one laid out, so removing it also clears the selection.
    EXPECT_EQ (knob->selectedSource, -1);
    // Two removals leave eleven entries in slots 0 to 10. Those after source 3 have moved up by
    // one, which puts 4 in slot 3 and 11 in slot 10.
    EXPECT_EQ (knob->sourceOrder[10], 11);
    EXPECT_EQ (knob->sourceOrder[11], -1);
    EXPECT_EQ (knob->sourceOrder[12], -1);
    EXPECT_EQ (knob->sourceOrder[3], 4);
}

TEST_F (KnobTest, APendingValueIsSentAsAGestureOfItsOwn)
{
    auto knob = makeKnob();
    knob->sendPendingValue();
    EXPECT_TRUE (recorder.log.empty());

    knob->pendingValue = 0.5f;
    knob->sendPendingValue();
    EXPECT_EQ (recorder.log, (std::vector<std::string> { entry ("begin", knobId), entry ("set", knobId, 0.5f),
                                                         entry ("value", knobId, 0.5f), entry ("end", knobId) }));
    // Sending a pending value leaves the knob's own value as it was.
    EXPECT_FLOAT_EQ (knob->value, 0.0f);
}

//==============================================================================
TEST_F (KnobTest, TicksThinOutAndLengthenWithTheStepCount)
{
    struct Case { int steps; std::vector<int> longTicks; int count; };
    // From 20 steps on, this test expects a tick at every second step only, so 25 steps give steps
    // 0, 2 up to 24, which is 13 ticks. Every sixth step is long with 14 steps or more; with 13
    // none is.
    const Case cases[] = {
        { 25, { 0, 6, 12, 18, 24 }, 13 },
        { 19, { 0, 6, 12, 18 }, 19 },
        { 14, { 0, 6, 12 }, 14 },
        { 13, {}, 13 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.steps);
        auto knob = makeKnob (0.0f, c.steps);
        const auto reaches = tickReaches (*knob);
        ASSERT_EQ ((int) reaches.size(), c.count);

        for (int n = 0; n < c.count; ++n)
        {
            const int step = c.steps >= 20 ? 2 * n : n;
            const bool isLong = std::find (c.longTicks.begin(), c.longTicks.end(), step) != c.longTicks.end();
            // Short ticks end 5 px outside the body and long ones 7 px, that is 25 and 27 px from
            // the centre.
            EXPECT_NEAR (reaches[(size_t) n], knobRadius + (isLong ? 7.0f : 5.0f), 0.3f) << "step " << step;
        }
    }
}

TEST_F (KnobTest, AHiddenKnobRendersNothing)
{
    auto knob = makeKnob (0.5f);
    // Gives the knob something besides its body that would show if hiding were incomplete.
    knob->caption = "Cutoff";
    knob->hidden = true;
    knob->renderImage();

    for (int y = 0; y < knob->image.getHeight(); ++y)
        for (int x = 0; x < knob->image.getWidth(); ++x)
            ASSERT_EQ (knob->image.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;
}

TEST_F (KnobTest, TheBodyAndNotchShowTheValue)
{
    auto knob = makeKnob (0.5f);
    auto& comp = *knob->component;
    const auto image = snapshot (comp);
    // pointAt works in window coordinates, while the snapshot starts at the knob's image origin,
    // so that origin is subtracted.
    const auto toImage = [&] (juce::Point<float> p) { return (p - juce::Point<float> ((float) knob->imageX, (float) knob->imageY)).roundToInt(); };

    // At 0.5 the notch points straight up. Near the rim the background colour therefore shows at
    // the top, while the same distance to the left is still body.
    EXPECT_TRUE (pixelIs (image, toImage (knob->pointAt (pi / 2.0f, 10.0f)), colourOf (ColourTable::knobBody)));
    EXPECT_TRUE (pixelIs (image, toImage (knob->pointAt (-pi / 2.0f, knobRadius - 4.0f)), colourOf (ColourTable::mainBackground)));
    EXPECT_TRUE (pixelIs (image, toImage (knob->pointAt (pi, knobRadius - 4.0f)), colourOf (ColourTable::knobBody)));
}

TEST_F (KnobTest, EqualLowAndHighDrawATenthOfARadianArc)
{
    auto knob = makeKnob();
    auto& ring = showRing (*knob, 0);
    ring.satellites[Knob::lowSatellite]->setValue (0.5f, false);
    ring.satellites[Knob::highSatellite]->setValue (0.5f, false);
    knob->renderImage();

    const juce::Point<float> origin ((float) knob->imageX, (float) knob->imageY);
    const auto at = [&] (float theta) { return (knob->pointAt (theta, knob->arcRadiusLH) - origin).roundToInt(); };
    const float middle = -0.5f * pi, arcRadius = knob->arcRadiusLH;

    // With Low equal to High there is no span to draw, yet a short arc centred on the value
    // remains, in High's colour.
    EXPECT_TRUE (pixelIs (knob->image, at (middle), colourOf (ColourTable::hWedge), 40));

    // Just past either end of the 0.1 rad (2.2 px) arc nothing of it is left.
    for (const float side : { -1.0f, 1.0f })
        EXPECT_LT (knob->image.getPixelAt (at (middle + side * 4.0f / arcRadius).x, at (middle).y).getAlpha(), 60);
}

TEST_F (KnobTest, ASourceStripShowsItsCellsDownwardsWithTheBypassMark)
{
    // The offsets move the strip up and to the left of the knob, which also moves the image's
    // origin: the strip then starts 5 px inside the image.
    auto knob = makeKnob (0.0f, 0, false, nullptr, -25, -25);
    const int sources[] = { 1, 4, 7 };

    for (size_t n = 0; n < 3; ++n)
    {
        knob->sourceOrder[n] = sources[n];
        knob->rings[(size_t) sources[n]]->assignmentId = 100 + (int) n;
    }

    knob->rings[4]->muted = true;
    knob->layoutSatellites (7);
    knob->renderImage();

    const int left = knob->stripX - knob->imageX, top = knob->stripY - knob->imageY;
    ASSERT_EQ (left, 5);
    ASSERT_EQ (top, 5);

    const auto& image = knob->image;
    // The probes sit on the cells' corners, so an error of one pixel in size or position fails:
    // the second cell ends at row 13, the third at row 20, and row 21 is empty. The bypass mark is
    // on the fourth row of the muted second cell, and the selected source 7 uses the other variant
    // of its tag colour.
    EXPECT_TRUE (pixelIs (image, { left, top }, host.tagColour (1, false), 0));
    EXPECT_TRUE (pixelIs (image, { left + 9, top + 13 }, host.tagColour (4, false), 0));
    EXPECT_TRUE (pixelIs (image, { left + 4, top + 7 + 3 }, guitest::FakeWidgetHost::bypassColour, 0));
    EXPECT_TRUE (pixelIs (image, { left + 9, top + 20 }, host.tagColour (7, true), 0));
    EXPECT_EQ (image.getPixelAt (left + 10, top).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (left, top + 21).getAlpha(), 0);
}

TEST_F (KnobTest, ASharedCaptionFontIsNeverTheKnobsToFree)
{
    auto knob = makeKnob();
    const auto* lowFont = host.findSharedCaptionFont ("Low");

    // Alternates between the host's shared font and fonts the knob makes for itself, including an
    // empty caption, so that each kind is replaced by the other.
    for (const char* caption : { "Low", "Cutoff", "Low", "", "Low" })
    {
        knob->caption = caption;
        knob->renderImage();
        const bool shared = juce::String (caption) == "Low";
        EXPECT_EQ (knob->captionFontShared, shared) << caption;

        if (shared)
        {
            EXPECT_EQ (knob->captionFont, lowFont);
        }
    }

    // The shared font must survive the knob. Reading it afterwards would touch released memory if
    // the knob had deleted it.
    knob.reset();
    EXPECT_GT (lowFont->getHeight(), 0.0f);
}

TEST_F (KnobTest, TheDropHighlightRingsTheBody)
{
    auto knob = makeKnob();
    // The highlight is painted in window coordinates, so the picture needs no offset: the ring is
    // probed at (120, 100), and the centre has to stay transparent.
    juce::Image image (juce::Image::ARGB, 200, 200, true);
    {
        juce::Graphics g (image);
        knob->paintDropHighlight (g);
    }

    EXPECT_TRUE (pixelIs (image, knob->pointAt (0.0f, knobRadius).roundToInt(), colourOf (ColourTable::dragDrop), 40));
    EXPECT_EQ (image.getPixelAt (100, 100).getAlpha(), 0);
}

namespace
{
    /** A step label of that size with every pixel of its mask set. */
    ShapeIcon makeSolidLabel (int width, int height)
    {
        ShapeIcon label;
        label.width = width;
        label.height = height;

        // The mask is filled from bit 0 without gaps, so width × height may not exceed
        // ShapeIcon::maskBits.
        for (int bit = 0; bit < width * height; ++bit)
            label.mask.set ((size_t) bit);

        return label;
    }
}

TEST_F (KnobTest, AStepLabelIsPushedOutUntilItClearsTheDial)
{
    // A 3 × 3 label straight above the centre clears a dial of radius 29.25 once its
    // bottom row (one pixel further down, being above the centre) is 29.25 away: at a
    // top of 67, first reached at 29.25 + 6 × 0.3. Its left is truncated from a hair
    // below 99, the cosine of the angle in single precision being slightly negative.
    const ShapeIcon empty, label = makeSolidLabel (3, 3);
    const ShapeIcon* labels[] = { &empty, &label, &empty };
    auto knob = makeKnob (0.0f, 3, false, labels);

    // After six pushes the radius is 31.05. The top is then 100 - 31.05 - 1.5 + 0.5 = 67.95, which
    // truncates to 67.
    EXPECT_EQ (knob->labelX[1], 98.0f);
    EXPECT_EQ (knob->labelY[1], 67.0f);
}

TEST_F (KnobTest, TheLabelPushOutStopsAfterItsLastStepKeepingThatRadius)
{
    // The longest mask there is, lying across the dial at 3 o'clock, would need some
    // 2500 steps to clear it.
    const ShapeIcon empty, label = makeSolidLabel (ShapeIcon::maskBits, 1);
    // With seven steps, step 5 is at 5/6 of the range: -1.25π + 1.25π = 0, which is 3 o'clock. The
    // other labels are empty, so only this one is pushed.
    std::vector<const ShapeIcon*> labels (7, &empty);
    labels[5] = &label;
    auto knob = makeKnob (0.0f, 7, false, labels.data());

    float rho = knob->labelRadius;

    // Adds 0.3 repeatedly instead of multiplying, because the rounding of the separate additions
    // can differ from a single product and the positions below are compared exactly.
    for (int push = 0; push < Knob::maxLabelPushSteps; ++push)
        rho += 0.3f;

    const auto centre = knob->pointAt (Knob::minAngle + 5.0f * Knob::range * (1.0f / 6.0f), rho);
    EXPECT_EQ (knob->labelX[5], (float) (int) (centre.x - ShapeIcon::maskBits / 2.0f + 0.5f));
    EXPECT_EQ (knob->labelY[5], (float) (int) (centre.y - 0.5f + 0.5f));
}

TEST_F (KnobTest, ASatelliteAndItsDrawerTwinShowTheSameValue)
{
    auto knob = makeKnob();
    auto& amount = *showRing (*knob, 0).satellites[Knob::amountSatellite];
    auto drawerKnob = std::make_unique<Knob> (juce::Point<float> { 100.0f, 180.0f }, knobSize, 0.0f, nullptr, 0, false,
                                              12, host, -1.0f, false, 0, 0, imageScale);
    drawerKnob->showInDrawer (0.0f);
    amount.twin = drawerKnob.get();
    drawerKnob->twin = &amount;
    knob->rings[0]->assignmentId = 100;

    amount.setValue (0.4f, true);
    EXPECT_FLOAT_EQ (drawerKnob->value, 0.4f);

    // Cleared first, so that the check after the drag proves the drag itself marked the twin for
    // redrawing.
    drawerKnob->dirty = false;
    amount.dragBy (0, -2, false);
    host.closeGesture();
    EXPECT_EQ (drawerKnob->pointerAngle, amount.pointerAngle);
    EXPECT_EQ (drawerKnob->displayAngle, amount.displayAngle);
    EXPECT_TRUE (drawerKnob->dirty);

    drawerKnob->dirty = false;
    // Marking the main knob reaches the drawer knob through the satellite's twin pointer.
    knob->markDirty();
    EXPECT_TRUE (drawerKnob->dirty);
    // Local variables are destroyed in reverse order, so drawerKnob goes before knob. Clearing the
    // pointer keeps the satellite from referring to a knob that no longer exists.
    amount.twin = nullptr;
}

TEST_F (KnobTest, NewStepsReapplyTheValueAndADrawerKnobKeepsItsKind)
{
    auto knob = makeKnob (0.3f, 3, false);
    knob->setSteps (true, nullptr, 5, {}, false);
    EXPECT_TRUE (knob->discrete);
    // The value 0.3 is applied again to five steps: 0.3 × 4 = 1.2 rounds to step 1, which is shown
    // at a quarter of the range.
    EXPECT_EQ (knob->stepIndex, 1);
    EXPECT_FLOAT_EQ (knob->displayAngle, Knob::minAngle + Knob::range * 0.25f);
    EXPECT_EQ ((int) tickReaches (*knob).size(), 5);

    knob->showInDrawer (0.0f);
    // Asks for a continuous knob, but once shown in the drawer the knob stays discrete.
    knob->setSteps (false, nullptr, 3, {}, false);
    EXPECT_TRUE (knob->discrete);
}

TEST_F (KnobTest, MovingAKnobMovesItsRingsAndComponent)
{
    auto knob = makeKnob();
    auto& ring = showRing (*knob, 0);
    const auto bounds = knob->component->getBounds();

    // A positive amount moves the knob up, so y falls from 100 to 90.
    knob->moveVertically (10);

    EXPECT_EQ (knob->centreY, 90.0f);
    EXPECT_EQ (knob->component->getBounds(), bounds.translated (0, -10));

    for (const auto& satellite : ring.satellites)
    {
        EXPECT_EQ (satellite->centreY, 90.0f);
        EXPECT_NEAR (satellite->ringPointY, knob->pointAt (satellite->rotation + satellite->wedgeAngle, knob->ringRadius).y, 1.0e-4f);
    }

    // Amount's old hit point (88, 100) has moved up with the knob.
    EXPECT_TRUE (ring.satellites[Knob::amountSatellite]->hitTestRing (88, 90));
}

TEST_F (KnobTest, APressedKnobLightsUpOnlyWithoutARing)
{
    auto knob = makeKnob (0.5f);
    host.pressedKnob = knob.get();
    knob->renderImage();
    // A point 10 px below the centre, in image coordinates: plain body without a ring, High's
    // wedge with one.
    const juce::Point<int> body { 100 - knob->imageX, 110 - knob->imageY };
    EXPECT_TRUE (pixelIs (knob->image, body, juce::Colours::white));

    showRing (*knob, 0);
    knob->renderImage();
    EXPECT_TRUE (pixelIs (knob->image, body, colourOf (ColourTable::hWedge)));   // High's wedge points down
}

TEST_F (KnobTest, AnLfoRingSharesTheBodyInFifths)
{
    auto knob = makeKnob();
    auto& ring = showRing (*knob, 4);
    ASSERT_EQ (ring.satellites.size(), 4u);

    // From the arrangement's origin straight up, each wedge 72° wide: Low at -18°,
    // High at 54°, Amount at 126° and Offset at 198° from 3 o'clock.
    const float degrees[] = { -18.0f, 54.0f, 126.0f, 198.0f };

    // Each probe is 12 px out along the middle of one wedge. Exactly one satellite may claim it,
    // and the main knob must not, as its own fifth is the one at the top.
    for (size_t i = 0; i < 4; ++i)
    {
        const auto at = knob->pointAt (juce::degreesToRadians (degrees[i]), 12.0f).roundToInt();

        for (size_t j = 0; j < 4; ++j)
            EXPECT_EQ (ring.satellites[j]->hitTestRing (at.x, at.y), i == j) << i << " " << j;

        EXPECT_FALSE (knob->hitTestRing (at.x, at.y));
        EXPECT_NEAR (ring.satellites[i]->wedgeHalfWidth, 0.2f * pi, 1.0e-6f);
    }

    EXPECT_TRUE (knob->hitTestRing (100, 88));

    // At its maximum the Offset arc runs on to 0.25π, past 3 o'clock, so the probe at angle 0 lies
    // on it.
    ring.satellites[Knob::offsetSatellite]->setValue (1.0f, false);
    knob->renderImage();
    const auto offsetArc = knob->pointAt (0.0f, knob->arcRadiusO).roundToInt() - juce::Point<int> (knob->imageX, knob->imageY);
    EXPECT_TRUE (pixelIs (knob->image, offsetArc, colourOf (ColourTable::oWedge), 48));
}

TEST_F (KnobTest, ADrawerMapKnobMarksTheTargetsValue)
{
    auto target = makeKnob (0.5f);
    auto& low = *showRing (*target, 0).satellites[Knob::lowSatellite];
    auto drawerKnob = std::make_unique<Knob> (juce::Point<float> { 100.0f, 100.0f }, knobSize, 0.0f, nullptr, 0, false,
                                              10, host, -1.0f, false, 0, 0, imageScale);
    drawerKnob->showInDrawer (0.0f);
    drawerKnob->showMirrorMark = true;
    // The mark is found through the twin: Low belongs to the target, whose value is 0.5, while the
    // drawer knob's own value is 0.
    drawerKnob->twin = &low;
    low.twin = drawerKnob.get();
    drawerKnob->renderImage();

    // The target's value 0.5 points straight up; the mark's middle is 4.5 px out.
    const auto mark = juce::Point<int> (100, 100 - (int) knobRadius - 5) - juce::Point<int> (drawerKnob->imageX, drawerKnob->imageY);
    // Pixel row 100 - 20 - 5 = 75 has its middle at 75.5, which is 24.5 px above the centre, or
    // 4.5 px outside the body.
    EXPECT_TRUE (pixelIs (drawerKnob->image, mark, colourOf (ColourTable::mirrorMark), 48));

    drawerKnob->showMirrorMark = false;
    drawerKnob->renderImage();
    EXPECT_EQ (drawerKnob->image.getPixelAt (mark.x, mark.y).getAlpha(), 0);
    // drawerKnob is destroyed before target, so Low must let go of it first.
    low.twin = nullptr;
}
