/*
 * Builds the parameter sets of the modulation sources, either by registering new parameters with
 * the processor or by making linked copies of a master set. Tables of member pointers fix the
 * order, so plain loops can serve members with different names. A registering constructor enters
 * the settings first, where the source has them, and then calls registerRoutes, which also reports
 * the id of the first selector through a reference into the processor. A mirroring constructor
 * takes the same path with createLinkedCopy and copyRoutes.
 */
#include "params/ModSourceParams.h"

#include "params/ParameterModel.h"

#include <cassert>
#include <iterator>

namespace
{
    using Setting = std::unique_ptr<PluginParameter>;

    // The runs in id order (RoutePart order).
    constexpr ModSourceParams::RouteRun ModSourceParams::* routeRuns[] =
    {
        &ModSourceParams::assignments,
        &ModSourceParams::lowMaps,
        &ModSourceParams::highMaps,
        &ModSourceParams::amounts,
        &ModSourceParams::phaseOffsets,
    };

    // The settings in id order, as the catalogue lists them.
    constexpr Setting LFOParams::* lfoSettings[] =
    {
        &LFOParams::wavetype, &LFOParams::sync, &LFOParams::direction, &LFOParams::rate,
        &LFOParams::swing, &LFOParams::freerun, &LFOParams::phaseStart, &LFOParams::syncRange,
    };

    // The position here is the index handed to describeEnvelopeSetting, so moving an entry would
    // pair a member with another setting's description.
    constexpr Setting ADSRParams::* envelopeSettings[] =
    {
        &ADSRParams::delay, &ADSRParams::initial, &ADSRParams::attack, &ADSRParams::hold,
        &ADSRParams::decay, &ADSRParams::sustain, &ADSRParams::release, &ADSRParams::shape,
        &ADSRParams::sync, &ADSRParams::clampMode, &ADSRParams::repeat,
    };

    // A size mismatch stops the build: the registering loops count to these constants, so a
    // shorter table would be read past its end.
    static_assert (std::size (lfoSettings) == numLfoSettings);
    static_assert (std::size (envelopeSettings) == numEnvelopeSettings);

    /** The first-Assignment entry of the source instance in a ModSource slot. */
    template <size_t size>
    int& firstAssignmentEntry (std::array<int, size>& table, int slot, int firstSlotOfKind)
    {
        // Turns a slot number into an index within its kind: the slot equal to firstSlotOfKind
        // gives 0, the next one 1.
        const auto entry = slot - firstSlotOfKind;
        assert (entry >= 0 && entry < static_cast<int> (size));
        return table[(size_t) entry];
    }
}

ModSourceParams::~ModSourceParams() = default;

void ModSourceParams::registerRoutes (ParameterModel& processor, const ModSourceIdentity& source, int& firstAssignment)
{
    // Taken before the loop, so that each description is given the same base id and the first
    // selector's id is still at hand.
    const auto firstId = processor.parameterCount;

    // Kinds with fewer parts stop early, and the runs they don't reach stay null; copyRoutes
    // relies on that.
    for (int part = 0; part < numRouteParts (source.modderKind); ++part)
    {
        auto& run = this->*routeRuns[part];

        for (int route = 0; route < routesPerSource; ++route)
        {
            run[(size_t) route] = processor.registerParameter (describeRouteParameter (source, part, route, firstId));

            if (part == RoutePart::assignment && route == 0)
                firstAssignment = firstId;
        }
    }
}

void ModSourceParams::copyRoutes (ParameterModel& processor, const ModSourceParams& master)
{
    // Walks every run whatever the kind and skips null entries, so a run the master never
    // registered stays empty in the copy too.
    for (const auto runMember : routeRuns)
        for (int route = 0; route < routesPerSource; ++route)
            if (const auto& parent = (master.*runMember)[(size_t) route])
                (this->*runMember)[(size_t) route] = createLinkedCopy (*parent, processor);
}

UnDetParams::UnDetParams (ParameterModel& processor)
{
    registerRoutes (processor, modSourceIdentity (ModSource::unDet), processor.unDetFirstAssignment[0]);
}

UnDetParams::UnDetParams (ParameterModel& processor, const UnDetParams& master)
{
    copyRoutes (processor, master);
}

RandParams::RandParams (ParameterModel& processor)
{
    registerRoutes (processor, modSourceIdentity (ModSource::rand), processor.randFirstAssignment[0]);
}

RandParams::RandParams (ParameterModel& processor, const RandParams& master)
{
    copyRoutes (processor, master);
}

KeyParams::KeyParams (ParameterModel& processor)
{
    registerRoutes (processor, modSourceIdentity (ModSource::key), processor.keyFirstAssignment[0]);
}

KeyParams::KeyParams (ParameterModel& processor, const KeyParams& master)
{
    copyRoutes (processor, master);
}

VelParams::VelParams (ParameterModel& processor)
{
    registerRoutes (processor, modSourceIdentity (ModSource::vel), processor.velFirstAssignment[0]);
}

VelParams::VelParams (ParameterModel& processor, const VelParams& master)
{
    copyRoutes (processor, master);
}

OscModParams::OscModParams (ParameterModel& processor, const std::string& prefix, int slot, int oscIndex)
{
    registerRoutes (processor, { prefix, ModderKind::osc, slot, oscIndex },
                    firstAssignmentEntry (processor.oscFirstAssignment, slot, ModSource::osc1));
}

OscModParams::OscModParams (ParameterModel& processor, const OscModParams& master)
{
    copyRoutes (processor, master);
}

LFOParams::LFOParams (ParameterModel& processor, const std::string& prefix, int slot, int lfoIndex)
{
    const ModSourceIdentity lfo { prefix, ModderKind::lfo, slot, lfoIndex };

    // Settings come before the routes because registerRoutes reads parameterCount on entry;
    // swapping the two would change the ids.
    for (int i = 0; i < numLfoSettings; ++i)
        this->*lfoSettings[i] = processor.registerParameter (describeLfoSetting (lfo, i));

    registerRoutes (processor, lfo, firstAssignmentEntry (processor.lfoFirstAssignment, slot, ModSource::lfo1));
}

LFOParams::LFOParams (ParameterModel& processor, const LFOParams& master)
{
    // Unlike the routes, the settings have no null check, so the master must hold all of them.
    for (const auto setting : lfoSettings)
        this->*setting = createLinkedCopy (*(master.*setting), processor);

    copyRoutes (processor, master);
}

ADSRParams::ADSRParams (ParameterModel& processor, const std::string& prefix, int slot, int envelopeIndex)
{
    const ModSourceIdentity envelope { prefix, ModderKind::adsr, slot, envelopeIndex };

    for (int i = 0; i < numEnvelopeSettings; ++i)
        this->*envelopeSettings[i] = processor.registerParameter (describeEnvelopeSetting (envelope, i));

    registerRoutes (processor, envelope, firstAssignmentEntry (processor.envFirstAssignment, slot, ModSource::env1));
}

ADSRParams::ADSRParams (ParameterModel& processor, const ADSRParams& master)
{
    for (const auto setting : envelopeSettings)
        this->*setting = createLinkedCopy (*(master.*setting), processor);

    copyRoutes (processor, master);
}
