/*
 * Checks how ModValue turns a normalized value into a mapped one, using a fake engine whose cutoff
 * table and sync settings are plain fields. setValue limits the value and maps it at once, while
 * read sends the stored value through the route chain, limits and maps the result, and caches it
 * by input alone. readRaw stops after the chain, and mapSynced maps one given input with the
 * engine's current sync settings. A test that changes engine settings under a living ModValue must
 * therefore write cacheInvalid to cacheIn before it reads again.
 */
#include "params/ModValue.h"

#include "params/SyncTables.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>

namespace
{
    using Type = ModValue::MappingType;

    constexpr auto notANumber = std::numeric_limits<float>::quiet_NaN();
    constexpr int noChoice = -77;   // a choice no mapping writes

    int type (Type t) { return static_cast<int> (t); }

    // Stands in for the engine: a cutoff table of entry i = i / 1000 and settable
    // sync settings. Counts cutoff lookups to show when the mapping runs.
    struct FakeEngine : ModValueOwner
    {
        // An expected value names the entry it came from: 0.256 is entry 256, and 0.2565 lies
        // halfway between entries 256 and 257.
        FakeEngine()
        {
            for (int i = 0; i < cutoffTableSize; ++i)
                cutoff[(size_t) i] = static_cast<float> (i) / 1000.0f;
        }

        const float* getCutoffTable() const override          { ++cutoffReads; return cutoff.data(); }
        int getLfoSyncChoice (int lfo) const override          { return lfoSync[(size_t) lfo]; }
        int getLfoSyncRangeChoice (int lfo) const override     { return lfoRange[(size_t) lfo]; }
        int getPortamentoSyncChoice() const override           { return portamentoSync; }
        int getPortamentoSyncRangeChoice() const override      { return portamentoRange; }
        // Like the engine, an index outside the envelopes reads 0: a value that belongs to
        // no envelope asks with -1.
        float getEnvelopeSyncValue (int envelope) const override
        {
            return isEnvelope (envelope) ? envelopeSyncValue[(size_t) envelope] : 0.0f;
        }

        int getEnvelopeSyncChoice (int envelope) const override
        {
            return isEnvelope (envelope) ? envelopeSyncChoice[(size_t) envelope] : 0;
        }

        bool isEnvelope (int envelope) const  { return envelope >= 0 && (size_t) envelope < envelopeSyncChoice.size(); }

        // Value and choice are set independently because the EnvTime mapping reads both, and one
        // test needs a sync value above 0 with choice 0. The index must be 0 to 3.
        void setEnvelopeSync (int envelope, float value, int choice)
        {
            envelopeSyncValue[(size_t) envelope] = value;
            envelopeSyncChoice[(size_t) envelope] = choice;
        }

        std::array<float, cutoffTableSize> cutoff {};
        mutable int cutoffReads = 0;
        std::array<int, 3> lfoSync {}, lfoRange {};
        int portamentoSync = 0, portamentoRange = 0;
        std::array<float, 4> envelopeSyncValue {};
        std::array<int, 4> envelopeSyncChoice {};
    };

    // A route that adds a fixed offset, so the sum shows which routes of a chain ran. It marks
    // itself active, as the tests put it into a chain by hand.
    struct OffsetRoute : TModder
    {
        explicit OffsetRoute (float offsetToUse) : offset (offsetToUse) { active = true; }

        float apply (float x) override
        {
            ++calls;
            return x + offset;
        }

        float offset;
        int calls = 0;
    };

    class ModValueTest : public ::testing::Test
    {
    protected:
        // The synced mapping of the given type for LFO or envelope 1.
        float mapSynced (Type t, float x)
        {
            // Each call builds a new ModValue, so no cached result survives a change of the
            // engine's settings between two calls.
            ModValue v (0.0f, type (t), engine, nullptr);
            v.sourceInstance = 1;
            return v.mapSynced (x);
        }

        FakeEngine engine;
    };
}

TEST_F (ModValueTest, MappingTypes)
{
    struct Case { Type type; float x; float expected; int expectedChoice; };
    // Stepped mappings are probed on both sides of a threshold: Choice9 rounds 8 x, so 0.0625
    // gives 0.5 and becomes 1, while 0.0624 stays 0. Target takes 781 x + 0.5, truncates and
    // subtracts 1: 1 / 781 gives 1.5, then 1, then id 0, and x = 1 gives id 780. Gain squares, so
    // 0.5 becomes 0.25. LfoRate, PortaTime and EnvTime depend on sync settings and have tests of
    // their own.
    const Case cases[] =
    {
        { Type::Plain,      0.3f,    0.3f,   noChoice },
        { Type::Semitones,  0.0f,   -1.0f,   noChoice },
        { Type::Octave,     0.25f,  -1.0f,   noChoice },
        { Type::Octave,     1.0f,    2.0f,   noChoice },
        { Type::Bipolar,    0.75f,   0.5f,   noChoice },
        { Type::SpmDc,      1.0f,    1.0f,   noChoice },
        { Type::Switch,     0.5f,    0.0f,   0 },
        { Type::Switch,     0.51f,   1.0f,   1 },
        { Type::Cents,      0.0f,   -0.041666668f, noChoice },
        { Type::Cents,      0.5f,    0.0f,   noChoice },
        { Type::Gain,       0.5f,    0.25f,  noChoice },
        { Type::Choice3,    0.2499f, 0.0f,   0 },
        { Type::Choice3,    0.25f,   1.0f,   1 },
        { Type::Choice3,    0.75f,   2.0f,   2 },
        { Type::Target,     0.0f,    100000.0f, 100000 },
        { Type::Target,     1.0f / 781.0f, 0.0f, 0 },
        { Type::Target,     1.0f,    780.0f, 780 },
        { Type::Choice4,    0.1669f, 0.0f,   0 },
        { Type::Choice4,    0.167f,  1.0f,   1 },
        { Type::Choice4,    0.5f,    2.0f,   2 },
        { Type::Choice4,    0.833f,  3.0f,   3 },
        { Type::Cutoff,     0.0f,    0.0f,   noChoice },
        { Type::Cutoff,     1.0f,    0.512f, noChoice },
        { Type::Cutoff,     256.5f / 512.0f, 0.2565f, noChoice },
        { Type::Choice9,    0.0624f, 0.0f,   0 },
        { Type::Choice9,    0.0625f, 1.0f,   1 },
        { Type::Choice9,    1.0f,    8.0f,   8 },
        { Type::Swing,      0.5f,    2.0f,   noChoice },
        { Type::FilterQ,    0.0f,    1.22f,  noChoice },
        { Type::FilterQ,    1.0f,    0.0f,   noChoice },
        { Type::VoiceCount, 0.1669f, 1.0f,   1 },
        { Type::VoiceCount, 0.3f,    2.0f,   2 },
        { Type::VoiceCount, 0.5f,    4.0f,   4 },
        { Type::VoiceCount, 1.0f,    8.0f,   8 },
        { Type::Identity,   0.7f,    0.7f,   noChoice },
        { Type::Double,     0.3f,    0.6f,   noChoice },
        { Type::Pan,        1.0f,    0.25f,  noChoice },
        { Type::DoubleAlt,  0.5f,    1.0f,   noChoice },
        { Type::LockRatio,  0.05f,  -10.0f,  noChoice },
        { Type::LockRatio,  0.2f,    0.25f,  noChoice },
        { Type::LockRatio,  0.3f,    1.0f / 3.0f, noChoice },
        { Type::LockRatio,  0.4f,    0.5f,   noChoice },
        { Type::LockRatio,  0.5f,    1.0f,   noChoice },
        { Type::LockRatio,  0.7f,    2.0f,   noChoice },
        { Type::LockRatio,  0.9f,    3.0f,   noChoice },
        { Type::LockRatio,  0.929f,  4.0f,   noChoice },
        { Type::Choice5,    0.124f,  0.0f,   0 },
        { Type::Choice5,    0.125f,  1.0f,   1 },
        { Type::Choice5,    0.9f,    4.0f,   4 },
        { Type::Smoothness, 0.0f,    0.1f,   noChoice },
        { Type::Smoothness, 1.0f,    0.1f - 0.095f, noChoice },
    };

    for (const auto& c : cases)
    {
        ModValue v (0.0f, type (c.type), engine, nullptr);
        // Set after construction because the constructor maps too: a Target value built at 0
        // already holds choice 100000.
        v.choice = noChoice;
        v.setValue (c.x);

        EXPECT_FLOAT_EQ (c.expected, v.mapped) << type (c.type) << " at " << c.x;
        EXPECT_EQ (c.expectedChoice, v.choice) << type (c.type) << " at " << c.x;
        EXPECT_EQ (v.mapped, v.read()) << type (c.type) << " at " << c.x;
    }
}

TEST_F (ModValueTest, UnknownTypesMapPlainly)
{
    ModValue v (0.4f, 26, engine, nullptr);
    EXPECT_EQ (0.4f, v.read());

    v.setMappingType (-3);
    v.setValue (0.6f);
    EXPECT_EQ (0.6f, v.mapped);
}

// Below half a step of 1 / 781 the rounding finds no parameter: 0.0003 gives 0.234 + 0.5 = 0.734,
// truncated to 0. The mapping then writes noTarget and 100000 instead of a negative id.
TEST_F (ModValueTest, TargetIdsOutsideTheParametersSelectNothing)
{
    // 781 x + 0.5 truncates to 0 here, which would be the id -1.
    for (auto x : { 0.000001f, 0.0003f, 0.4f / 781.0f })
    {
        ModValue v (x, type (Type::Target), engine, nullptr);
        EXPECT_EQ (100000.0f, v.mapped) << x;
        EXPECT_EQ (ModValue::noTarget, v.choice) << x;
    }
}

TEST_F (ModValueTest, ConstructionDefaults)
{
    // The three synced types ignore the 0.9 they are given: LfoRate starts at 0.5, also as its
    // default, and the two time types start from 0. Gain keeps 0.9 and maps it to 0.81 at once.
    ModValue rate (0.9f, type (Type::LfoRate), engine, nullptr);
    ModValue porta (0.9f, type (Type::PortaTime), engine, nullptr);
    ModValue envelope (0.9f, type (Type::EnvTime), engine, nullptr);
    ModValue gain (0.9f, type (Type::Gain), engine, nullptr);

    EXPECT_EQ (0.5f, rate.value);
    EXPECT_EQ (0.5f, rate.defaultValue);
    EXPECT_EQ (0.0f, porta.value);
    EXPECT_EQ (0.0f, envelope.defaultValue);
    EXPECT_TRUE (rate.synced && porta.synced && envelope.synced);

    EXPECT_FALSE (gain.synced);
    EXPECT_EQ (0.9f, gain.value);
    EXPECT_FLOAT_EQ (0.81f, gain.mapped);
    // The constructor maps but does not fill the cache, so the first read maps once more.
    EXPECT_EQ (ModValue::cacheEmpty, gain.cacheIn);
    EXPECT_EQ (-1, gain.id);
    EXPECT_EQ (4, gain.section);
}

TEST_F (ModValueTest, CacheMapsEqualInputsOnce)
{
    ModValue v (0.25f, type (Type::Cutoff), engine, nullptr);
    // Leaves out the lookup made during construction.
    engine.cutoffReads = 0;

    const auto first = v.read();
    EXPECT_EQ (first, v.read());
    EXPECT_EQ (1, engine.cutoffReads);

    v.cacheIn = ModValue::cacheInvalid;
    EXPECT_EQ (first, v.read());
    EXPECT_EQ (2, engine.cutoffReads);

    v.setValue (0.5f);   // setValue maps, but leaves the cache to the next read
    EXPECT_EQ (3, engine.cutoffReads);
    EXPECT_EQ (0.256f, v.read());
    EXPECT_EQ (4, engine.cutoffReads);
}

TEST_F (ModValueTest, InvalidatedCacheSeesAChangedSyncSwitch)
{
    ModValue v (0.0f, type (Type::LfoRate), engine, nullptr);
    v.sourceInstance = 1;
    EXPECT_FLOAT_EQ (1.0f, v.read());

    engine.lfoSync[1] = 1;
    engine.lfoRange[1] = 3;
    EXPECT_FLOAT_EQ (1.0f, v.read());   // the input did not change

    // The cache knows nothing of sync settings, so whoever switches them has to invalidate it.
    // Only then does the input 0.5 give 8, the synced ratio in range 3.
    v.cacheIn = ModValue::cacheInvalid;
    EXPECT_EQ (8.0f, v.read());
}

TEST_F (ModValueTest, ChainAppliesRoutesInOrderUntilTheFirstNull)
{
    ModValue v (0.3f, type (Type::Plain), engine, nullptr);
    OffsetRoute first (0.1f), second (0.2f), beyondEnd (0.4f);

    // Index 2 stays null and ends the walk: 0.3 + 0.1 + 0.2 = 0.6, and the route at index 3 is
    // never called.
    v.chain[0] = &first;
    v.chain[1] = &second;
    v.chain[3] = &beyondEnd;
    // Entries in routeSlots are not applied by read; otherwise these two would raise the sum above
    // 0.6.
    v.routeSlots[4] = &first;
    v.routeSlots[7] = &second;

    EXPECT_FLOAT_EQ (0.6f, v.read());
    EXPECT_EQ (0, beyondEnd.calls);
}

TEST_F (ModValueTest, MutedRouteIsSkipped)
{
    ModValue v (0.3f, type (Type::Plain), engine, nullptr);
    OffsetRoute mutedRoute (0.5f), liveRoute (0.1f);
    // A muted route is passed over without ending the chain, unlike a null entry: 0.3 + 0.1 = 0.4.
    mutedRoute.muted = true;
    v.chain[0] = &mutedRoute;
    v.chain[1] = &liveRoute;

    EXPECT_FLOAT_EQ (0.4f, v.read());
    EXPECT_FLOAT_EQ (0.4f, v.readRaw());
    EXPECT_EQ (0, mutedRoute.calls);
    EXPECT_EQ (2, liveRoute.calls);
}

TEST_F (ModValueTest, ReadClampsTheChainResultButReadRawDoesNot)
{
    ModValue v (0.8f, type (Type::Cutoff), engine, nullptr);
    OffsetRoute route (0.5f);
    v.chain[0] = &route;

    // readRaw gives 0.8 + 0.5 as it stands, while read limits 1.3 to 1, which is entry 512.
    EXPECT_FLOAT_EQ (1.3f, v.readRaw());
    EXPECT_EQ (0.512f, v.read());   // the last table entry, never beyond it

    route.offset = -2.0f;
    EXPECT_EQ (0.0f, v.read());

    route.offset = notANumber;
    // The read before this one also ended at 0, so without invalidating the cache a kept result
    // could pass for the mapped NaN.
    v.cacheIn = ModValue::cacheInvalid;
    EXPECT_EQ (0.0f, v.read());
}

TEST_F (ModValueTest, SetValueLimitsHostValues)
{
    struct Case { float x; float value; };
    const Case cases[] = { { 1.5f, 1.0f }, { -3.0f, 0.0f }, { notANumber, 0.0f }, { std::numeric_limits<float>::infinity(), 1.0f } };

    for (const auto& c : cases)
    {
        ModValue v (0.5f, type (Type::Cutoff), engine, nullptr);
        v.setValue (c.x);
        EXPECT_EQ (c.value, v.value) << c.x;
        EXPECT_EQ (engine.cutoff[c.value == 1.0f ? 512 : 0], v.mapped) << c.x;
    }

    ModValue choice (0.0f, type (Type::Choice9), engine, nullptr);
    // The input is limited to 1 before it is mapped, so the choice is 8 x 1 and not 56.
    choice.setValue (7.0f);
    EXPECT_EQ (8, choice.choice);
}

TEST_F (ModValueTest, LinkedCopyReadsItsLinksBaseValue)
{
    ModValue engineValue (0.2f, type (Type::Plain), engine, nullptr);
    engineValue.id = 17;
    engineValue.sourceInstance = 2;

    // The given 0.9 is dropped: a linked value takes its id, instance and default from the link,
    // which must be set by now, and adds itself to the link's children.
    ModValue copy (0.9f, type (Type::Plain), engine, &engineValue);
    OffsetRoute route (0.1f);
    copy.chain[0] = &route;

    ASSERT_EQ (1u, engineValue.children.size());
    EXPECT_EQ (&copy, engineValue.children[0]);
    EXPECT_EQ (17, copy.id);
    EXPECT_EQ (2, copy.sourceInstance);
    EXPECT_EQ (0.2f, copy.defaultValue);

    // The copy starts from its link's base value and applies its own chain, 0.2 + 0.1. The link
    // does not see that route.
    EXPECT_FLOAT_EQ (0.3f, copy.read());
    EXPECT_FLOAT_EQ (0.2f, engineValue.read());

    engineValue.setValue (0.5f);
    EXPECT_FLOAT_EQ (0.6f, copy.read());
}

TEST_F (ModValueTest, LfoRate)
{
    // The three unsynced points fit 0.01 x 10000^x, which gives 0.01, 1 and 100 at 0, 0.5 and 1.
    EXPECT_FLOAT_EQ (1.0f, mapSynced (Type::LfoRate, 0.5f));
    EXPECT_NEAR (0.01f, mapSynced (Type::LfoRate, 0.0f), 0.0000001f);
    EXPECT_NEAR (100.0f, mapSynced (Type::LfoRate, 1.0f), 0.001f);

    engine.lfoSync[1] = 1;
    engine.lfoRange[1] = 3;
    EXPECT_EQ (16.0f, mapSynced (Type::LfoRate, 1.0f));
    EXPECT_EQ (2.0f, mapSynced (Type::LfoRate, 0.0f));

    // When synced, the range picks the row and 8 x the column, so 0.5 lands on column 4.
    engine.lfoRange[1] = 0;
    EXPECT_EQ (syncRatioTable[0][4], mapSynced (Type::LfoRate, 0.5f));

    engine.lfoSync[1] = 0;   // another LFO's Sync does not count
    engine.lfoSync[0] = 1;
    EXPECT_FLOAT_EQ (1.0f, mapSynced (Type::LfoRate, 0.5f));
}

TEST_F (ModValueTest, PortaTime)
{
    EXPECT_EQ (0.0f, mapSynced (Type::PortaTime, 0.0f));
    EXPECT_EQ (timeCurve (0.5f), mapSynced (Type::PortaTime, 0.5f));
    EXPECT_EQ (90.0f, mapSynced (Type::PortaTime, 1.0f));

    engine.portamentoSync = 1;
    engine.portamentoRange = 2;
    EXPECT_EQ (4.5f, mapSynced (Type::PortaTime, 0.75f));
    EXPECT_EQ (1.0f, mapSynced (Type::PortaTime, 0.0f));
}

TEST_F (ModValueTest, EnvTime)
{
    EXPECT_EQ (90.0f, mapSynced (Type::EnvTime, 1.0f));
    EXPECT_EQ (0.0f, mapSynced (Type::EnvTime, 0.0f));
    EXPECT_EQ (timeCurve (0.5f), mapSynced (Type::EnvTime, 0.5f));

    // Choice 1 reads the first row, which ends at 2. Very small inputs give 0 instead of the first
    // ratio: 0.005 still does, 0.01 already gives 0.25.
    engine.setEnvelopeSync (1, 0.25f, 1);
    EXPECT_EQ (0.0f, mapSynced (Type::EnvTime, 0.005f));
    EXPECT_EQ (0.25f, mapSynced (Type::EnvTime, 0.01f));
    EXPECT_EQ (1.0f, mapSynced (Type::EnvTime, 0.5f));
    EXPECT_EQ (2.0f, mapSynced (Type::EnvTime, 1.0f));

    // The row is the choice less one, so choice 4 reads row 3.
    engine.setEnvelopeSync (1, 1.0f, 4);
    EXPECT_EQ (16.0f, mapSynced (Type::EnvTime, 1.0f));
    EXPECT_EQ (syncRatioTable[3][4], mapSynced (Type::EnvTime, 0.5f));
}

TEST_F (ModValueTest, EnvTimeSyncedByValueWithChoiceOffUsesTheFirstRow)
{
    // A sync value below 0.125 rounds to choice 0 but still counts as synced here. Choice less one
    // would be row -1, so the mapping uses row 0.
    for (auto syncValue : { 0.05f, 0.1f, 0.124f })
    {
        engine.setEnvelopeSync (1, syncValue, 0);
        EXPECT_EQ (0.0f, mapSynced (Type::EnvTime, 0.005f)) << syncValue;
        EXPECT_EQ (syncRatioTable[0][4], mapSynced (Type::EnvTime, 0.5f)) << syncValue;
        EXPECT_EQ (syncRatioTable[0][8], mapSynced (Type::EnvTime, 1.0f)) << syncValue;
    }
}

TEST_F (ModValueTest, SyncedMappingsLimitTheirInput)
{
    engine.lfoSync[1] = 1;
    engine.lfoRange[1] = 3;
    // Inputs are limited as in setValue: 3.0 counts as 1 and NaN as 0, the two ends of range 3.
    EXPECT_EQ (16.0f, mapSynced (Type::LfoRate, 3.0f));
    EXPECT_EQ (2.0f, mapSynced (Type::LfoRate, notANumber));

    // No sourceInstance is set, so the value belongs to no envelope, reads sync 0 and follows the
    // unsynced curve, which starts at 0.
    ModValue v (0.0f, type (Type::EnvTime), engine, nullptr);
    v.setValue (notANumber);
    EXPECT_EQ (0.0f, v.value);
    EXPECT_EQ (0.0f, v.mapped);
}
