// The plug-in as a VST 2.4 host sees it: the real library, opened through JUCE's hosting.
#include "host/PluginHost.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    constexpr int flagCanReplacing = 1 << 4;
    constexpr int flagProgramChunks = 1 << 5;
    constexpr int flagIsSynth = 1 << 8;
    constexpr int flagNoSoundInStop = 1 << 9;
    constexpr int flagCanDoubleReplacing = 1 << 12;
    constexpr int categorySynth = 2;

    // The tests share one loaded plug-in, since static members outlive the fixture object that
    // GoogleTest makes for each test. They only query it, so their order does not matter.
    class PluginIdentity : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite()
        {
            host = std::make_unique<PluginHost>();
            // An empty text means success. The text is kept so that SetUp can check it before each
            // test; a failed assertion there skips the test body, so the bodies use host
            // unchecked.
            loadError = host->load (QUORVANE_PLUGIN_PATH, 44100.0, 256);
        }

        // Resetting here unloads the plug-in before main returns, not during static destruction.
        static void TearDownTestSuite()  { host.reset(); }

        void SetUp() override  { ASSERT_EQ ("", loadError); }

        static inline std::unique_ptr<PluginHost> host;
        static inline std::string loadError;
    };
}

TEST_F (PluginIdentity, NamesItselfAndItsMaker)
{
    EXPECT_EQ ("Quorvane", host->getEffectName());
    EXPECT_EQ ("Quorvane", host->getProductString());
    EXPECT_EQ ("Druvessa, LLC", host->getVendorString());
    EXPECT_EQ (100, host->getVendorVersion());
    EXPECT_EQ (2400, host->getVstVersion());
    // The four characters are packed with the first in the highest byte, giving 0x5152564e.
    EXPECT_EQ (('Q' << 24) | ('R' << 16) | ('V' << 8) | 'N', host->getUniqueId());
    EXPECT_EQ (categorySynth, host->getCategory());
}

TEST_F (PluginIdentity, IsAStereoSynthWithChunkedPrograms)
{
    const auto flags = host->getFlags();
    // Masking leaves the bit's own value, 16 for this flag, so the checks compare with zero and
    // not with one.
    EXPECT_NE (0, flags & flagCanReplacing);
    EXPECT_NE (0, flags & flagProgramChunks);
    EXPECT_NE (0, flags & flagIsSynth);
    EXPECT_EQ (0, flags & flagNoSoundInStop);
    EXPECT_EQ (0, flags & flagCanDoubleReplacing);

    EXPECT_EQ (0, host->getNumInputs());
    EXPECT_EQ (2, host->getNumOutputs());
}

TEST_F (PluginIdentity, ReportsTheInitialLatency)
{
    EXPECT_EQ (400, host->getInitialDelay());
}

TEST_F (PluginIdentity, AnswersCapabilityQueries)
{
    struct Case { const char* capability; int answer; };

    // In VST 2, 1 means yes, -1 means no and 0 means don't know. The upper-case "BYPASS" shows
    // that matching is case-sensitive, and the empty string must count as unknown.
    const Case cases[] =
    {
        { "receiveVstEvents", 1 },
        { "receiveVstMidiEvent", 1 },
        { "receiveVstMidiEvents", 1 },
        { "receiveVstTimeInfo", 1 },
        { "conformsToWindowRules", 1 },
        { "bypass", 1 },
        { "sendVstEvents", -1 },
        { "sendVstMidiEvent", -1 },
        { "sendVstMidiEvents", -1 },
        { "openCloseAnyThread", -1 },
        { "supportsViewDpiScaling", 0 },
        { "hasCockosExtensions", 0 },
        { "MPE", 0 },
        { "offline", 0 },
        { "midiProgramNames", 0 },
        { "BYPASS", 0 },
        { "", 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.answer, host->canDo (c.capability)) << '"' << c.capability << '"';
}

TEST_F (PluginIdentity, ReportsEveryParameterWithNamesAndTextsCutToTheClassicLengths)
{
    // This stops the test on a mismatch, because the table below uses ids up to 780, the last of
    // 781.
    ASSERT_EQ (781, host->getNumParameters());

    struct Case { int id; const char* name; };

    const Case cases[] =
    {
        { 0, "Osc1 Wavetype" },
        { 23, "Osc2 Pan" },
        { 47, "UniDet Target1" },
        { 306, "Lfo1 Target12 P" },   // "Lfo1 Target12 Phase Offset" cut to 15 bytes
        { 400, "Lfo3 Target6 Lo" },
        { 780, "Filter Smoothne" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.name, host->getParameterName (c.id)) << c.id;

    int automatable = 0;

    for (int id = 0; id < host->getNumParameters(); ++id)
    {
        // With the terminating zero, 15 and 23 bytes fill buffers of 16 and 24.
        EXPECT_LE (host->getParameterName (id).size(), 15u) << id;
        EXPECT_LE (host->getParameterText (id).size(), 23u) << id;
        EXPECT_EQ ("", host->getParameterLabel (id)) << id;
        automatable += host->canBeAutomated (id) ? 1 : 0;
    }

    // The remaining 213 of the 781 parameters must report that they cannot be automated.
    EXPECT_EQ (568, automatable);
    EXPECT_EQ ("No Target", host->getParameterText (47));
}
