#pragma once

#include "params/ModValueOwner.h"
#include "params/TModder.h"

#include <array>
#include <vector>

/** The engine-side value of one parameter: a normalised base value, the routes that
    modulate it, and its mapping to engine units with a one-entry cache.

    A linked copy (a voice's own value) takes its base value from the engine-wide
    value it links to and applies its own chain of routes. */
class ModValue
{
public:
    enum class MappingType
    {
        Plain, Semitones, Octave, Bipolar, SpmDc, Switch, Cents, Gain, Choice3, Target,
        Choice4, Cutoff, Choice9, LfoRate, Swing, FilterQ, VoiceCount, Identity, Double, Pan,
        PortaTime, DoubleAlt, LockRatio, EnvTime, Choice5, Smoothness
    };

    using MappingFunction = float (*) (ModValue&, float);

    static constexpr int routeSlotCount = 13;

    /** The Target mapping's result when no parameter is selected. */
    static constexpr int noTarget = 100000;

    /** The cache input of a value that has not been read yet. */
    static constexpr float cacheEmpty = 1.5f;

    /** The cache input that never matches, forcing the next read to map again. */
    static constexpr float cacheInvalid = -5.0f;

    /** The synced types start at their own defaults (0.5 for LfoRate, 0 for PortaTime
        and EnvTime) whatever default is given. A copy registers with its link and takes
        the link's sourceInstance, defaultValue and id. */
    ModValue (float defaultValue, int mappingType, ModValueOwner& owner, ModValue* link);
    ~ModValue();

    ModValue (const ModValue&) = delete;
    ModValue& operator= (const ModValue&) = delete;

    /** Chooses the mapping function; unknown types and the synced ones map plainly. */
    void setMappingType (int type);

    /** Stores a new base value, limited to 0..1 (NaN gives 0), and its mapping.
        Leaves the cache alone. */
    void setValue (float x);

    /** The base value with the chain applied, limited to 0..1 and mapped. */
    float read();

    /** The base value with the chain applied: no limit, no cache, no mapping. */
    float readRaw() const;

    /** The base value before any route: the link's for a linked copy. */
    float baseValue() const noexcept    { return link != nullptr ? link->value : value; }

    /** What read gives for a chain's result: limited to 0..1, then mapped through the
        cache. For walks of the chain that call the routes themselves. */
    float mapRouted (float routed);

    /** The mapping of LfoRate, PortaTime and EnvTime, which depends on the owner's
        sync settings. */
    float mapSynced (float x) const;

    bool isFreerunSwitch = false;
    bool isSyncRange = false;
    bool isSyncSwitch = false;
    int kind = 0;
    int section = 4;
    int modderKind = 0;
    int routeIndex = -1;
    int routeAssignmentId = -1;
    int sourceInstance = -1;
    int sourceSlot = -1;

    /** One route per modulation source slot, null where the source has none. Not
        owned: a voice keeps its copies' routes in its store, the engine its own. */
    std::array<TModder*, routeSlotCount> routeSlots {};

    /** The routes to apply, in order, ended by the first null. */
    std::array<TModder*, routeSlotCount + 1> chain {};

    std::vector<ModValue*> children;   // linked copies, not owned
    ModValue* const link;
    int id = -1;
    float defaultValue = 0.0f;
    ModValueOwner& owner;
    int envelopeStage = 0;
    bool restartsNotes = false;
    float value = 0.0f;
    float mapped = 0.0f;
    int choice = 0;
    int mappingType = 0;
    bool isUnisonVoices = false;
    float cacheIn = cacheEmpty;
    float cacheOut = 0.0f;
    bool synced = false;

private:
    float applyChain (float x) const;
    float map (float x);

    MappingFunction mappingFunction = nullptr;
};
