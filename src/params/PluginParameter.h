#pragma once

#include "params/ParameterCatalogue.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class Modder;
class ParameterModel;

/** The target index of an Assignment value that selects no target. */
constexpr int noTargetIndex = -10001;

/** The host-side object of one parameter: identity, labels, default and current value,
    the modulation bookkeeping the processor keeps on it, and the text of its value.

    A parameter constructed with a parent is a linked copy: it joins the parent's
    children and takes the parent's name, units, default and id, but keeps its own value.
*/
class PluginParameter
{
public:
    PluginParameter (double defaultValue, int displayType, ParameterModel& owner, PluginParameter* parent);
    ~PluginParameter();

    PluginParameter (const PluginParameter&) = delete;
    PluginParameter& operator= (const PluginParameter&) = delete;

    double getValue() const noexcept            { return value; }
    void setValue (double newValue) noexcept    { value = newValue; }

    /** The text of the current value. */
    std::string getText() const;

    /** The text this parameter shows for the value v. */
    std::string getText (double v) const;

    /** On an Assignment selector: the id of the selected target, or noTargetIndex. */
    int getTargetIndex() const noexcept;

    int kind = ParamKind::none;
    int section = ParamSection::none;
    int modderKind = ModderKind::none;
    int routeIndex = -1;
    int routeAssignmentId = -1;
    int sourceInstance = -1;
    int sourceSlot = -1;

    /** The slot objects of a modulation target's linked copy, one per ModSource slot;
        null elsewhere. They belong to the ModMirror's slot pools. */
    std::array<Modder*, numModSources> modders {};

    std::vector<PluginParameter*> children;     // linked copies, not owned
    PluginParameter* const parent;
    std::vector<std::string> choices;

    bool anySlotActive = false;     // on a copy: one of its slots is active
    bool anyCopyActive = false;     // on a registered parameter: some copy has an active slot

    int id = -1;
    double defaultValue = 0.0;
    ParameterModel* const owner;
    std::array<bool, numModSources> slotActive {};

    bool notApplicable = false;
    bool restartsNotes = false;
    int noteRestart = NoteRestart::never;
    bool resetsGlide = false;
    bool hasDependents = false;
    int waveDisplay = 0;

    double value = 0.0;
    std::string name, units, groupLabel, itemLabel;
    const int displayType;
    bool synced = false;

private:
    /** The registered parameter offset ids away from this one; null outside the table. */
    const PluginParameter* neighbour (int offset) const noexcept;

    std::string choiceText (double position) const;
    std::string lfoRateText (double v) const;
    std::string portamentoTimeText (double v) const;
    std::string envelopeTimeText (double v) const;
    std::string cutoffText (double v) const;
};

/** A new linked copy of parent, with the parent's default and display type. */
std::unique_ptr<PluginParameter> createLinkedCopy (PluginParameter& parent, ParameterModel& owner);

/** The target id that an Assignment value x selects: 781 x rounded to the nearest
    integer (ties to even), minus 1; noTargetIndex for 0 and for values that select
    no parameter (outside 0..1, NaN). */
int targetIndexFromValue (double x) noexcept;

/** The Assignment value that selects the target id: (id + 1) / 781, at most 1;
    0 for no target (any index below -1 as well). */
double targetIndexToValue (double index) noexcept;
