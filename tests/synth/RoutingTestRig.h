/*
 * Drives the engine's modulation routing without real sound: a voice holds linked copies of the
 * engine values, routes the modulation sources onto them and outputs the sum of chosen copies as
 * read through their chains. RoutingRig gives the voice factory to a ThumbMaster and turns source
 * slots and settings into the parameter ids that the engine's routing calls take. A test sets up
 * routes, adds copies to a voice's probes, marks voices with start and renders; tick then fills
 * probeOutput and render mixes it into the buffer. The note handlers are empty, so start sets a
 * voice's state by hand.
 */
#pragma once

#include "EngineTestRig.h"

#include "synth/engine/NoteVoice.h"
#include "synth/modulation/RoutedVoice.h"
#include "synth/modulation/TModderKinds.h"
#include "synth/modulation/VoiceLfo.h"
#include "synth/modulation/VoiceRouteSet.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace routing_test
{
    /** The selector value that picks a target id. */
    inline float targetValue (int targetId)     { return static_cast<float> (targetId + 1) / 781.0f; }

    /** A voice with what the routing needs and nothing else: a linked copy of every
        modulatable value and route map with its 13 routes, the 13 sources, and a probe
        that reads chosen copies through their chains on every tick. */
    class RoutingVoice : public NoteVoice, public RoutedVoice
    {
    public:
        // Builds the parts in the order they depend on each other: the value copies first, since
        // routed() looks them up, then the route maps and sources, then routeSources, and the
        // routes last, when every copy and source they connect exists.
        RoutingVoice (VoiceEngine& engineToUse, int voiceIndex)
            : NoteVoice (voiceIndex), engine (engineToUse),
              unDet (engineToUse, *engineToUse.unDetValues, detunePosition, unisonSpread, unisonRandom),
              rand (engineToUse, *engineToUse.randValues, randomValue),
              key (engineToUse, *engineToUse.keyValues, keyValue, curvedKey),
              vel (engineToUse, *engineToUse.velValues, velocity, curvedVelocity)
        {
            for (int id = 0; id < numParameters; ++id)
            {
                auto& v = *engine.values[(size_t) id];

                // Values of other kinds keep a null entry in copies, which the route loop below
                // has to skip.
                if (v.kind == ParamKind::modulatable)
                {
                    // The call names the engine value but no voice index, while copyOf expects
                    // this copy at children[index], so its place has to come from the order in
                    // which the voices are built.
                    ownCopies.push_back (std::make_unique<ModValue> (v.defaultValue, v.mappingType, engine, &v));
                    // The vector holds pointers, so when it grows the values stay where they are
                    // and the address kept here remains valid.
                    copies[(size_t) id] = ownCopies.back().get();
                }
            }

            for (size_t i = 0; i < lfoRoutes.size(); ++i)
                lfoRoutes[i] = std::make_unique<RouteCopies> (*engine.lfos[i]);

            for (size_t i = 0; i < envelopeRoutes.size(); ++i)
                envelopeRoutes[i] = std::make_unique<RouteCopies> (*engine.envelopes[i]);

            for (size_t i = 0; i < oscillators.size(); ++i)
                oscillators[i] = std::make_unique<OscModSource> (engine, *engine.oscSources[i], oscOutputs[i]);

            for (size_t i = 0; i < lfos.size(); ++i)
            {
                auto& set = *engine.lfos[i];
                // Wavetype, Rate and Swing go in with this voice's copy beside the engine value,
                // so they can differ between voices. The other three are passed as engine values
                // alone and are shared.
                const LfoValues values { routed (set[EngineLfo::wavetype]), routed (set[EngineLfo::rate]), routed (set[EngineLfo::swing]),
                                         &set[EngineLfo::sync], &set[EngineLfo::direction], &set[EngineLfo::freerun] };
                lfos[i] = std::make_unique<VoiceLfo> (engine.modulationTiming, engine.lfoOscillatorWaves, *engine.lfoStates[i], values);
            }

            for (size_t i = 0; i < envelopes.size(); ++i)
            {
                auto& set = *engine.envelopes[i];
                // The same split as for the LFOs: the seven stage settings carry the voice's copy,
                // while the four mode settings come straight from the engine.
                const EnvelopeInputs inputs { routed (set[EnvelopeValues::delay]), routed (set[EnvelopeValues::initial]),
                                              routed (set[EnvelopeValues::attack]), routed (set[EnvelopeValues::hold]),
                                              routed (set[EnvelopeValues::decay]), routed (set[EnvelopeValues::sustain]),
                                              routed (set[EnvelopeValues::release]), &set[EnvelopeValues::shape],
                                              &set[EnvelopeValues::sync], &set[EnvelopeValues::clampMode], &set[EnvelopeValues::repeat] };
                envelopes[i] = std::make_unique<Envelope> (engine.modulationTiming, inputs);
            }

            // The three arrays start as null pointers and the loops below fill them. None of these
            // pointers owns its source; the voice's members do. The table must be complete before
            // the first addVoiceRoutes call, which takes it.
            routeSources = { &unDet, &rand, &key, &vel, {}, {}, {} };

            for (size_t i = 0; i < lfos.size(); ++i)
                routeSources.lfos[i] = lfos[i].get();

            for (size_t i = 0; i < envelopes.size(); ++i)
                routeSources.envelopes[i] = envelopes[i].get();

            for (size_t i = 0; i < oscillators.size(); ++i)
                routeSources.oscillators[i] = oscillators[i].get();

            for (auto* copy : copies)
                if (copy != nullptr)
                    addVoiceRoutes (*copy, routeSources, routeStore);

            // The maps of a route are modulation targets themselves, so they get voice routes just
            // as the parameter copies do. This lets one source move, for example, the Low Map of
            // another source's route.
            const auto addMapRoutes = [this] (RouteCopies& routes)
            {
                routes.forEachMap ([this] (ModValue& map) { addVoiceRoutes (map, routeSources, routeStore); });
            };

            for (auto* routes : { &unDet.routes, &rand.routes, &key.routes, &vel.routes })
                addMapRoutes (*routes);

            for (auto& routes : lfoRoutes)
                addMapRoutes (*routes);

            for (auto& routes : envelopeRoutes)
                addMapRoutes (*routes);

            for (auto& source : oscillators)
                addMapRoutes (source->routes);
        }

        static std::unique_ptr<EngineVoice> create (VoiceEngine& engine, int voiceIndex)
        {
            return std::make_unique<RoutingVoice> (engine, voiceIndex);
        }

        /** The voice's copy of a parameter: children[index] of its engine value. */
        ModValue& copyOf (int id)
        {
            return *engine.values[(size_t) id]->children[(size_t) index];
        }

        // Looks at the voice's own copy; a route that runs engine-wide is found in the routeSlots
        // of the engine value instead.
        TModder* routeAt (int id, int slot)     { return copyOf (id).routeSlots[(size_t) slot]; }

        // The counter lets a test tell a repeated update with equal bits from no update at all.
        void setModulatedFlags (const ModulatedSet& bits) override     { flags = bits; ++flagUpdates; }

        void startNote (const NoteEvent&) override {}
        void prepareNote (const NoteEvent&) override {}
        void noteOff (bool) override {}
        void resetNoise() override {}

        // Leaves one value per frame in probeOutput, so frames must not exceed maxRunFrames. The
        // chains are read again for each frame, which carries movement within a run into the
        // output. Without probes it writes zeros over the previous run.
        void tick (int frames, int) override
        {
            for (int i = 0; i < frames; ++i)
            {
                auto sum = 0.0f;

                for (auto* probe : probes)
                    sum += probe->read() + probe->readRaw();

                probeOutput[(size_t) i] = sum;
            }
        }

        // Adds to the interleaved stereo buffer, so that voices mix: frame 3 goes to indexes 6 and
        // 7. It uses what tick left behind, so tick must have covered at least as many frames
        // first.
        void render (float* buffer, int frames) override
        {
            for (int i = 0; i < frames; ++i)
            {
                buffer[2 * i] += probeOutput[(size_t) i];
                buffer[2 * i + 1] += probeOutput[(size_t) i];
            }
        }

        VoiceEngine& engine;
        // Members are initialised in the order of declaration. These fields stand before the
        // sources, whose constructors receive them, so that they are already zero by then.
        float keyValue = 0.0f, curvedKey = 0.0f, velocity = 0.0f, curvedVelocity = 0.0f;
        float randomValue = 0.0f, detunePosition = 0.0f, unisonSpread = 0.0f, unisonRandom = 0.0f;
        std::array<float, ModSource::numOscillators> oscOutputs {};

        UnDetSource unDet;
        RandSource rand;
        KeySource key;
        VelSource vel;
        std::array<std::unique_ptr<RouteCopies>, ModSource::numLfos> lfoRoutes;
        std::array<std::unique_ptr<RouteCopies>, ModSource::numEnvelopes> envelopeRoutes;
        std::array<std::unique_ptr<OscModSource>, ModSource::numOscillators> oscillators;
        std::array<std::unique_ptr<VoiceLfo>, ModSource::numLfos> lfos;
        std::array<std::unique_ptr<Envelope>, ModSource::numEnvelopes> envelopes;

        ModulatedSet flags;
        int flagUpdates = 0;

        // Not owned: a test adds copies, usually found with copyOf, before it renders.
        std::vector<ModValue*> probes;
        std::array<float, maxRunFrames> probeOutput {};

    private:
        // Pairs an engine value with this voice's copy, looked up by id; the copy is null if the
        // value is not modulatable.
        RoutedValue routed (ModValue& engineValue)
        {
            return { &engineValue, copies[(size_t) engineValue.id], false };
        }

        std::vector<std::unique_ptr<ModValue>> ownCopies;
        std::array<ModValue*, numParameters> copies {};
        ObjectStore routeStore { size_t (1) << 18, 640 };   // last, so that the routes go first
    };

    /** An engine of routing voices, its ThumbMaster and helpers to route. */
    struct RoutingRig
    {
        explicit RoutingRig (int processorCount = 1)
            : thumb (book, processorCount, &RoutingVoice::create)
        {
        }

        VoiceEngine& engine()               { return thumb.getEngine(); }
        // The downcast holds because every voice of this engine comes from RoutingVoice::create.
        RoutingVoice& voice (int v)         { return static_cast<RoutingVoice&> (engine().getVoice (v)); }
        ModValue& value (int id)            { return *engine().values[(size_t) id]; }

        /** The Assignment id of route k of the source in a slot. */
        int assignment (int slot, int route = 0)
        {
            // The casts give all branches one type, so set refers to the engine's own object and
            // nothing is copied. The order of the tests matters: comparing with osc1 picks out the
            // envelopes only after the single sources and the LFOs are ruled out.
            const auto& set = slot == ModSource::key ? static_cast<SourceValueSet&> (*engine().keyValues)
                            : slot == ModSource::vel ? static_cast<SourceValueSet&> (*engine().velValues)
                            : slot == ModSource::rand ? static_cast<SourceValueSet&> (*engine().randValues)
                            : slot == ModSource::unDet ? static_cast<SourceValueSet&> (*engine().unDetValues)
                            : ModSource::isLfoSlot (slot) ? static_cast<SourceValueSet&> (*engine().lfos[(size_t) (slot - ModSource::lfo1)])
                            : slot < ModSource::osc1 ? static_cast<SourceValueSet&> (*engine().envelopes[(size_t) (slot - ModSource::env1)])
                            : static_cast<SourceValueSet&> (*engine().oscSources[(size_t) (slot - ModSource::osc1)]);
            return set.assignments[(size_t) route]->id;
        }

        /** Routes route k of a source to a target, as the processor does. */
        bool route (int slot, int routeIndex, int targetId)
        {
            return engine().setTargetAssignment (assignment (slot, routeIndex), targetValue (targetId));
        }

        bool unroute (int slot, int routeIndex)
        {
            // Zero is free to mean no target, because targetValue adds one to the id: id 0 already
            // gives 1 / 781.
            return engine().setTargetAssignment (assignment (slot, routeIndex), 0.0f);
        }

        int osc1 (OscValueGroup::Value v)                      { return engine().globalValues->osc1[v].id; }
        int lfo (int n, EngineLfo::Setting s)                  { return (*engine().lfos[(size_t) n])[s].id; }
        int envelope (int n, EnvelopeValues::Setting s)        { return (*engine().envelopes[(size_t) n])[s].id; }

        /** The id of a map of route k of a source: part is a RoutePart. */
        int map (int slot, int routeIndex, int part)           { return assignment (slot, routeIndex) + part * routesPerSource; }

        void setFreerun (int n, bool on)    { engine().setParameterValue (lfo (n, EngineLfo::freerun), on ? 1.0f : 0.0f, true, false); }

        /** Marks voice v sounding in its group, as the note handling would. */
        void start (int v)
        {
            auto& voiceToStart = voice (v);
            // Voices fill the groups in order. With four voices per group, voice 6 gets group 1
            // and slot 2, and bit 2 (value 4) is set in that group's mask.
            const auto perGroup = thumb.getVoicesPerGroup();
            voiceToStart.group = voiceToStart.threadGroup = v / perGroup;
            voiceToStart.slot = voiceToStart.threadBit = v % perGroup;
            voiceToStart.active = true;
            voiceToStart.keyDown = true;
            // The mask has to agree with the voice's group and slot. Setting the bit with an or
            // keeps the other voices of the group sounding.
            thumb.activeMasks[(size_t) voiceToStart.group] |= 1 << voiceToStart.slot;
        }

        /** The slots of a parameter's source list, up to its first -1. */
        std::vector<int> sourceList (int id)
        {
            std::vector<int> list;

            for (const auto s : engine().sourceLists[(size_t) id])
            {
                // Entries behind the end mark are not part of the list, so they must not be
                // reported.
                if (s < 0)
                    break;

                list.push_back (s);
            }

            return list;
        }

        /** A copy's chain up to its end. */
        static std::vector<TModder*> chainOf (const ModValue& v)
        {
            std::vector<TModder*> chain;

            for (auto* r : v.chain)
            {
                if (r == nullptr)
                    break;

                // The result is a snapshot of the chain's order; routing again later does not
                // update it.
                chain.push_back (r);
            }

            return chain;
        }

        // Declared before thumb, whose constructor takes it, so it is built first and destroyed
        // last.
        engine_test::FakeBookkeeper book;
        ThumbMaster thumb;
    };
}
