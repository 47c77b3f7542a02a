/*
 * Turns a normalised parameter value into engine units, with modulation applied on the way. A read
 * takes the base value, passes it through the chain of routes, limits it and maps it, reusing the
 * last result when the input is unchanged. Mapping goes through a function chosen by type, except
 * for the synced types, which ask the owner for its sync settings. Switch, list and target
 * mappings also store their result in the value's choice field.
 */
#include "params/ModValue.h"

#include "params/LookupTables.h"
#include "params/SyncTables.h"

#include <algorithm>

namespace
{
    using MappingType = ModValue::MappingType;

    // Counts from the last enumerator, so a type added after Smoothness must be named here and
    // given an entry in mappingFunctions.
    constexpr int mappingTypeCount = static_cast<int> (MappingType::Smoothness) + 1;
    constexpr int targetCount = 781;
    constexpr float targetThreshold = 0.000001f;
    constexpr float cutoffSteps = static_cast<float> (cutoffTableSize - 1);
    constexpr float freeRunningRatio = -10.0f;
    constexpr float envelopeBeatThreshold = 0.01f;
    constexpr double envelopeStepOrigin = 0.11111100018024445;   // 0.111111f widened
    constexpr double envelopeStepsPerUnit = 9.0;

    bool isSyncedType (int type)
    {
        return type == static_cast<int> (MappingType::LfoRate)
            || type == static_cast<int> (MappingType::PortaTime)
            || type == static_cast<int> (MappingType::EnvTime);
    }

    float clampUnit (float x)
    {
        if (! (x >= 0.0f))   // negative or NaN
            return 0.0f;

        return std::min (x, 1.0f);
    }

    // A choice from ascending thresholds: the index of the first one x lies below.
    template <size_t count>
    int thresholdChoice (float x, const std::array<float, count>& thresholds)
    {
        // upper_bound finds the first threshold greater than x, so a value equal to a threshold
        // gets the higher choice: 0.25 in mapChoice3 gives 1.
        return (int) (std::upper_bound (thresholds.begin(), thresholds.end(), x) - thresholds.begin());
    }

    // Returns the choice as the result, and stores it.
    float storeChoice (ModValue& v, int chosen)
    {
        v.choice = chosen;
        return static_cast<float> (chosen);
    }

    int nearestPosition (float x)
    {
        return static_cast<int> (x * static_cast<float> (syncPositionCount - 1) + 0.5f);
    }

    float syncRatio (int row, int position)
    {
        return syncRatioTable[std::clamp (row, 0, syncRowCount - 1)][position];
    }

    float timeOrZero (float x)
    {
        return x == 0.0f ? 0.0f : timeCurve (x);
    }

    float mapPlain (ModValue&, float x)      { return x; }
    float mapBipolar (ModValue&, float x)    { return 2.0f * x - 1.0f; }
    float mapOctave (ModValue&, float x)     { return 4.0f * x - 2.0f; }
    float mapCents (ModValue&, float x)      { return x * 0.083333336f - 0.041666668f; }   // +-half a semitone, in octaves
    float mapGain (ModValue&, float x)       { return x * x; }
    float mapSwing (ModValue&, float x)      { return 2.0f * x + 1.0f; }
    float mapFilterQ (ModValue&, float x)    { return 1.22f * (1.0f - x) * (1.0f - x); }
    float mapDouble (ModValue&, float x)     { return 2.0f * x; }
    float mapPan (ModValue&, float x)        { return 0.25f * x; }
    float mapSmoothness (ModValue&, float x) { return 0.1f - 0.095f * x; }

    float mapSwitch (ModValue& v, float x)
    {
        return storeChoice (v, x > 0.5f ? 1 : 0);
    }

    float mapChoice3 (ModValue& v, float x)
    {
        return storeChoice (v, thresholdChoice (x, std::array<float, 2> { 0.25f, 0.75f }));
    }

    float mapChoice4 (ModValue& v, float x)
    {
        return storeChoice (v, thresholdChoice (x, std::array<float, 3> { 0.167f, 0.5f, 0.833f }));
    }

    float mapChoice5 (ModValue& v, float x)
    {
        return storeChoice (v, thresholdChoice (x, std::array<float, 4> { 0.125f, 0.375f, 0.625f, 0.875f }));
    }

    float mapChoice9 (ModValue& v, float x)
    {
        return storeChoice (v, nearestPosition (x));
    }

    float mapVoiceCount (ModValue& v, float x)
    {
        constexpr std::array<int, 4> voiceCounts { 1, 2, 4, 8 };
        // Stores the number of voices, not the index: 0.5 reaches index 2 and gives 4.
        return storeChoice (v, voiceCounts[(size_t) thresholdChoice (x, std::array<float, 3> { 0.167f, 0.5f, 0.833f })]);
    }

    // Any id outside the parameter range selects nothing, so a stray value can never
    // name a parameter that does not exist.
    float mapTarget (ModValue& v, float x)
    {
        if (x < targetThreshold)
            return storeChoice (v, ModValue::noTarget);

        // Targets sit at (id + 1) / 781, leaving 0 for none: 1/781 gives 1.5, cut to 1, so id 0,
        // and 1.0 gives id 780. An x of 0.0003 passes the threshold but ends at -1, which the
        // check below turns into noTarget.
        const auto target = static_cast<int> (static_cast<float> (targetCount) * x + 0.5f) - 1;
        return storeChoice (v, target >= 0 && target < targetCount ? target : ModValue::noTarget);
    }

    float mapLockRatio (ModValue&, float x)
    {
        constexpr std::array<float, 7> thresholds { 0.071f, 0.214f, 0.357f, 0.5f, 0.643f, 0.786f, 0.929f };
        constexpr std::array<float, 8> ratios { freeRunningRatio, 0.25f, 1.0f / 3.0f, 0.5f, 1.0f, 2.0f, 3.0f, 4.0f };
        return ratios[(size_t) thresholdChoice (x, thresholds)];
    }

    float mapCutoff (ModValue& v, float x)
    {
        const auto* table = v.owner.getCutoffTable();
        const auto t = x * cutoffSteps;
        const auto i = static_cast<int> (t);

        // At x = 1 the position is 512, the last entry, with nothing after it to interpolate
        // towards.
        if (i == cutoffTableSize - 1)
            return table[i];

        return interpolateEntry (table, i, t - static_cast<float> (i));
    }

    // Indexed by the MappingType number, so the order must match the enum. The synced types have
    // mapPlain as a filler, since map sends them to mapSynced.
    constexpr std::array<ModValue::MappingFunction, mappingTypeCount> mappingFunctions
    {
        mapPlain,       // Plain
        mapBipolar,     // Semitones
        mapOctave,      // Octave
        mapBipolar,     // Bipolar
        mapBipolar,     // SpmDc
        mapSwitch,      // Switch
        mapCents,       // Cents
        mapGain,        // Gain
        mapChoice3,     // Choice3
        mapTarget,      // Target
        mapChoice4,     // Choice4
        mapCutoff,      // Cutoff
        mapChoice9,     // Choice9
        mapPlain,       // LfoRate (synced)
        mapSwing,       // Swing
        mapFilterQ,     // FilterQ
        mapVoiceCount,  // VoiceCount
        mapPlain,       // Identity
        mapDouble,      // Double
        mapPan,         // Pan
        mapPlain,       // PortaTime (synced)
        mapDouble,      // DoubleAlt
        mapLockRatio,   // LockRatio
        mapPlain,       // EnvTime (synced)
        mapChoice5,     // Choice5
        mapSmoothness   // Smoothness
    };
}

ModValue::ModValue (float defaultValueToUse, int type, ModValueOwner& ownerToUse, ModValue* linkToUse)
    : link (linkToUse), owner (ownerToUse)
{
    setMappingType (type);
    synced = isSyncedType (type);

    if (synced)
    {
        // Set directly, because setValue would query the owner's sync settings while
        // sourceInstance is still -1; mapped stays 0 until a later setValue.
        defaultValue = type == static_cast<int> (MappingType::LfoRate) ? 0.5f : 0.0f;
        value = defaultValue;
    }
    else
    {
        defaultValue = defaultValueToUse;
        // This maps at once, so for a Cutoff value the owner must be able to supply its table
        // during construction.
        setValue (defaultValueToUse);
    }

    if (link != nullptr)
    {
        link->children.push_back (this);
        // Taken once, so the link needs these three fields set before copies are made; later
        // changes to them don't reach the copy. The base value, by contrast, is looked up in the
        // link at each read.
        sourceInstance = link->sourceInstance;
        defaultValue = link->defaultValue;
        id = link->id;
    }
}

ModValue::~ModValue() = default;

void ModValue::setMappingType (int type)
{
    mappingType = type;
    mappingFunction = type >= 0 && type < mappingTypeCount ? mappingFunctions[(size_t) type] : mapPlain;
}

void ModValue::setValue (float x)
{
    value = clampUnit (x);
    mapped = map (value);
}

float ModValue::read()
{
    return mapRouted (applyChain (baseValue()));
}

float ModValue::readRaw() const
{
    return applyChain (baseValue());
}

float ModValue::mapRouted (float routed)
{
    const auto x = clampUnit (routed);

    // The marker inputs 1.5 and -5 lie outside 0..1 and can't match a limited x. Only x is
    // compared, so after a change of sync settings or cutoff table, cacheIn must be set to
    // cacheInvalid for the same x to be mapped afresh.
    if (x == cacheIn)
        return cacheOut;

    cacheIn = x;
    cacheOut = map (x);
    return cacheOut;
}

float ModValue::applyChain (float x) const
{
    for (auto* route : chain)
    {
        if (route == nullptr)
            break;

        // A muted route is passed over without ending the chain, and each route applied works on
        // the result of the one before.
        if (! route->muted)
            x = route->apply (x);
    }

    return x;
}

float ModValue::map (float x)
{
    return synced ? mapSynced (x) : mappingFunction (*this, x);
}

float ModValue::mapSynced (float x) const
{
    x = clampUnit (x);

    switch (static_cast<MappingType> (mappingType))
    {
        case MappingType::LfoRate:
            if (owner.getLfoSyncChoice (sourceInstance) != 0)
                return syncRatio (owner.getLfoSyncRangeChoice (sourceInstance), nearestPosition (x));

            // An x of 0.5 gives exponent 0, so 1 Hz; 0 gives 0.01 Hz and 1 gives 100 Hz.
            return fastExp2 ((4.0f * x - 2.0f) * octavesPerDecade);   // 10^(4x - 2) Hz

        case MappingType::PortaTime:
            if (owner.getPortamentoSyncChoice() != 0)
                return syncRatio (owner.getPortamentoSyncRangeChoice(), nearestPosition (x));

            return timeOrZero (x);

        case MappingType::EnvTime:
        {
            const auto row = envelopeSyncRow (owner.getEnvelopeSyncValue (sourceInstance),
                                              owner.getEnvelopeSyncChoice (sourceInstance));
            if (row < 0)
                return timeOrZero (x);

            if (x < envelopeBeatThreshold)
                return 0.0f;

            // Adding 0.5 and truncating picks the nearest step: 0.5 gives about 3.5 + 0.5, so
            // position 4, and 1.0 gives 8. At 0.01 the sum is about -0.41, which the cast cuts to
            // 0, so the position isn't negative.
            const auto position = static_cast<int> ((static_cast<double> (x) - envelopeStepOrigin) * envelopeStepsPerUnit + 0.5);
            return syncRatioTable[row][position];
        }

        default:
            return x;
    }
}
