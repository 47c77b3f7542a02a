// Parameter values on their controls: a route's selector wires the route to its target's
// ring and drawer row, and a few settings relabel the knobs whose scale they set.
#include "editor/ZphsynthAAudioProcessorEditor.h"

#include "panels/DrawerGlass.h"
#include "params/ParameterModel.h"
#include "params/PluginParameter.h"

#include <cmath>

namespace
{
    /** The satellites of a route sit at these offsets from its Assignment id: Low Map,
        High Map, Amount and, for an LFO route, Phase Offset. */
    constexpr int mapStride = 12;

    // For an Assignment id of 100, satellites 0 to 3 have the ids 112, 124, 136 and 148.
    int mapIdOf (int assignmentId, int satellite) noexcept
    {
        return assignmentId + mapStride * (satellite + 1);
    }

    using Editor = ZphsynthAAudioProcessorEditor;

    /** When a change leaves the dependent knobs as they are. */
    enum class Unchanged { withinOnePercent, sameSideOfHalf, sameWaveClass };

    // Exactly 0.5 lies on neither side, so it counts as a change even against another 0.5, and the
    // labels are set again.
    bool sameSideOfHalf (float a, float b) noexcept
    {
        return (a < 0.5f && b < 0.5f) || (a > 0.5f && b > 0.5f);
    }

    // Splits the range at 0.25 and 0.75, the same bounds relabelSymmetry uses: 0.3 and 0.6 share a
    // class, 0.2 and 0.3 do not. A value exactly on a bound belongs to no class and so counts as
    // changed.
    bool sameWaveClass (float a, float b) noexcept
    {
        return (a < 0.25f && b < 0.25f) || (a > 0.75f && b > 0.75f)
            || (a > 0.25f && a < 0.75f && b > 0.25f && b < 0.75f);
    }

    bool isUnchanged (Unchanged test, float current, float value) noexcept
    {
        switch (test)
        {
            // Suits settings with several steps, where being on the same side of a half says too
            // little: 0.5 to 0.75 is a change, 0.5 to 0.505 is not.
            case Unchanged::withinOnePercent: return std::abs (current - value) < 0.01f;
            case Unchanged::sameSideOfHalf:   return sameSideOfHalf (current, value);
            case Unchanged::sameWaveClass:    return sameWaveClass (current, value);
        }

        return false;
    }

    /** A family of settings that relabel other knobs, told by the setting's name; an
        empty text is no test. The first family whose name tests all pass applies. */
    struct RelabelFamily
    {
        // These six texts are tested together, and a name must satisfy all of them. Their order
        // matters, since the table's rows are filled in by position.
        const char* exact;
        const char* prefix;
        const char* suffix;
        const char* contained;
        const char* notPrefix;
        const char* notContained;
        Unchanged unchanged;
        void (Editor::*relabel) (int, float);
    };

    bool matches (const RelabelFamily& family, const juce::String& name)
    {
        // Every string starts with, ends with and contains the empty text, so those three tests
        // need no guard. The exact and the two negative tests do: unguarded, an empty notPrefix
        // would reject every name.
        const auto absent = [] (const char* text) { return *text == 0; };

        return (absent (family.exact) || name == family.exact)
            && name.startsWith (family.prefix)
            && name.endsWith (family.suffix)
            && name.contains (family.contained)
            && (absent (family.notPrefix) || ! name.startsWith (family.notPrefix))
            && (absent (family.notContained) || ! name.contains (family.notContained));
    }

    /** Four-way sync ranges (×1, ×2, ×4, ×8) as the row of a beat label table. */
    int syncRangeRow (float range) noexcept
    {
        // The bounds are the midpoints between four evenly spaced settings, 0, 1/3, 2/3 and 1, so
        // small rounding errors do no harm: 0.67 gives row 2, which is ×4.
        return range > 0.8333333f ? 3 : range > 0.5f ? 2 : range > 0.16666667f ? 1 : 0;
    }

    /** The range of an envelope's five-way Sync setting; off lies below the first step. */
    int envelopeSyncRow (float sync) noexcept
    {
        // The bounds are midpoints again, here between steps of a quarter: 0.25, 0.5, 0.75 and 1
        // give rows 0 to 3. Off also yields row 0, so the caller has to test envelopeSyncOff
        // first.
        return sync > 0.875f ? 3 : sync > 0.625f ? 2 : sync > 0.375f ? 1 : 0;
    }

    constexpr float envelopeSyncOff = 0.125f;
}

// A knob whose scale a Sync switch turns from free time to beats, as offsets from that
// switch's id: the knob and the switch's Sync Range.
struct ZphsynthAAudioProcessorEditor::SyncedTimeKnob
{
    int knobOffset, rangeOffset;
    // A pointer to member, so the constexpr entries can name a label set before any ImageSet
    // exists; relabelSyncSwitch applies it to the editor's images.
    ImageSet::LabelSet ImageSet::* freeLabels;
    const char* freeCaption;
    const char* syncedCaption;
};

// The families in the order their name tests are tried; nested in the editor to reach its
// private relabelling steps.
struct ZphsynthAAudioProcessorEditor::RelabelTable
{
    // For an LFO switch with id 20 the rate knob is 22 and the range 26; for Portamento the same
    // switch id would give 24 and 25.
    static constexpr SyncedTimeKnob lfoRate { 2, 6, &ImageSet::hertzLabels, "Hz", "Ppb" };
    static constexpr SyncedTimeKnob portamentoTime { 4, 5, &ImageSet::secondsLabels, "Sec", "Beats" };

    // The negative tests keep the general LFO rows from catching envelope and Portamento names.
    // "Portamento Sync" fails the second row and matches the third, while "Portamento Sync Range"
    // passes over both and the sixth and matches the seventh. A new row must be placed so that no
    // earlier one takes its names.
    static constexpr RelabelFamily families[]
    {
        // exact              prefix        suffix        contains       not prefix  not contains
        { "",                 "Env",        "Sync",       "",            "",         "",           Unchanged::withinOnePercent, &Editor::relabelEnvelopeTimes },
        { "",                 "",           "Sync",       "",            "Env",      "Portamento", Unchanged::sameSideOfHalf,   &Editor::relabelLfoRate },
        { "Portamento Sync",  "",           "",           "",            "",         "",           Unchanged::sameSideOfHalf,   &Editor::relabelPortamentoTime },
        { "",                 "",           "",           "Direction",   "",         "",           Unchanged::sameSideOfHalf,   &Editor::relabelLfoWave },
        { "",                 "",           "Clamp Mode", "",            "",         "",           Unchanged::sameSideOfHalf,   &Editor::relabelClampedRows },
        { "",                 "",           "",           " Sync Range", "",         "Portamento", Unchanged::withinOnePercent, &Editor::relabelLfoRateRange },
        { "",                 "Portamento", "",           " Sync Range", "",         "",           Unchanged::withinOnePercent, &Editor::relabelPortamentoTimeRange },
        { "",                 "",           "",           "Wavetype",    "",         "",           Unchanged::sameWaveClass,    &Editor::relabelSymmetry }
    };
};

//==============================================================================
void ZphsynthAAudioProcessorEditor::updateParameterDisplay (int parameterId, float value)
{
    if (parameterId < 0 || parameterId >= (int) controlTable.size())
        return;

    const auto& parameter = *facing.getParameterModel().parameterTable[(size_t) parameterId];

    // Tested before the null check below, because a selector without a route has a null main entry
    // and would otherwise never get wired.
    if (parameter.kind == ParamKind::assignment)
    {
        wireRoute (parameterId, value);
        return;
    }

    auto* control = controlTable[(size_t) parameterId].main;

    if (control == nullptr)
        return;

    if (parameter.hasDependents)
    {
        // relabelDependents sets the control itself, since it must first compare the new value
        // with the one still shown.
        relabelDependents (parameterId, value);
        return;
    }

    control->setNormalisedValue (value);

    // The drawer knobs mirror the value of the knob their route targets.
    for (const auto& row : drawerRows)
        for (const auto& knob : row.knobs)
            if (knob->twin != nullptr && knob->twin->parent == control)
            {
                knob->markDirty();
                knob->component->repaint();
            }
}

// Takes the old route down completely and then builds the new one, so the selector never has
// controls on two targets. A value that decodes to no valid target simply leaves it without a
// route.
void ZphsynthAAudioProcessorEditor::wireRoute (int assignmentId, float value)
{
    removeRouteControls (assignmentId);

    const auto& model = facing.getParameterModel();
    const int target = targetIndexFromValue (value);

    if (target >= 0 && target < (int) controlTable.size())
    {
        // A target may itself be a map of another route. That map's full-size knob is in the
        // drawer, while an ordinary target's knob is on the main panel.
        const bool ontoMap = model.parameterTable[(size_t) target]->kind == ParamKind::routeMap;
        const auto& entry = controlTable[(size_t) target];
        auto* host = dynamic_cast<Knob*> (ontoMap ? entry.drawer : entry.main);

        // Without a knob for the target there is nothing to wire, and the selector's main entry
        // stays null as removeRouteControls left it.
        if (host != nullptr)
        {
            const int slot = model.parameterTable[(size_t) assignmentId]->sourceSlot;
            auto& ring = *host->rings[(size_t) slot];
            controlTable[(size_t) assignmentId].main = host;
            ring.assignmentId = assignmentId;

            // The source takes the first place marked -1 in the knob's order; with no place free
            // the order is left alone.
            const auto freePlace = std::find (host->sourceOrder.begin(), host->sourceOrder.end(), -1);

            if (freePlace != host->sourceOrder.end())
                *freePlace = slot;

            for (size_t g = 0; g < ring.satellites.size(); ++g)
            {
                auto& satellite = *ring.satellites[g];
                // Giving each satellite its parameter id and table entry lets later value changes
                // find it; removeRouteControls undoes both.
                satellite.parameterIndex = mapIdOf (assignmentId, (int) g);
                controlTable[(size_t) satellite.parameterIndex].main = &satellite;
            }

            // The row is built after the satellites have their ids and entries. A route onto a map
            // gets no row, so rows do not nest.
            if (! ontoMap)
                buildDrawerRow (assignmentId, *host, slot, target);
        }
    }

    // Runs even when nothing was wired, because the removal above may have taken a row away.
    layoutDrawer (-10.0);
    keepDrawerScroll();
}

// Reverses wireRoute and does nothing for a selector without a knob. Routes that target this
// route's own maps are removed first by recursion. It goes one level down only, since a map knob's
// parameter is not of the modulatable kind.
void ZphsynthAAudioProcessorEditor::removeRouteControls (int assignmentId)
{
    auto* knob = dynamic_cast<Knob*> (controlTable[(size_t) assignmentId].main);

    if (knob == nullptr)
        return;

    const auto& model = facing.getParameterModel();
    const auto& selector = *model.parameterTable[(size_t) assignmentId];
    const int slot = selector.sourceSlot;
    auto& ring = *knob->rings[(size_t) slot];

    // Routes onto this route's own maps go first, so that none is left on a deleted knob.
    if (model.parameterTable[(size_t) knob->getParameterIndex()]->kind == ParamKind::modulatable)
        for (size_t g = 0; g < ring.satellites.size(); ++g)
            if (auto* mapKnob = dynamic_cast<Knob*> (controlTable[(size_t) mapIdOf (assignmentId, (int) g)].drawer))
                for (const auto& mapRing : mapKnob->rings)
                    if (mapRing->assignmentId != -1)
                        removeRouteControls (mapRing->assignmentId);

    // Removed rows are moved here rather than destroyed at once, so their knobs stay alive until
    // the pointers to them have been dealt with below.
    std::vector<DrawerRow> removedRows;

    for (auto& satellite : ring.satellites)
    {
        if (satellite->parameterIndex < 0)
            continue;

        auto& entry = controlTable[(size_t) satellite->parameterIndex];

        // A map has up to two knobs, the satellite in main and its drawer copy. Both entries are
        // emptied and both twin links cut, so neither points to a knob that is gone.
        for (auto* slotOfEntry : { &entry.main, &entry.drawer })
        {
            if (auto* control = dynamic_cast<Knob*> (*slotOfEntry); control != nullptr && control->twin != nullptr)
            {
                // A satellite has its host as parent, so a null parent marks the drawer's knob,
                // and only that one leads to a row.
                if (control->parent == nullptr)
                {
                    const auto row = std::find_if (drawerRows.begin(), drawerRows.end(), [control] (const DrawerRow& r)
                    {
                        return std::any_of (r.knobs.begin(), r.knobs.end(), [control] (const auto& k) { return k.get() == control; });
                    });

                    if (row != drawerRows.end())
                    {
                        // The components leave the drawer glass while the row is still in place,
                        // since moving the row out empties it.
                        for (const auto& rowKnob : row->knobs)
                            drawerGlass->removeChildComponent (rowKnob->component.get());

                        drawerGlass->removeChildComponent (row->tile.get());
                        // drawerTiles holds plain pointers beside the rows that own the tiles, so
                        // the tile must come out here. It has to be present, because erasing the
                        // end iterator is undefined.
                        drawerTiles.erase (std::find (drawerTiles.begin(), drawerTiles.end(), row->tile.get()));
                        removedRows.push_back (std::move (*row));
                        drawerRows.erase (row);
                    }
                }

                control->twin = nullptr;
            }

            *slotOfEntry = nullptr;
        }

        // -1 marks the satellite as unused, and the check at the top of this loop skips it on
        // another pass.
        satellite->parameterIndex = -1;
    }

    ring.muted = false;

    // The remaining rows are placed first, then forgetInteractionWith gets each removed knob while
    // it still exists, and only then does clear() destroy them.
    if (! removedRows.empty())
    {
        placeDrawerRows();

        for (const auto& row : removedRows)
            for (const auto& rowKnob : row.knobs)
                forgetInteractionWith (*rowKnob);

        removedRows.clear();
    }

    knob->removeSource (slot);
    knob->markDirty();
    knob->component->repaint();
    // Cleared last, as the knob was found through this entry; a null here is what marks the
    // selector as having no route.
    controlTable[(size_t) assignmentId].main = nullptr;
    drawerGlass->repaint();
}

//==============================================================================
void ZphsynthAAudioProcessorEditor::relabelDependents (int parameterId, float value)
{
    auto* control = controlTable[(size_t) parameterId].main;
    const juce::String name (facing.getParameterModel().parameterTable[(size_t) parameterId]->name);
    // Read before the control is set, because isUnchanged needs the value shown so far.
    const float current = control->getNormalisedValue();

    for (const auto& family : RelabelTable::families)
    {
        if (! matches (family, name))
            continue;

        // A value that counts as unchanged is dropped altogether: neither the labels nor the
        // control are touched.
        if (isUnchanged (family.unchanged, current, value))
            return;

        // The control is set before the relabelling step, because relabelEnvelopeTimes reads the
        // switch back through controlValue to choose its row.
        control->setNormalisedValue (value);
        (this->*family.relabel) (parameterId, value);
        return;
    }

    // Reached when the name fits no family; the control then just takes the value.
    control->setNormalisedValue (value);
}

// Gives the knob a new scale and passes it on to the drawer knobs of the routes onto it. A null
// knob is accepted, as callers hand over the result of knobOf unchecked.
void ZphsynthAAudioProcessorEditor::relabel (Knob* knob, const ImageSet::LabelSet& labels, bool discrete,
                                             const juce::String& caption)
{
    if (knob == nullptr)
        return;

    knob->setSteps (discrete, labels.data(), (int) labels.size(), caption, false);

    for (const auto& ring : knob->rings)
    {
        if (ring->assignmentId == -1)
            continue;

        // Low and High Map are points on the target's own scale and so need its labels; Amount and
        // Phase Offset are not touched.
        for (int g : { Knob::lowSatellite, Knob::highSatellite })
            if (auto* drawerKnob = dynamic_cast<Knob*> (controlTable[(size_t) mapIdOf (ring->assignmentId, g)].drawer))
                drawerKnob->setSteps (discrete, labels.data(), (int) labels.size(), caption, false);
    }
}

void ZphsynthAAudioProcessorEditor::relabelEnvelopeTimes (int syncId, float value)
{
    const bool off = value < envelopeSyncOff;
    const auto& labels = off ? images->plainLabels
                             : images->envBeatLabels[(size_t) envelopeSyncRow (controlValue (syncId))];

    // The time knobs lie at fixed distances below the switch: with Sync at id 40 they are 34, 36
    // and 38.
    constexpr std::pair<int, const char*> stages[] { { -6, "A" }, { -4, "D" }, { -2, "R" } };

    for (const auto& [offset, caption] : stages)
        relabel (knobOf (syncId + offset), labels, ! off, caption);
}

void ZphsynthAAudioProcessorEditor::relabelLfoRate (int syncId, float value)
{
    // Each LFO's range toggle is looked up by its offset from the switch, whereas Portamento has
    // its toggle in a member. If the entry is no Toggle the cast gives null, which
    // showSyncRangeToggle accepts.
    relabelSyncSwitch (syncId, value, RelabelTable::lfoRate,
                       dynamic_cast<Toggle*> (controlTable[(size_t) (syncId + RelabelTable::lfoRate.rangeOffset)].main));
}

void ZphsynthAAudioProcessorEditor::relabelPortamentoTime (int syncId, float value)
{
    relabelSyncSwitch (syncId, value, RelabelTable::portamentoTime, portamentoSyncRangeToggle);
}

void ZphsynthAAudioProcessorEditor::relabelSyncSwitch (int syncId, float value, const SyncedTimeKnob& knob,
                                                       Toggle* rangeToggle)
{
    // Synced, the knob moves in steps labelled from the row that the Range control selects at this
    // moment; free, it is continuous with its own unit. The range toggle is shown only while
    // synced.
    const bool synced = value >= 0.5f;

    if (synced)
        relabel (knobOf (syncId + knob.knobOffset),
                 images->beatLabels[(size_t) syncRangeRow (controlValue (syncId + knob.rangeOffset))],
                 true, knob.syncedCaption);
    else
        relabel (knobOf (syncId + knob.knobOffset), (*images).*(knob.freeLabels), false, knob.freeCaption);

    showSyncRangeToggle (rangeToggle, synced);
}

void ZphsynthAAudioProcessorEditor::relabelLfoWave (int directionId, float value)
{
    // The wave knob's id is two below that of its Direction switch.
    relabel (knobOf (directionId - 2), value > 0.5f ? images->lfoWaveReverseLabels : images->lfoWaveLabels, true, " ");
}

// Walks the whole table, because the routes of one envelope can sit on any target. Only wired
// selectors with this envelope as their source are kept.
void ZphsynthAAudioProcessorEditor::relabelClampedRows (int clampId, float value)
{
    const auto& model = facing.getParameterModel();
    const int envelope = model.parameterTable[(size_t) clampId]->sourceInstance;

    for (int id = 0; id < (int) controlTable.size(); ++id)
    {
        const auto& selector = *model.parameterTable[(size_t) id];

        if (selector.kind != ParamKind::assignment || selector.modderKind != ModderKind::adsr
             || selector.sourceInstance != envelope || controlTable[(size_t) id].main == nullptr)
            continue;

        for (int g : { Knob::lowSatellite, Knob::highSatellite })
        {
            auto* drawerKnob = dynamic_cast<Knob*> (controlTable[(size_t) mapIdOf (id, g)].drawer);

            if (drawerKnob == nullptr)
                continue;

            // With the clamp on, the map knobs get a plain continuous scale. With it off, they
            // take back the steps and labels of the knob their route targets, reached through the
            // satellite twin and its parent.
            if (value > 0.5f)
            {
                const auto& plain = images->plainLabels;
                drawerKnob->setSteps (false, plain.data(), (int) plain.size(), " ", false);
            }
            else if (drawerKnob->twin != nullptr && drawerKnob->twin->parent != nullptr)
            {
                const auto& mirrored = *drawerKnob->twin->parent;
                drawerKnob->setSteps (mirrored.discrete, mirrored.stepLabels.data(), mirrored.steps, " ", false);
            }
        }
    }
}

void ZphsynthAAudioProcessorEditor::relabelLfoRateRange (int rangeId, float value)
{
    relabelSyncRange (rangeId, value, RelabelTable::lfoRate);
}

void ZphsynthAAudioProcessorEditor::relabelPortamentoTimeRange (int rangeId, float value)
{
    relabelSyncRange (rangeId, value, RelabelTable::portamentoTime);
}

// The range matters only while Sync is on. While it is off the knob keeps its free labels, and
// relabelSyncSwitch reads the range when Sync is next turned on. The switch's id comes from
// subtracting the offset: range 26 of an LFO leads to switch 20.
void ZphsynthAAudioProcessorEditor::relabelSyncRange (int rangeId, float value, const SyncedTimeKnob& knob)
{
    const int syncId = rangeId - knob.rangeOffset;

    if (controlValue (syncId) > 0.5f)
        relabel (knobOf (syncId + knob.knobOffset), images->beatLabels[(size_t) syncRangeRow (value)], true,
                 knob.syncedCaption);
}

void ZphsynthAAudioProcessorEditor::relabelSymmetry (int wavetypeId, float value)
{
    // A wavetype of 0.5 gives the pulse labels, 0.1 the saw labels and 0.9 the trapezoid labels.
    // The symmetry knob's id is two above the wavetype's.
    const auto& labels = value > 0.75f ? images->symmetryTrapezoidLabels
                       : value > 0.25f ? images->symmetryPulseLabels
                                       : images->symmetrySawLabels;
    relabel (knobOf (wavetypeId + 2), labels, false, " ");
}

//==============================================================================
Knob* ZphsynthAAudioProcessorEditor::knobOf (int parameterId) const
{
    // Returns null alike for an id outside the table, an empty entry and a control that is not a
    // Knob, so callers test just once.
    if (parameterId < 0 || parameterId >= (int) controlTable.size())
        return nullptr;

    return dynamic_cast<Knob*> (controlTable[(size_t) parameterId].main);
}

// A missing control reads as 0, which the callers take as Sync off or as the first range.
float ZphsynthAAudioProcessorEditor::controlValue (int parameterId) const
{
    if (parameterId < 0 || parameterId >= (int) controlTable.size())
        return 0.0f;

    auto* control = controlTable[(size_t) parameterId].main;
    return control != nullptr ? control->getNormalisedValue() : 0.0f;
}

void ZphsynthAAudioProcessorEditor::showSyncRangeToggle (Toggle* toggle, bool shown)
{
    if (toggle == nullptr)
        return;

    // The toggle's appearance depends on shown, so it is marked dirty as well; a repaint alone
    // would not tell it that its image is out of date.
    toggle->shown = shown;
    toggle->dirty = true;
    toggle->component->repaint();
}
