#pragma once

#include "params/ModValue.h"
#include "params/ParameterCatalogue.h"

#include <array>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

class VoiceEngine;
struct VoiceRouteSources;

/** Memory for many small objects that are built together and destroyed together: carved
    from a few large blocks instead of one heap allocation each, so that building the
    engine (which hosts do just to scan the plug-in) stays fast. Objects are destroyed in
    reverse order of creation when the store goes. */
class ObjectStore
{
public:
    explicit ObjectStore (size_t blockBytes, size_t expectedObjects);
    ~ObjectStore();

    ObjectStore (const ObjectStore&) = delete;
    ObjectStore& operator= (const ObjectStore&) = delete;

    template <typename T, typename... Args>
    T& create (Args&&... args)
    {
        auto* object = new (allocate (sizeof (T), alignof (T))) T (std::forward<Args> (args)...);
        destructors.push_back ({ object, [] (void* o) { static_cast<T*> (o)->~T(); } });
        return *object;
    }

    size_t size() const noexcept    { return destructors.size(); }

private:
    void* allocate (size_t bytes, size_t alignment);

    struct Destructor
    {
        void* object;
        void (*destroy) (void*);
    };

    const size_t blockBytes;
    std::vector<std::unique_ptr<std::byte[]>> blocks;
    size_t used = 0;
    std::vector<Destructor> destructors;
};

/**
    A voice's linked copies of the engine values its oscillators, its shared settings,
    its LFOs and its envelopes read, by parameter id, with the route objects they carry.
    (The copies of the sources' route values belong to the voice's sources.)

    Which parameters have a copy here: the oscillators' twelve values each, the SPM,
    filter and portamento values except "SPM Osc2 Lock", and the sources' modulatable
    values (LFO Wavetype, Rate and Swing; envelope Delay to Release). The master settings
    and the sources' plain settings have none; the voice reads their engine values.

    Copies register with their engine value (ModValue::children) as they are built; the
    engine builds voice 0 first, so children[i] is voice i's copy.
*/
class VoiceValues
{
public:
    /** Builds every copy, linked to the engine's values; no routes yet. */
    explicit VoiceValues (VoiceEngine& engine);

    VoiceValues (const VoiceValues&) = delete;
    VoiceValues& operator= (const VoiceValues&) = delete;

    /** Puts one route per slot on every copy of a modulatable value, bound to the
        voice's sources. Called once, after the sources exist. */
    void addRoutes (const VoiceRouteSources& sources);

    /** The voice's copy of a parameter, or null when it has none. */
    ModValue* copyOf (int parameterId) const noexcept
    {
        return parameterId >= 0 && parameterId < numParameters ? copies[(size_t) parameterId] : nullptr;
    }

    /** Whether a parameter has a per-voice copy, and whether that copy carries routes. */
    static bool hasCopy (const ModValue& engineValue) noexcept;
    static bool carriesRoutes (const ModValue& engineValue) noexcept;

private:
    ObjectStore store;
    std::array<ModValue*, numParameters> copies {};
};
