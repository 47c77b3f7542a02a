#include "VoiceTestRig.h"

#include "platform/CrtRandom.h"
#include "synth/engine/VoiceEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
    using voice_test::SynthRig;

    /** The detune sources of the members of the note just started, in member order. */
    std::vector<const UnDetSource*> membersOfLastNote (SynthRig& rig, int members)
    {
        const auto& allocation = rig.engine.getAllocation();
        const auto& slots = rig.engine.getVoiceSlots();
        std::vector<const UnDetSource*> sources;

        for (int i = 0; i < members; ++i)
        {
            const auto v = slots.voiceIndex (allocation.chosenGroup[(size_t) i], allocation.chosenSlot[(size_t) i]);
            sources.push_back (rig.voice (v).routeSources.unDet);
        }

        return sources;
    }

    TEST (VoiceUnison, MembersStartAtTheirPlacesMovedByTheAsymmetry)
    {
        constexpr int members = 4;
        SynthRig rig;
        rig.set ({ { "Max Polyphony", 1.0f }, { "Unison Voices", 2.0f / 3.0f }, { "Unison Asymmetry", 0.5f } });

        // The engine seeds from the clock: the same draws on every run.
        platform::crtSrand (2024);
        rig.engine.noteOn (1, 60, 1.0f);
        const auto sources = membersOfLastNote (rig, members);

        // The first row is the note's start; the others move the asymmetry while it sounds.
        for (const float asymmetry : { 0.5f, 1.0f, 0.0f })
        {
            SCOPED_TRACE ("Unison Asymmetry " + std::to_string (asymmetry));
            rig.set ("Unison Asymmetry", asymmetry);

            for (int i = 0; i < members; ++i)
            {
                SCOPED_TRACE ("member " + std::to_string (i));
                const auto& s = *sources[(size_t) i];
                const auto place = static_cast<float> (i) / static_cast<float> (members - 1);

                EXPECT_FLOAT_EQ (s.unisonSpread, place);
                EXPECT_LE (std::abs (s.unisonRandom), 1.0f);
                EXPECT_FLOAT_EQ (s.detunePosition, std::clamp (place + 0.1f * asymmetry * s.unisonRandom, 0.0f, 1.0f));
            }

            // The outer members only ever move inwards.
            EXPECT_GE (sources.front()->unisonRandom, 0.0f);
            EXPECT_LE (sources.back()->unisonRandom, 0.0f);
        }
    }

    TEST (VoiceUnison, EachMemberDrawsItsOwnRandomAndTheOuterOnesPointInwards)
    {
        constexpr int members = 4;

        for (const unsigned int seed : { 1u, 7u, 2024u, 31337u })
        {
            SCOPED_TRACE ("seed " + std::to_string (seed));
            SynthRig rig;
            rig.set ({ { "Max Polyphony", 1.0f }, { "Unison Voices", 2.0f / 3.0f } });
            platform::crtSrand (seed);
            rig.engine.noteOn (1, 60, 1.0f);
            const auto sources = membersOfLastNote (rig, members);

            // Member by member: the voice's random value, then 2 x random - 1, the first
            // member's made positive and the last one's negative.
            platform::crtSrand (seed);

            for (int i = 0; i < members; ++i)
            {
                platform::crtRand();
                auto expected = 2.0f * static_cast<float> (platform::crtRand()) * VoiceEngine::randomScale - 1.0f;

                if (i == 0)
                    expected = std::abs (expected);
                else if (i == members - 1)
                    expected = -std::abs (expected);

                EXPECT_FLOAT_EQ (sources[(size_t) i]->unisonRandom, expected) << "member " << i;
            }
        }
    }
}
