#pragma once

#include "params/LookupTables.h"
#include "params/ParameterCatalogue.h"
#include "synth/engine/NoteVoice.h"
#include "synth/engine/SynthEngine.h"
#include "synth/engine/ThumbMaster.h"
#include "synth/engine/VoiceEngine.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace notes_test
{
    /** One note call a voice received. */
    struct VoiceCall
    {
        enum Kind { start, prepare, release };

        Kind kind;
        int voice;
        NoteEvent event;
        bool noKeyWaiting;
    };

    /** Every note call of the current rig's voices, in the order they came. */
    inline std::vector<VoiceCall> voiceCalls;

    /** A voice that records its note calls and ends only when a test says so. It takes
        its glide start frequency as a voice does at note start. With handsBackUnisonIds
        off it never acts as a leader, so the engine's fade never gives its id back:
        a way to run out of unison ids. */
    class RecordingVoice : public NoteVoice
    {
    public:
        RecordingVoice (VoiceEngine& engineToUse, int voiceIndex)
            : NoteVoice (voiceIndex), engine (engineToUse)
        {
            all()[(size_t) voiceIndex] = this;
        }

        static std::unique_ptr<EngineVoice> create (VoiceEngine& engine, int voiceIndex)
        {
            return std::make_unique<RecordingVoice> (engine, voiceIndex);
        }

        static std::array<RecordingVoice*, numVoices>& all()
        {
            static std::array<RecordingVoice*, numVoices> voices {};
            return voices;
        }

        void startNote (const NoteEvent& event) override
        {
            active = true;
            keyDown = true;
            fading = false;
            stopReached = false;
            stopMarker = -1;
            unisonRole = handsBackUnisonIds ? event.unisonRole : UnisonRole::single;
            unisonId = event.unisonId;
            group = event.group;
            slot = event.slot;
            threadGroup = event.threadGroup;
            threadBit = event.threadBit;
            takeGlideStart (event);
            voiceCalls.push_back ({ VoiceCall::start, index, event, true });
        }

        void prepareNote (const NoteEvent& event) override
        {
            takeGlideStart (event);
            voiceCalls.push_back ({ VoiceCall::prepare, index, event, true });
        }

        void noteOff (bool noKeyWaiting) override
        {
            keyDown = false;
            voiceCalls.push_back ({ VoiceCall::release, index, {}, noKeyWaiting });
        }

        void tick (int, int) override {}
        void render (float*, int) override {}
        void resetNoise() override  { ++noiseResets; }

        /** The voice's sound has run out: it reports its end as a voice does. */
        void end()
        {
            active = false;
            fading = false;
            engine.getOwner().onVoiceEnded (group, slot, unisonRole == UnisonRole::leader ? unisonId : -1,
                                            threadGroup, threadBit);
        }

        void takeGlideStart (const NoteEvent& event)
        {
            if (event.glideStartFrequency > 0.0f)
                glideFrequency = event.glideStartFrequency;
            else if (event.glideStartNote >= 0)
                glideFrequency = noteFrequencyTable[(size_t) event.glideStartNote];
            else
                glideFrequency = 0.0f;
        }

        VoiceEngine& engine;
        int noiseResets = 0;
        bool handsBackUnisonIds = true;
    };

    /** A step of a note script. */
    struct Step
    {
        enum Kind
        {
            on,         // note-on of value, velocity 1, channel 1
            off,        // note-off of value
            end,        // voice value ends
            pitch,      // the last started or retargeted voice now sounds at hz
            forget,     // "Portamento OnOff" on again with the glide memory forgotten, no restart
            mode        // note mode value, without a restart
        };

        Kind kind;
        int value = 0;
        float hz = 0.0f;
    };

    inline constexpr const char* trackedParameterNames[] =
    {
        "Filter Smoothness", "Velocity Curve", "Keytrack Curve", "Unison Asymmetry", "Max Polyphony",
        "Unison Voices", "Note Mode", "Portamento Origin", "Portamento OnOff"
    };

    inline int parameterId (const std::string& name)
    {
        const auto id = findParameterId (name);

        if (id < 0)
            ADD_FAILURE() << "no parameter " << name;

        return id;
    }

    /** Stored value of a voice count setting: 1, 2, 4, 8 at 0, 1/3, 2/3, 1. */
    inline float voiceCountValue (int count)
    {
        switch (count)
        {
            case 1:  return 0.0f;
            case 2:  return 1.0f / 3.0f;
            case 4:  return 2.0f / 3.0f;
            default: return 1.0f;
        }
    }

    /** A SynthEngine over recording voices, with the processor's parameter ids. */
    struct NotesRig
    {
        explicit NotesRig (int processorCount = 1)
            : synth (processorCount, &RecordingVoice::create)
        {
            synth.setParameterIds (ids);
            voiceCalls.clear();
        }

        void set (SynthEngine::TrackedParameter p, float value, bool restart = false, bool forgetGlide = false)
        {
            synth.setParameter (ids[(size_t) p], value, restart, forgetGlide);
        }

        /** Note mode, "Max Polyphony", "Unison Voices", "Portamento OnOff" and "Portamento
            Origin" (true: from the current pitch), each without a restart. */
        void configure (int noteMode, int maxPolyphony, int unisonVoices, bool portamento = false, bool currentPitch = false)
        {
            set (SynthEngine::noteMode, 0.5f * static_cast<float> (noteMode));
            set (SynthEngine::maxPolyphony, voiceCountValue (maxPolyphony));
            set (SynthEngine::unisonVoices, voiceCountValue (unisonVoices));
            set (SynthEngine::portamentoOnOff, portamento ? 1.0f : 0.0f);
            set (SynthEngine::portamentoOrigin, currentPitch ? 1.0f : 0.0f);
        }

        void play (const std::vector<Step>& steps)
        {
            for (const auto& step : steps)
            {
                switch (step.kind)
                {
                    case Step::on:      synth.noteOn (1, step.value, 1.0f); break;
                    case Step::off:     synth.noteOff (step.value); break;
                    case Step::end:     voice (step.value).end(); break;
                    case Step::pitch:   voice (voiceCalls.back().voice).glideFrequency = step.hz; break;
                    case Step::forget:  set (SynthEngine::portamentoOnOff, 1.0f, false, true); break;
                    case Step::mode:    set (SynthEngine::noteMode, 0.5f * static_cast<float> (step.value)); break;
                }
            }
        }

        std::vector<VoiceCall> takeCalls()
        {
            auto calls = std::move (voiceCalls);
            voiceCalls.clear();
            return calls;
        }

        RecordingVoice& voice (int index)   { return *RecordingVoice::all()[(size_t) index]; }

        bool sounding (int voiceIndex) const
        {
            const auto& s = synth.getVoiceSlots();
            return VoiceSlots::has (s.sounding[(size_t) (voiceIndex / s.voicesPerGroup)], voiceIndex % s.voicesPerGroup);
        }

        int soundingCount() const
        {
            int n = 0;

            for (int v = 0; v < numVoices; ++v)
                n += sounding (v) ? 1 : 0;

            return n;
        }

        std::array<int, SynthEngine::numTrackedParameters> ids = engineTrackedIds();
        SynthEngine synth;
    };
}
