// The main panel's knobs, toggles and modulator tags: where each stands, which
// parameter it is bound to and how it is set up.
#include "editor/EditorControlRows.h"
#include "editor/ZphsynthAAudioProcessorEditor.h"

#include "params/ParameterModel.h"
#include "params/PluginParameter.h"

namespace
{
    using namespace ControlRows;
    using Row = EditorControlRow;

    // The table's two double-click choices: a knob row gives either this marker or centre, and
    // buildControl hands it to the Knob as its pending value, which clickOnKnob sends on a
    // completed double click.
    constexpr float none = Row::noPendingValue;
    constexpr float centre = 0.5f;
    constexpr KnobLook oscLook { -34, -26, 2.5f };
    constexpr KnobLook defaultStrip25 { 0, 0, 2.5f };

    /** Oscillator 1's control, then oscillator 2's: the same but for the name and y. */
    void addPair (std::vector<Row>& rows, Row first, float secondY)
    {
        // push_back stores a copy, so the changes made to first below leave oscillator 1's row as
        // it was.
        rows.push_back (first);
        first.y = secondY;
        // A null parameter is the sign buildMainPanelControls reads to derive the name from the
        // row before, so the two rows of a pair must stay next to each other and in this order.
        first.parameter = nullptr;
        rows.push_back (first);
    }

    /** The main panel in creation order. An oscillator row names oscillator 1's
        parameter; the row after it is oscillator 2's (parameter null, same name with
        "Osc2"). */
    const std::vector<Row>& mainPanelRows()
    {
        // Built once, on the first call, and then shared by all editors in the process. The rows
        // refer to label sets by pointer to member, not by address, so nothing here is tied to one
        // editor's images; buildControl resolves them against its own.
        static const std::vector<Row> rows = []
        {
            std::vector<Row> r;

            // One call gives two rows: Osc1 Symmetry at y 85.5, then the same knob at y 142.5 with
            // a null parameter, which becomes Osc2 Symmetry. Table order is also hit order: where
            // two knobs overlap, the mouse code finds the earlier row first.
            addPair (r, knob ("Osc1 Symmetry",     124.5f, 85.5f, 28, &ImageSet::symmetrySawLabels, false, centre, oscLook), 142.5f);
            addPair (r, knob ("Osc1 Phase Offset", 299.5f, 88.5f, 28, &ImageSet::phaseLabels,       false, none, oscLook, Row::plain), 138.5f);
            addPair (r, knob ("Osc1 Octave",       356.5f, 88.5f, 28, &ImageSet::octaveLabels,      true,  none, oscLook, Row::plain), 138.5f);
            addPair (r, knob ("Osc1 Semitones",    413.5f, 88.5f, 28, &ImageSet::semitoneLabels,    true,  none, oscLook, Row::ticks | Row::noLabels), 138.5f);
            addPair (r, knob ("Osc1 Cents",        475.5f, 88.5f, 28, &ImageSet::centLabels,        false, centre, oscLook, Row::plain), 138.5f);
            addPair (r, knob ("Osc1 Gain",         532.5f, 88.5f, 27, &ImageSet::gainLabels,        false, none, oscLook, Row::plain), 138.5f);
            addPair (r, knob ("Osc1 Pan",          589.5f, 88.5f, 27, &ImageSet::panLabels,         false, centre, oscLook, Row::plain), 138.5f);
            addPair (r, knob ("Osc1 Noise",        185.5f, 88.5f, 28, &ImageSet::noiseLabels,       false, centre, oscLook, Row::plain), 138.5f);
            addPair (r, knob ("Osc1 SPM DC",       242.5f, 88.5f, 28, &ImageSet::dcLabels,          false, centre, oscLook, Row::plain), 138.5f);

            // After the position come the number of states, the two scales, the caption image's
            // name and that image's offset.
            addPair (r, toggle ("Osc1 Start Type", 629.0f, 95.5f, 3, 1.5f, 3, "rand_sm_image", -21, 2), 147.5f);
            addPair (r, toggle ("Osc1 Polarity",   633.5f, 74.5f, 2, 3, 3, "inv_norm_image", 3, 2), 126.5f);
            addPair (r, toggle ("Osc1 Wavetype",   70.0f, 90.5f, 3, 2, 4, "saw_trap_pulse_image", -18, -16), 142.5f);

            // Joined by | with other flags where a control needs more, as in SPM Osc1, whose
            // source strip also runs rightwards.
            const int grp = Row::grouping;
            r.push_back (knob ("SPM Center",    64.5f, 228.5f, 29, &ImageSet::unitLabels,   false, none, { -35, -26, 2.5f }, grp, { "Center", 9.2f }));
            r.push_back (knob ("SPM Radius",    126.5f, 219.5f, 29, &ImageSet::unitLabels,  false, none, { -35, -26, 2.5f }, grp, { "Radius", 9.58f }));
            r.push_back (knob ("SPM Osc1",      178.5f, 228.5f, 29, &ImageSet::spmOscLabels, false, none, { -32, -31, 2.5f }, grp | Row::rightwards, { "Osc1", 9.4f }));
            r.push_back (knob ("SPM Osc2 Lock", 242.5f, 208.5f, 25, &ImageSet::lockLabels,  true,  none, { 0, 0, 3.0f }, grp, { "Osc2", 9.34f }));
            r.push_back (knob ("Master Gain",   153.5f, 23.5f, 27, &ImageSet::gainLabels,   false, none, defaultStrip25, 0, { "Vol", 9.6f }));

            r.push_back (toggle ("Note Mode",     210.0f, 25.5f, 3, 1.5f, 3, "pml_image", -13, 2));
            r.push_back (toggle ("Unison Voices", 600.0f, 25.5f, 4, 1.5f, 3, "one248_image", -16, 2));
            r.push_back (toggle ("Max Polyphony", 548.0f, 25.5f, 4, 1.5f, 3, "one248_image", -16, 2));

            r.push_back (knob ("Up Bend Range",     85.5f, 23.5f, 24, &ImageSet::upBendLabels,   true, none, defaultStrip25, Row::ticks, { "Up", 9.76f }));
            r.push_back (knob ("Down Bend Range",   29.5f, 31.5f, 26, &ImageSet::downBendLabels, true, none, defaultStrip25, Row::ticks, { "Down", 9.66f }, 1.0f));
            r.push_back (knob ("LPF Fc",            456.5f, 228.5f, 29, &ImageSet::plainLabels, false, none, { -35, -26, 2.5f }, grp, { "LP Fc", 9.36f }));
            r.push_back (knob ("HPF Fc",            569.5f, 228.5f, 29, &ImageSet::plainLabels, false, none, { -35, -26, 2.5f }, grp, { "HP Fc", 9.66f }));
            r.push_back (knob ("LPF Q",             512.5f, 205.5f, 26, &ImageSet::plainLabels, false, none, { -33, -23, 2.75f }, grp, { "LP Q", 9.4f }));
            r.push_back (knob ("HPF Q",             625.5f, 205.5f, 26, &ImageSet::plainLabels, false, none, { -33, -23, 2.75f }, grp, { "HP Q", 9.66f }));
            r.push_back (knob ("Filter Smoothness", 640.5f, 244.5f, 16, &ImageSet::plainLabels, false, none, { 0, 0, 2.0f }, grp));

            r.push_back (toggle ("Portamento OnOff",      17.0f, 542.5f, 2, 2, 3, "on_image", 0, 2, grp));
            r.push_back (toggle ("Portamento Sync",       66.0f, 542.5f, 2, 3, 4, "sync_image", 0, 3, grp));
            // Starts out hidden, so pressOnToggle ignores its place until shown is set.
            // buildMainPanelControls looks this toggle up by the same name afterwards, so a new
            // name must be changed there too.
            r.push_back (toggle ("Portamento Sync Range", 185.0f, 579.5f, 4, 1.5f, 3, "one248X_image", -18, 0, grp | Row::hidden));
            r.push_back (knob ("Portamento Shape",        207.5f, 548.5f, 26, &ImageSet::curveLabels, false, none, { -33, -23, 2.75f }, grp));
            r.push_back (toggle ("Portamento Origin",     23.0f, 574.5f, 2, 3, 4, "dest_current_image", -25, 3, grp));
            r.push_back (toggle ("Portamento Time Range", 72.0f, 574.5f, 2, 3, 4, "full_wstep_image", -24, 3, grp));
            r.push_back (knob ("Portamento Time",         134.5f, 559.5f, 29, &ImageSet::secondsLabels, false, none, { -32, -40, 3.0f }, grp | Row::rightwards, { "Sec" }));

            r.push_back (toggle ("LPF OnOff",       505.0f, 240.5f, 2, 2, 3, "on_image", 0, 2, grp));
            r.push_back (toggle ("HPF OnOff",       609.0f, 240.5f, 2, 2, 3, "on_image", 0, 2, grp));
            r.push_back (toggle ("SPM OnOff",       13.0f, 222.5f, 2, 2, 3, "on_image", 0, 2, grp));
            r.push_back (toggle ("Oscillator Mode", 32.0f, 112.5f, 3, 1.5f, 3, "oneb2_image", -13, 3));
            r.push_back (knob ("Unison Asymmetry",  335.5f, 297.5f, 20, &ImageSet::plainLabels, false, none, { 0, 0, 2.0f }, grp));
            r.push_back (knob ("Keytrack Curve",    335.5f, 366.5f, 20, &ImageSet::curveLabels, false, centre, { 0, 0, 3.0f }, grp));
            r.push_back (knob ("Velocity Curve",    335.5f, 443.5f, 20, &ImageSet::curveLabels, false, centre, { 0, 0, 3.0f }, grp));

            return r;
        }();

        return rows;
    }

    /** The main panel's modulator tags, anchored at their centres. */
    struct TagRow
    {
        const char* text;
        int x, y;
        bool largeFont;
        // A ModSource number, not a parameter id: firstAssignmentOf turns it into the id of the
        // source's first route.
        int slot;
    };

    // Oscillator 2 is written as osc1 + 1 because the oscillators' numbers run on from osc1;
    // firstAssignmentOf subtracts osc1 again to get the index.
    constexpr TagRow mainPanelTags[]
    {
        { "Uni",   336, 320, false, ModSource::unDet },
        { "Rand",  335, 500, false, ModSource::rand },
        { "Key",   336, 394, false, ModSource::key },
        { "Vel",   336, 471, false, ModSource::vel },
        { "Osc 1", 6, 88,    true,  ModSource::osc1 },
        { "Osc 2", 6, 143,   true,  ModSource::osc1 + 1 }
    };
}

//==============================================================================
int ZphsynthAAudioProcessorEditor::parameterId (const juce::String& name) const
{
    // The name must match the processor's spelling exactly. An unknown one stops at the assertion
    // in a debug build and gives -1 otherwise; callers use the result as a table index, so a name
    // in the rows has to exist.
    const auto* parameter = facing.getParameterByName (name);
    jassert (parameter != nullptr);
    return parameter != nullptr ? parameter->id : -1;
}

void ZphsynthAAudioProcessorEditor::buildMainPanelControls()
{
    // Carries the last full name over to the next row, which may have none of its own.
    juce::String previousName;

    for (const auto& row : mainPanelRows())
    {
        // After "Osc1 Pan", a row with a null parameter becomes "Osc2 Pan". The first row must
        // therefore have a name, and a null row belongs directly after an "Osc1" one.
        const juce::String name = row.parameter != nullptr ? juce::String (row.parameter)
                                                           : previousName.replace ("Osc1", "Osc2");
        previousName = name;
        buildControl (row, parameterId (name));
    }

    // This has to follow the loop, because registerControl fills the table while the rows are
    // built. The table holds the common base type, hence the cast; the pointer does not own the
    // toggle, which lives in toggles.
    portamentoSyncRangeToggle = dynamic_cast<Toggle*> (controlTable[(size_t) parameterId ("Portamento Sync Range")].main);
    jassert (portamentoSyncRangeToggle != nullptr);
}

void ZphsynthAAudioProcessorEditor::buildControl (const EditorControlRow& row, int id)
{
    // The control starts from the parameter's default, not from its current value.
    const float initialValue = (float) facing.getParameterModel().parameterTable[(size_t) id]->defaultValue;

    // Knob rows are finished inside this branch and return; what follows it handles toggles.
    if (row.kind == EditorControlRow::knobRow)
    {
        // The row's pointer to member picks one label set out of this editor's images. It is taken
        // by reference, and the Knob receives the set's data pointer and length.
        const auto& labels = (*images).*(row.labels);
        auto knob = std::make_unique<Knob> (juce::Point<float> (row.x, row.y), row.size, initialValue, labels.data(),
                                            (int) labels.size(), row.discrete, id, *this, row.pendingValue, true,
                                            row.stripDx, row.stripDy, row.imageScale);
        knob->onGrouping = row.has (EditorControlRow::grouping);
        knob->showTicks = row.has (EditorControlRow::ticks);
        knob->plain = row.has (EditorControlRow::plain);
        knob->noStepLabels = row.has (EditorControlRow::noLabels);
        // The direction matters beyond drawing: dropSourceCell compares heights on a downward
        // strip and widths on a rightward one to decide on which side of a cell a source lands.
        knob->stripLayout = row.has (EditorControlRow::rightwards) ? Knob::stripRightwards : Knob::stripDownwards;
        knob->caption = row.caption;
        knob->captionHeight = row.captionHeight;

        // Zero means the row asks for no spread of its own. Otherwise the value arrives after the
        // constructor has run, so the geometry has to be built again to take it in.
        if (row.endLabelSpread != 0.0f)
        {
            knob->endLabelSpread = row.endLabelSpread;
            knob->rebuildGeometry();
        }

        // Registration comes before the move, since the local pointer is null afterwards. The
        // address put in the table stays valid, because moving a unique_ptr does not move the knob
        // itself.
        registerControl (*knob);
        knobs.push_back (std::move (knob));
        return;
    }

    auto toggle = std::make_unique<Toggle> (juce::Point<float> (row.x, row.y), toggleCell, initialValue, row.states,
                                            id, *this, row.scaleX, row.scaleY);
    toggle->onGrouping = row.has (EditorControlRow::grouping);
    // A toggle that is not shown still exists and is registered for its parameter; it only stops
    // taking presses until shown becomes true.
    toggle->shown = ! row.has (EditorControlRow::hidden);

    // A name without an image leaves the caption image untouched instead of failing. The toggle
    // keeps a pointer into images, so that set has to outlive its use.
    if (auto* image = images->findToggleImage (row.captionImage))
        toggle->component->captionImage = &image->image;

    toggle->component->setLabelOffset (row.captionDx, row.captionDy);
    // As with knobs, the table entry must be made while the local pointer still holds the toggle.
    registerControl (*toggle);
    toggles.push_back (std::move (toggle));
}

void ZphsynthAAudioProcessorEditor::registerControl (IOFractVals& control)
{
    // There is one main control per parameter, so registering a second for the same index replaces
    // the first. The entry is a plain pointer; knobs and toggles own the objects.
    controlTable[(size_t) control.getParameterIndex()].main = &control;
}

int ZphsynthAAudioProcessorEditor::firstAssignmentOf (int slot) const
{
    const auto& model = facing.getParameterModel();

    // The order of the tests matters. Single sources are matched by equality first, then the rest
    // by range, which needs LFO numbers below env1 and envelope numbers below osc1.
    // ModSource::osc1 + 1, for example, passes both range tests and reads oscFirstAssignment[1].
    if (slot == ModSource::unDet)  return model.unDetFirstAssignment[0];
    if (slot == ModSource::rand)   return model.randFirstAssignment[0];
    if (slot == ModSource::key)    return model.keyFirstAssignment[0];
    if (slot == ModSource::vel)    return model.velFirstAssignment[0];
    if (slot < ModSource::env1)    return model.lfoFirstAssignment[(size_t) (slot - ModSource::lfo1)];
    if (slot < ModSource::osc1)    return model.envFirstAssignment[(size_t) (slot - ModSource::env1)];
    return model.oscFirstAssignment[(size_t) (slot - ModSource::osc1)];
}

void ZphsynthAAudioProcessorEditor::addModulatorTag (const juce::Font& font, const juce::String& text,
                                                     const juce::String& anchorCode, int x, int y, int slot)
{
    auto tag = std::make_unique<ModulatorTag> (font, text, anchorCode, x, y, *this);
    // A source's routes have consecutive ids from this one on: findFreeTargetSlot adds 0 up to
    // routesPerSource - 1 to it.
    tag->firstAssignmentId = firstAssignmentOf (slot);
    modulatorTags.push_back (std::move (tag));
}

void ZphsynthAAudioProcessorEditor::buildMainPanelTags()
{
    // The slot is resolved to a route id as each tag is made, so the processor's parameter model
    // must be in place before this runs.
    for (const auto& row : mainPanelTags)
        addModulatorTag (row.largeFont ? lookAndFeel->sofiaBold13_95 : lookAndFeel->sofiaBold12_7,
                         row.text, "CM", row.x, row.y, row.slot);
}
