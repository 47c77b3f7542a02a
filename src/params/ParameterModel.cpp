/*
 * Builds the parameter catalogue in a fixed order, so that a parameter's id is also its index in
 * parameterTable, and answers questions about those ids. The table holds plain pointers; the
 * groups, source sets and masterSettings own the objects. Rule checks read the selectors' current
 * values and the activity of the slot objects on linked copies, and can add one candidate route
 * that is not assigned yet. Slot changes are first marked by id and later turned into the flags on
 * the parameters and their copies.
 */
#include "params/ParameterModel.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace
{
    constexpr int maxRoutesPerTarget = 6;
    constexpr double freerunOnFrom = 0.5;

    // The cutoff range of the filters: 7 Hz up to 20 kHz, or 20000/44100 of the rate below 44.1 kHz.

    bool isValidId (int parameterId) noexcept
    {
        return parameterId >= 0 && parameterId < numParameters;
    }

    // A slot without an object counts as inactive, so entries of modders can be passed in
    // unchecked.
    bool isActive (const Modder* slotObject) noexcept
    {
        return slotObject != nullptr && slotObject->active;
    }

    // Kind and section are not copied here; registerParameter sets them itself.
    void describe (PluginParameter& parameter, const ParameterDescription& description)
    {
        parameter.name = description.name;
        parameter.units = description.units;
        parameter.groupLabel = description.groupLabel;
        parameter.itemLabel = description.itemLabel;
        // The texts are given as a pointer and a count, so the end is the pointer plus the count;
        // a count of 0 leaves the list empty.
        parameter.choices.assign (description.choices.texts, description.choices.texts + description.choices.size);
        parameter.notApplicable = description.notApplicable;
        parameter.restartsNotes = description.restartsNotes;
        parameter.noteRestart = description.noteRestart;
        parameter.resetsGlide = description.resetsGlide;
        parameter.hasDependents = description.hasDependents;
        parameter.waveDisplay = description.waveDisplay;
        parameter.modderKind = description.modderKind;
        parameter.routeIndex = description.routeIndex;
        parameter.routeAssignmentId = description.routeAssignmentId;
        parameter.sourceInstance = description.sourceInstance;
        parameter.sourceSlot = description.sourceSlot;
    }
}

// The order of the steps decides the ids. Value texts find related settings by id distance, and
// siblingSelects counts back to a source's first route, so moving a step would make them read
// other parameters.
ParameterModel::ParameterModel()
{
    soundParams = std::make_unique<SoundParams> (*this);

    for (int i = 0; i < numLeadingMasterSettings; ++i)
        masterSettings[(size_t) i] = registerParameter (describeMasterSetting (i));

    unisonDetuneParams = std::make_unique<UnDetParams> (*this);
    randomParams = std::make_unique<RandParams> (*this);
    keyParams = std::make_unique<KeyParams> (*this);
    velocityParams = std::make_unique<VelParams> (*this);

    for (size_t i = 0; i < lfoParams.size(); ++i)
    {
        // The LFO slots are consecutive, so i = 1 asks for the slot right after lfo1. The envelope
        // and oscillator loops count from their first slots in the same way.
        const auto lfo = modSourceIdentity (ModSource::lfo1 + (int) i);
        lfoParams[i] = std::make_unique<LFOParams> (*this, lfo.prefix, lfo.slot, lfo.instance);
    }

    for (size_t i = 0; i < envelopeParams.size(); ++i)
    {
        const auto envelope = modSourceIdentity (ModSource::env1 + (int) i);
        envelopeParams[i] = std::make_unique<ADSRParams> (*this, envelope.prefix, envelope.slot, envelope.instance);
    }

    for (size_t i = 0; i < oscSourceParams.size(); ++i)
    {
        const auto oscillator = modSourceIdentity (ModSource::osc1 + (int) i);
        oscSourceParams[i] = std::make_unique<OscModParams> (*this, oscillator.prefix, oscillator.slot, oscillator.instance);
    }

    // The remaining master settings take the ids after the modulation sources; the index carries
    // on where the first loop stopped.
    for (int i = numLeadingMasterSettings; i < numMasterSettings; ++i)
        masterSettings[(size_t) i] = registerParameter (describeMasterSetting (i));

    assert (parameterCount == numParameters);
    // The mirror comes last because only now does the table hold an entry for each id.
    modMirror[0] = std::make_unique<ModMirror> (*this);
}

ParameterModel::~ParameterModel() = default;

std::unique_ptr<PluginParameter> ParameterModel::registerParameter (const ParameterDescription& description)
{
    // A null parent makes this a registered parameter and not a linked copy. The constructor may
    // replace the default given here for rate and time display types.
    auto parameter = std::make_unique<PluginParameter> (description.defaultValue, description.displayType, *this, nullptr);
    parameter->kind = description.kind;
    parameter->section = description.section;

    // The table has room for exactly the catalogue.
    assert (parameterCount < numParameters);

    // With assertions compiled out, a parameter beyond the table's size is still returned, but it
    // keeps id -1 and is not entered, so the table is not overrun.
    if (parameterCount < numParameters)
    {
        parameter->id = parameterCount;
        parameterTable[(size_t) parameterCount++] = parameter.get();
    }

    describe (*parameter, description);
    return parameter;
}

std::string ParameterModel::getParameterText (int parameterId) const
{
    return isValidId (parameterId) ? parameterTable[(size_t) parameterId]->getText() : std::string();
}

bool ParameterModel::isMetaParameter (int parameterId) const
{
    if (! isValidId (parameterId))
        return false;

    const auto& parameter = *parameterTable[(size_t) parameterId];

    // The name search is case-sensitive and matches anywhere, so a name such as "Portamento Sync
    // Range" counts too. Renaming a parameter can therefore change the answer.
    return parameter.kind == ParamKind::assignment
        || parameter.name.find ("Freerun") != std::string::npos
        || parameter.name.find ("Sync") != std::string::npos
        || parameter.notApplicable;
}

bool ParameterModel::isTargetAllowed (int assignmentId, int targetId) const
{
    // Clearing a route is accepted before the selector's id is even looked at.
    if (targetId < 0)
        return true;

    if (! isValidId (targetId) || ! isValidId (assignmentId)
         || parameterTable[(size_t) assignmentId]->kind != ParamKind::assignment)
        return false;

    const auto& target = *parameterTable[(size_t) targetId];

    if (target.kind != ParamKind::modulatable && target.kind != ParamKind::routeMap)
        return false;

    // A stored program being applied decides alone which of its routes share targets.
    if (! programSwitchActive && siblingSelects (assignmentId, targetId))
        return false;

    // A route's own map can be modulated only while that route has a target.
    if (target.kind == ParamKind::routeMap && ! routeHasTarget (target.routeAssignmentId))
        return false;

    // Index -1 matches no LFO, so the Freerun switches count as they are set now, and only the
    // route is hypothetical.
    if (! programSwitchActive && ! checkFreerunModulation (-1, false, assignmentId, targetId))
        return false;

    // The limit also holds during a program switch. Five active slots still admit a route; six
    // refuse it.
    return countActiveSlots (targetId) < maxRoutesPerTarget;
}

bool ParameterModel::checkFreerunModulation (int lfoIndex, bool assumedFreerun, int assignmentId, int targetId) const
{
    // Unless both ids are valid the candidate stays at -1, -1, which matches no parameter and no
    // slot.
    CandidateRoute candidate;

    if (isValidId (assignmentId) && isValidId (targetId))
        candidate = { targetId, parameterTable[(size_t) assignmentId]->sourceSlot };

    std::array<bool, ModSource::numLfos> isFree {};

    // Example: lfoIndex 1 with assumedFreerun true tests switching the second LFO to Freerun
    // before its parameter changes, while the other two are read from theirs.
    for (size_t i = 0; i < isFree.size(); ++i)
        isFree[i] = (int) i == lfoIndex ? assumedFreerun
                                        : lfoParams[i]->freerun->getValue() >= freerunOnFrom;

    std::array<bool, ModSource::numLfos> feeding {};
    std::bitset<numParameters> collectedMaps;

    // Captures by reference, so the second call sees the maps gathered after the reset. It passes
    // no set to collect into, so the check goes one level deep: maps of routes that modulate a map
    // are not followed.
    const auto collectedMapsAreFree = [&]
    {
        for (int parameterId = 0; parameterId < numParameters; ++parameterId)
            if (collectedMaps[(size_t) parameterId]
                 && ! onlyFreeLfosModulate (parameterId, isFree, candidate, nullptr, nullptr))
                return false;

        return true;
    };

    // What modulates a free-running Rate, and the maps of those routes.
    for (size_t i = 0; i < isFree.size(); ++i)
        if (isFree[i] && ! onlyFreeLfosModulate (lfoParams[i]->rate->id, isFree, candidate, &feeding, &collectedMaps))
            return false;

    if (! collectedMapsAreFree())
        return false;

    // The Swing and Wavetype of the LFOs that feed such a Rate, and the maps of their routes.
    collectedMaps.reset();

    for (size_t j = 0; j < feeding.size(); ++j)
    {
        if (! feeding[j])
            continue;

        // Feeding is not passed on here, so an LFO that modulates only a Swing or Wavetype does
        // not have its own Swing and Wavetype checked.
        for (const auto* parameter : { lfoParams[j]->swing.get(), lfoParams[j]->wavetype.get() })
            if (! onlyFreeLfosModulate (parameter->id, isFree, candidate, nullptr, &collectedMaps))
                return false;
    }

    return collectedMapsAreFree();
}

// Dereferences each table entry, so it needs the fully built catalogue.
void ParameterModel::updateModulationFlags()
{
    for (auto* parameter : parameterTable)
        updateModulationFlags (*parameter);

    slotsChanged.reset();
}

// Matches a full update only if markSlotsChanged was called for each parameter whose slots
// changed; an unmarked one keeps its old flags.
void ParameterModel::updateChangedModulationFlags()
{
    for (size_t id = 0; id < slotsChanged.size(); ++id)
        if (slotsChanged[id])
            updateModulationFlags (*parameterTable[id]);

    slotsChanged.reset();
}

// Activity is read from the linked copies. The registered parameter's own slotActive is only
// cleared, and it receives just the summary in anyCopyActive.
void ParameterModel::updateModulationFlags (PluginParameter& parameter)
{
    parameter.slotActive.fill (false);
    parameter.anyCopyActive = false;

    for (auto* copy : parameter.children)
    {
        // Cleared first because the loop below only ever turns it on.
        copy->anySlotActive = false;

        for (size_t slot = 0; slot < copy->modders.size(); ++slot)
        {
            copy->slotActive[slot] = isActive (copy->modders[slot]);
            copy->anySlotActive = copy->anySlotActive || copy->slotActive[slot];
        }

        parameter.anyCopyActive = parameter.anyCopyActive || copy->anySlotActive;
    }
}

// The three values belong together: a cutoff text raises 10 to base plus range times value, then
// multiplies by the sample rate.
void ParameterModel::setSampleRateSettings (const SampleRateSettings& settings)
{
    sampleRate = settings.sampleRate;
    cutoffLogBase = settings.cutoffLogBase;
    cutoffLogRange = settings.cutoffLogRange;
}

double ParameterModel::getEnvelopeSyncValue (int envelopeIndex) const noexcept
{
    // The pointer is still null while the constructor has not reached that envelope. The 0
    // returned then reads as unsynced in the envelope time text.
    if (envelopeIndex < 0 || envelopeIndex >= ModSource::numEnvelopes || envelopeParams[(size_t) envelopeIndex] == nullptr)
        return 0.0;

    return envelopeParams[(size_t) envelopeIndex]->sync->getValue();
}

float ParameterModel::sanitiseHostValue (float value) noexcept
{
    // NaN needs its own test because std::clamp would hand it back unchanged. Infinities are
    // limited like other values.
    return std::isnan (value) ? 0.0f : std::clamp (value, 0.0f, 1.0f);
}

// The candidate is tested before the slot objects, so a route counts as present before anything is
// linked for it. Otherwise the first linked copy alone decides. Both indices must be valid.
bool ParameterModel::isSlotUsed (int parameterId, int slot, const CandidateRoute& candidate) const
{
    if (parameterId == candidate.targetId && slot == candidate.slot)
        return true;

    const auto& children = parameterTable[(size_t) parameterId]->children;
    return ! children.empty() && isActive (children.front()->modders[(size_t) slot]);
}

int ParameterModel::countActiveSlots (int targetId) const
{
    const auto& target = *parameterTable[(size_t) targetId];
    const auto* copy = target.children.empty() ? nullptr : target.children.front();
    int count = 0;

    // A slot active on both the target and its first copy counts once, since the limit is on
    // sources per target.
    for (size_t slot = 0; slot < target.modders.size(); ++slot)
        if (isActive (target.modders[slot]) || (copy != nullptr && isActive (copy->modders[slot])))
            ++count;

    return count;
}

// Relies on the selectors of one source having consecutive ids. Example: id 100 with routeIndex 2
// puts the first route at 98. A sibling without a target reports a negative index and so never
// matches a real id.
bool ParameterModel::siblingSelects (int assignmentId, int targetId) const
{
    const auto firstOfSource = assignmentId - parameterTable[(size_t) assignmentId]->routeIndex;

    for (int route = 0; route < routesPerSource; ++route)
    {
        const auto siblingId = firstOfSource + route;

        if (siblingId != assignmentId && parameterTable[(size_t) siblingId]->getTargetIndex() == targetId)
            return true;
    }

    return false;
}

bool ParameterModel::routeHasTarget (int routeAssignmentId) const
{
    // The -1 of a parameter that belongs to no route fails the id test and gives false.
    return isValidId (routeAssignmentId) && parameterTable[(size_t) routeAssignmentId]->getTargetIndex() >= 0;
}

// Stops at the first slot used by something else, so feeding and collectedMaps may be only partly
// filled after a false result; the caller then gives up as well. A parameter without used slots
// passes.
bool ParameterModel::onlyFreeLfosModulate (int parameterId, const std::array<bool, ModSource::numLfos>& isFree,
                                           const CandidateRoute& candidate,
                                           std::array<bool, ModSource::numLfos>* feeding,
                                           std::bitset<numParameters>* collectedMaps) const
{
    for (int slot = 0; slot < numModSources; ++slot)
    {
        if (! isSlotUsed (parameterId, slot, candidate))
            continue;

        // Slot numbers cover all sources, so lfo1 is subtracted to get the index into isFree. The
        // slot test must come first to keep that index in range.
        if (! ModSource::isLfoSlot (slot) || ! isFree[(size_t) (slot - ModSource::lfo1)])
            return false;

        if (feeding != nullptr)
            (*feeding)[(size_t) (slot - ModSource::lfo1)] = true;

        // The candidate route has no maps linked yet.
        const bool isCandidate = parameterId == candidate.targetId && slot == candidate.slot;

        if (collectedMaps == nullptr || isCandidate)
            continue;

        // The cast holds because only LFO slots get this far. With the candidate skipped,
        // isSlotUsed has also shown that a first copy and an active object exist.
        const auto& route = static_cast<const LFOModder&> (*parameterTable[(size_t) parameterId]->children.front()->modders[(size_t) slot]);

        // Maps shared by several routes are checked once, as the set keeps one bit per id.
        for (const auto* map : { route.lowMap, route.highMap, route.amount, route.phaseOffset })
            if (map != nullptr && isValidId (map->id))
                collectedMaps->set ((size_t) map->id);
    }

    return true;
}
