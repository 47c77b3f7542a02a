/*
 * Checks how a newly built VoiceEngine lays out its ModValues and the state around them. The
 * values are reached in two ways, by parameter id through engine.values and by named member
 * through the global, source, LFO and envelope groups, and the tests compare both with the
 * parameter catalogue. Further tests cover the tags that values carry, the starting tempo and
 * flags, the decoding of the processor's state word, and synced mappings that look up other values
 * through the engine. The last one builds a linked oscillator group and checks that it leaves the
 * engine's own registration alone.
 */
#include "EngineTestRig.h"

#include "params/ParameterCatalogue.h"

#include <string>

namespace
{
    using engine_test::EngineRig;

    // Looks up the catalogue entry by using the value's id as an index, so the id must lie within
    // the catalogue.
    const ParameterDescription& described (const ModValue& v)
    {
        return parameterCatalogue()[(size_t) v.id];
    }

    class EngineValuesTest : public ::testing::Test
    {
    protected:
        EngineRig rig { 1 };
        VoiceEngine& engine = rig.engine();
    };

    TEST_F (EngineValuesTest, EveryParameterHasItsValueInIdOrderAsTheCatalogueDescribesIt)
    {
        const auto& catalogue = parameterCatalogue();

        for (int id = 0; id < numParameters; ++id)
        {
            SCOPED_TRACE (catalogue[(size_t) id].name);
            const auto* v = engine.values[(size_t) id];
            // An assertion rather than an expectation, because the lines below dereference the
            // pointer.
            ASSERT_NE (v, nullptr);
            EXPECT_EQ (v->id, id);
            EXPECT_EQ (v->defaultValue, static_cast<float> (catalogue[(size_t) id].defaultValue));
            EXPECT_EQ (v->mappingType, catalogue[(size_t) id].mappingType);
            EXPECT_EQ (v->kind, catalogue[(size_t) id].kind);
            // Engine-wide values stand on their own; a link is what marks a copy, as in the linked
            // group test below.
            EXPECT_EQ (v->link, nullptr);
            EXPECT_EQ (engine.lastValues[(size_t) id], v->defaultValue);

            // -1 marks an empty slot: before any route is assigned, no source feeds any parameter.
            for (const auto slot : engine.sourceLists[(size_t) id])
                EXPECT_EQ (slot, -1);
        }
    }

    // The test above goes by id and would not notice a member that points at the wrong parameter.
    // This one starts from the member and checks the catalogue name its id leads to, with samples
    // from the first and last routes, where an offset error in the layout would show.
    TEST_F (EngineValuesTest, NamedMembersHoldTheParametersOfTheirName)
    {
        const struct { const ModValue& value; const char* name; } cases[] =
        {
            { engine.globalValues->osc1[OscValueGroup::wavetype],           "Osc1 Wavetype" },
            { engine.globalValues->osc2[OscValueGroup::pan],                "Osc2 Pan" },
            { (*engine.globalValues)[GlobalValueGroup::spmCenter],          "SPM Center" },
            { (*engine.globalValues)[GlobalValueGroup::lpfFc],              "LPF Fc" },
            { (*engine.globalValues)[GlobalValueGroup::portamentoSyncRange], "Portamento Sync Range" },
            { engine.master (VoiceEngine::masterGain),                      "Master Gain" },
            { engine.master (VoiceEngine::spmOnOff),                        "SPM OnOff" },
            { engine.master (VoiceEngine::downBendRange),                   "Down Bend Range" },
            { engine.master (VoiceEngine::filterSmoothness),                "Filter Smoothness" },
            { *engine.unDetValues->assignments[0],                          "UniDet Target1" },
            { *engine.randValues->lowMaps[3],                               "Rand Target4 Low Map" },
            { *engine.keyValues->highMaps[11],                              "Key Target12 High Map" },
            { *engine.velValues->amounts[0],                                "Vel Target1 Amount" },
            { (*engine.lfos[0])[EngineLfo::wavetype],                       "Lfo1 Wavetype" },
            { (*engine.lfos[1])[EngineLfo::rate],                           "Lfo2 Rate" },
            { *engine.lfos[2]->phaseOffsets[11],                            "Lfo3 Target12 Phase Offset" },
            { (*engine.envelopes[0])[EnvelopeValues::delay],                "Env1 Delay" },
            { (*engine.envelopes[3])[EnvelopeValues::repeat],               "Env4 Repeat" },
            { *engine.envelopes[2]->assignments[5],                         "Env3 Target6" },
            { *engine.oscSources[0]->assignments[0],                        "Osc1 Target1" },
            { *engine.oscSources[1]->amounts[11],                           "Osc2 Target12 Amount" },
        };

        for (const auto& c : cases)
            EXPECT_EQ (described (c.value).name, c.name);

        // Pins some ids as plain numbers. The name checks would still pass if the catalogue and
        // the engine's layout shifted together.
        EXPECT_EQ (engine.master (VoiceEngine::spmOnOff).id, 46);
        EXPECT_EQ (engine.master (VoiceEngine::downBendRange).id, 775);
        EXPECT_EQ (engine.oscSources[1]->amounts[11]->id, 774);
        // Envelope routes have no phase offset, unlike LFO routes, so the pointer is null and has
        // to be tested before use.
        EXPECT_TRUE (engine.envelopes[0]->phaseOffsets[0] == nullptr);
    }

    TEST_F (EngineValuesTest, ValuesCarryTheirTagsSectionsAndRouteFields)
    {
        const auto& unisonVoices = engine.master (VoiceEngine::unisonVoices);
        EXPECT_TRUE (unisonVoices.isUnisonVoices);
        EXPECT_TRUE (unisonVoices.restartsNotes);

        // The engine's restart set is not the host's: Start Type restarts only on the host side.
        EXPECT_TRUE (engine.globalValues->osc1[OscValueGroup::wavetype].restartsNotes);
        EXPECT_FALSE (engine.globalValues->osc1[OscValueGroup::startType].restartsNotes);

        // Being a sync switch does not decide whether a change restarts notes: the envelope's does
        // not, while the LFO's below does.
        const auto& envelopeSync = (*engine.envelopes[1])[EnvelopeValues::sync];
        EXPECT_TRUE (envelopeSync.isSyncSwitch);
        EXPECT_FALSE (envelopeSync.restartsNotes);
        EXPECT_EQ (envelopeSync.section, ParamSection::envelope);

        const auto& lfo = *engine.lfos[2];
        EXPECT_TRUE (lfo[EngineLfo::freerun].isFreerunSwitch);
        EXPECT_TRUE (lfo[EngineLfo::sync].isSyncSwitch && lfo[EngineLfo::sync].restartsNotes);
        EXPECT_TRUE (lfo[EngineLfo::syncRange].isSyncRange);
        // Instances count from 0, so the third LFO is instance 2 and its source slot lies 2 after
        // the first LFO's.
        EXPECT_EQ (lfo[EngineLfo::rate].sourceInstance, 2);
        EXPECT_EQ (lfo[EngineLfo::rate].sourceSlot, ModSource::lfo1 + 2);
        EXPECT_TRUE ((*engine.globalValues)[GlobalValueGroup::portamentoSyncRange].isSyncRange);

        // Route values: section LFO on an LFO's Assignments and maps but not on its Phase
        // Offsets; other sources' routes keep the section a value starts with.
        const int initialSection = ModValue (0.0f, 0, engine, nullptr).section;
        EXPECT_EQ (lfo.amounts[4]->section, ParamSection::lfo);
        EXPECT_EQ (lfo.phaseOffsets[4]->section, initialSection);
        EXPECT_EQ (engine.envelopes[0]->lowMaps[0]->section, initialSection);
        EXPECT_EQ (engine.master (VoiceEngine::spmOnOff).section, ParamSection::spmAndFilters);

        const auto& attack = (*engine.envelopes[2])[EnvelopeValues::attack];
        EXPECT_EQ (attack.envelopeStage, 11);
        EXPECT_EQ (attack.sourceInstance, 2);

        const auto& route = *engine.keyValues->highMaps[7];
        EXPECT_EQ (route.kind, ParamKind::routeMap);
        EXPECT_EQ (route.modderKind, ModderKind::key);
        EXPECT_EQ (route.routeIndex, 7);
        EXPECT_EQ (route.sourceSlot, ModSource::key);
        // A map value carries the id of the assignment at the same route index, which leads from
        // the map to the route's target.
        EXPECT_EQ (route.routeAssignmentId, engine.keyValues->assignments[7]->id);
    }

    TEST_F (EngineValuesTest, StartsAt120BeatsPerMinuteWithNoSongPositionAndTheEngineAttached)
    {
        // The three tempo fields must agree: 120 / 60 = 2 beats per second, and 1 / 2 = 0.5
        // seconds per beat.
        EXPECT_EQ (engine.tempoBpm, 120.0f);
        EXPECT_EQ (engine.beatsPerSecond, 2.0f);
        EXPECT_EQ (engine.secondsPerBeat, 0.5f);
        EXPECT_EQ (engine.ppqPosition, VoiceEngine::positionBeforeFirstBlock);
        EXPECT_TRUE (engine.engineAttached);
        EXPECT_FALSE (engine.programSwitching || engine.reverting || engine.programLoading
                      || engine.valuesLoading || engine.bankClosing || engine.initRunning);
        EXPECT_FALSE (engine.voiceLfosInUse || engine.freeLfosInUse);
        EXPECT_EQ (engine.assignmentDepth, 0);
    }

    TEST_F (EngineValuesTest, StateFlagsFollowTheProcessorsWord)
    {
        // Bit n of the word drives flag n in the order used below, but bit 0 is inverted: the
        // engine counts as attached while it is clear. For example, 0x14 has bits 2 and 4 set,
        // which gives reverting and valuesLoading, and leaves the engine attached.
        const struct { int word; std::array<bool, 7> flags; } cases[] =
        {
            { 0x00, { true,  false, false, false, false, false, false } },
            { 0x01, { false, false, false, false, false, false, false } },
            { 0x02, { true,  true,  false, false, false, false, false } },
            { 0x14, { true,  false, true,  false, true,  false, false } },
            { 0x68, { true,  false, false, true,  false, true,  true  } },
            { 0x7f, { false, true,  true,  true,  true,  true,  true  } },
        };

        // The rows run on one engine, so a word must also clear what an earlier one set: 0x14 has
        // to drop the programSwitching flag left by 0x02.
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.word);
            engine.setStateFlags (c.word);
            const std::array<bool, 7> flags { engine.engineAttached, engine.programSwitching, engine.reverting,
                                              engine.programLoading, engine.valuesLoading, engine.bankClosing,
                                              engine.initRunning };
            EXPECT_EQ (flags, c.flags);
        }
    }

    TEST_F (EngineValuesTest, SyncedMappingsReadTheSyncSettingsThroughTheEngine)
    {
        auto& rate = (*engine.lfos[1])[EngineLfo::rate];
        rate.setValue (0.25f);
        EXPECT_NEAR (rate.read(), 0.1f, 1e-4f);     // 10^(4x - 2) Hz

        (*engine.lfos[1])[EngineLfo::sync].setValue (1.0f);
        (*engine.lfos[1])[EngineLfo::syncRange].setValue (0.5f);   // "4x", row 2
        // The raw rate is still 0.25. Without this, read could return the unsynced result cached
        // for that same input instead of mapping it again under the new sync settings.
        rate.cacheIn = ModValue::cacheInvalid;
        EXPECT_EQ (rate.read(), 3.0f / 2.0f);

        (*engine.envelopes[3])[EnvelopeValues::sync].setValue (0.3f);
        // One getter returns the raw value and the other the choice it falls on: of five choices,
        // 0.3 * 4 = 1.2 is nearest to 1.
        EXPECT_EQ (engine.getEnvelopeSyncValue (3), 0.3f);
        EXPECT_EQ (engine.getEnvelopeSyncChoice (3), 1);

        (*engine.globalValues)[GlobalValueGroup::portamentoSync].setValue (1.0f);
        EXPECT_EQ (engine.getPortamentoSyncChoice(), 1);

        // Indexes outside the sources read as unsynced.
        EXPECT_EQ (engine.getLfoSyncChoice (3), 0);
        EXPECT_EQ (engine.getEnvelopeSyncChoice (-1), 0);
    }

    TEST_F (EngineValuesTest, ALinkedOscillatorGroupCopiesWithoutRegistering)
    {
        auto& engineWide = engine.globalValues->osc2;
        engineWide[OscValueGroup::symmetry].setValue (0.8f);

        // The copy dies with this test body. Had it registered itself, engine.values would be left
        // with dangling pointers.
        const OscValueGroup copy (engine, &engineWide);

        for (int i = 0; i < numOscillatorParameters; ++i)
        {
            const auto& v = *copy.values[(size_t) i];
            EXPECT_EQ (v.link, engineWide.values[(size_t) i].get());
            EXPECT_EQ (v.id, engineWide.values[(size_t) i]->id);
            // The id still leads to the engine-wide value, although the copy carries the same id.
            EXPECT_EQ (engine.values[(size_t) v.id], engineWide.values[(size_t) i].get());
        }

        // The copy was never set itself, so 0.8 can only have come from the engine-wide value.
        EXPECT_EQ (copy[OscValueGroup::symmetry].readRaw(), 0.8f);
    }
}
