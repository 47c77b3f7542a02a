#include "VoiceTestRig.h"

#include "platform/CrtRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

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
}
