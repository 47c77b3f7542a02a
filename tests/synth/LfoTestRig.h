/*
 * Builds the set-up for LFO tests: parameter values, timing and oscillator waves, joined to one
 * engine LFO and one voice LFO. Both LFOs read the same timing, waves and values, so a test
 * changes a member of the rig and they pick it up.
 */
#pragma once

#include "params/ModValue.h"
#include "synth/modulation/VoiceLfo.h"

#include <array>

namespace modulationtest
{
    using Type = ModValue::MappingType;

    inline int type (Type t) { return static_cast<int> (t); }

    /** Stands in for the engine the mappings ask: the sync settings come from the rig's
        own values. */
    struct FakeModulationEngine : ModValueOwner
    {
        const float* getCutoffTable() const override            { return cutoff.data(); }
        int getLfoSyncChoice (int) const override                { return lfoSync->choice; }
        int getLfoSyncRangeChoice (int) const override           { return lfoSyncRange->choice; }
        int getPortamentoSyncChoice() const override             { return 0; }
        int getPortamentoSyncRangeChoice() const override        { return 0; }
        float getEnvelopeSyncValue (int) const override          { return envelopeSync->value; }
        int getEnvelopeSyncChoice (int) const override           { return envelopeSync->choice; }

        std::array<float, cutoffTableSize> cutoff {};
        // The getters follow these pointers without a check. LfoRig sets the two LFO pointers; a
        // test that needs the envelope getters has to set envelopeSync first.
        const ModValue* lfoSync = nullptr;
        const ModValue* lfoSyncRange = nullptr;
        const ModValue* envelopeSync = nullptr;
    };

    /** One LFO's engine values with an engine LFO and a voice LFO reading them
        unmodulated. */
    struct LfoRig
    {
        explicit LfoRig (float sampleRate = 48000.0f)
        {
            // Connected before the first rate.setValue, because the rate mapping asks the engine
            // for the sync settings. The pointers lead to members of this same rig, so a copied
            // rig would still ask the original.
            engine.lfoSync = &sync;
            engine.lfoSyncRange = &syncRange;
            rate.sourceInstance = 0;
            rate.setValue (0.5f);   // 1 Hz
            setSampleRate (sampleRate);
        }

        void setSampleRate (float sampleRate)
        {
            timing.sampleRate = sampleRate;
            timing.sampleTime = 1.0f / sampleRate;
        }

        void setWave (LfoWave wave)
        {
            // Nine choices spread evenly over 0..1, so wave number 4 is set as 0.5.
            wavetype.setValue (static_cast<float> (wave) / 8.0f);
        }

        LfoValues makeValues()
        {
            return { { &wavetype, &wavetype, false }, { &rate, &rate, false }, { &swing, &swing, false },
                     &sync, &direction, &freerun };
        }

        // Members are built in this order: the values need the engine, the LFOs need timing, waves
        // and values, and the voice LFO needs the engine LFO.
        FakeModulationEngine engine;
        ModValue wavetype  { 0.0f, type (Type::Choice9), engine, nullptr };
        ModValue rate      { 0.5f, type (Type::LfoRate), engine, nullptr };
        ModValue swing     { 0.0f, type (Type::Swing), engine, nullptr };
        ModValue sync      { 0.0f, type (Type::Switch), engine, nullptr };
        ModValue direction { 0.0f, type (Type::Switch), engine, nullptr };
        ModValue freerun   { 0.0f, type (Type::Switch), engine, nullptr };
        ModValue syncRange { 0.0f, type (Type::Choice4), engine, nullptr };
        ModulationTiming timing;
        LfoOscillatorWaves waves {};
        EngineLfoState engineLfo { timing, waves, makeValues() };
        VoiceLfo voiceLfo { timing, waves, engineLfo, makeValues() };
    };
}
