#pragma once

#include "synth/engine/ThumbMaster.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace engine_test
{
    /** Stands in for the SynthEngine's bookkeeping. Records every call and the thread it
        came from: all of them must arrive on the audio thread. */
    struct FakeBookkeeper : NoteBookkeeper
    {
        void releaseVoice (int group, int slot) override
        {
            noteThread();
            released.emplace_back (group, slot);
        }

        void freeUnisonId (int unisonId) override
        {
            noteThread();
            freedIds.push_back (unisonId);
        }

        int addFinishedMember (int unisonId) override
        {
            noteThread();
            return ++finished[(size_t) unisonId];
        }

        void resetFinishedMembers (int unisonId) override
        {
            noteThread();
            finished[(size_t) unisonId] = 0;
        }

        int getUnisonVoiceCount() const override    { return unisonVoices; }

        void noteThread()
        {
            if (std::this_thread::get_id() != audioThread)
                ++callsOffAudioThread;
        }

        std::thread::id audioThread = std::this_thread::get_id();
        int callsOffAudioThread = 0;
        std::vector<std::pair<int, int>> released;
        std::vector<int> freedIds;
        std::array<int, numUnisonGroups> finished {};
        int unisonVoices = 1;
    };

    /** A scripted voice. Every tick is logged with its mode and thread. render adds
        level to both channels of every frame, runs the release fade the way the real
        voice does (ending itself when the gain runs out) and reaches its stop after a
        set number of renders. A leader records one step event per tick of the first
        pass; a follower replays its leader's events on a private copy of the block-start
        steps and sounds their sum, so its output shows what it saw. */
    class FakeVoice : public EngineVoice
    {
    public:
        struct Tick
        {
            int mode;
            std::thread::id thread;
        };

        FakeVoice (VoiceEngine& engineToUse, int voiceIndex)
            : EngineVoice (voiceIndex), engine (engineToUse)
        {
            ticks.reserve (16);
        }

        static std::unique_ptr<EngineVoice> create (VoiceEngine& engine, int voiceIndex)
        {
            return std::make_unique<FakeVoice> (engine, voiceIndex);
        }

        void tick (int frames, int mode) override
        {
            ticks.push_back ({ mode, std::this_thread::get_id() });

            if (fadeOnNextTick)
            {
                fadeOnNextTick = false;
                beginFade();
            }

            if (mode == TickMode::leaderPass)
                engine.stepEvents[(size_t) unisonId][0].append ({ 0, tickCount % lfoStepCount, static_cast<float> (frames) });

            if (mode == TickMode::followerPass)
            {
                auto steps = engine.blockStartSteps[(size_t) unisonId][0];

                for (const auto& e : engine.stepEvents[(size_t) unisonId][0])
                    steps[(size_t) e.step] = e.value;

                replayedSum = 0.0f;

                for (const auto s : steps)
                    replayedSum += s;
            }

            ++tickCount;
        }

        void render (float* buffer, int frames) override
        {
            ++renderCount;
            const auto sample = level + replayedSum;

            for (int i = 0; i < frames; ++i)
            {
                auto gain = 1.0f;

                if (fading)
                {
                    if (fadeGain <= engine.fadeStep)
                    {
                        active = false;
                        fading = false;
                        engine.getOwner().onVoiceEnded (group, slot, -1, threadGroup, threadBit);
                        return;
                    }

                    gain = fadeGain;
                    fadeGain -= engine.fadeStep;
                }

                buffer[2 * i] += sample * gain;
                buffer[2 * i + 1] += sample * gain;
            }

            if (rendersUntilStop > 0 && --rendersUntilStop == 0)
            {
                stopReached = true;
                stopMarker = 0;
            }
        }

        void resetNoise() override  { ++noiseResets; }

        /** As the voice's own fade start: fading, a leader's id freed, single from now on. */
        void beginFade()
        {
            fading = true;
            fadeGain = 1.0f - engine.fadeStep;

            if (unisonRole == UnisonRole::leader)
                engine.getOwner().freeUnisonId (unisonId, threadGroup);

            unisonRole = UnisonRole::single;
        }

        VoiceEngine& engine;
        std::vector<Tick> ticks;
        int tickCount = 0;
        int renderCount = 0;
        int noiseResets = 0;
        int rendersUntilStop = 0;   // 0: never stops
        bool fadeOnNextTick = false;
        float level = 1.0f;
        float replayedSum = 0.0f;
    };

    /** A ThumbMaster over fake voices, with helpers to start voices as the SynthEngine would. */
    struct EngineRig
    {
        explicit EngineRig (int processorCount, GroupRenderer* renderer = nullptr)
            : thumb (book, processorCount, &FakeVoice::create, renderer)
        {
        }

        VoiceEngine& engine()       { return thumb.getEngine(); }
        FakeVoice& voice (int v)    { return static_cast<FakeVoice&> (engine().getVoice (v)); }

        /** Starts voice v with a role and unison id; the mask bit is set as noteOn does. */
        FakeVoice& start (int v, int role = UnisonRole::single, int unisonId = -1)
        {
            auto& fake = voice (v);
            const auto perGroup = thumb.getVoicesPerGroup();
            fake.group = fake.threadGroup = v / perGroup;
            fake.slot = fake.threadBit = v % perGroup;
            fake.active = true;
            fake.keyDown = true;
            fake.fading = false;
            fake.stopReached = false;
            fake.stopMarker = -1;
            fake.unisonRole = role;
            fake.unisonId = unisonId;
            fake.ticks.clear();
            thumb.activeMasks[(size_t) fake.group] |= 1 << fake.slot;
            return fake;
        }

        /** Makes runs two-phase: some routed LFO runs per voice and notes have 2 members. */
        void shareUnisonSteps()
        {
            engine().voiceLfosInUse = true;
            engine().master (VoiceEngine::unisonVoices).setValue (1.0f / 3.0f);
            book.unisonVoices = 2;
        }

        std::vector<float> render (int frames, float fill = 0.0f)
        {
            std::vector<float> out ((size_t) (2 * frames), fill);
            thumb.render (out.data(), frames);
            return out;
        }

        bool maskBit (int v) const
        {
            const auto perGroup = thumb.getVoicesPerGroup();
            return (thumb.activeMasks[(size_t) (v / perGroup)] & (1 << (v % perGroup))) != 0;
        }

        FakeBookkeeper book;
        ThumbMaster thumb;
    };
}
