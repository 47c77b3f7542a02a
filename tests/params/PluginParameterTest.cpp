/*
 * Checks how parameters turn normalised values into display text, how selector values encode
 * target ids, how linked copies relate to their parents and how an oscillator's display shape is
 * computed. The fixture gives each test a fresh model and finds parameters by name; tables of
 * cases are then run through setValue() and getText(). Some texts depend on other parameters of
 * the same model, such as a Sync switch, or on the sample rate, so those have to be set before the
 * text is read.
 */
#include "params/ParameterModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace
{
    const double notANumber = std::numeric_limits<double>::quiet_NaN();

    class PluginParameterTest : public ::testing::Test
    {
    protected:
        PluginParameter& byName (const std::string& name)
        {
            for (auto* p : model.parameterTable)
                if (p->name == name)
                    return *p;

            // ADD_FAILURE does not end the test, so a valid reference still has to be returned;
            // the first parameter serves for that.
            ADD_FAILURE() << "no parameter " << name;
            return *model.parameterTable[0];
        }

        ParameterModel model;
    };

    struct TextCase
    {
        const char* parameter;
        double value;
        std::vector<std::pair<const char*, double>> settings;   // set first
        const char* expected;
    };
}

TEST_F (PluginParameterTest, ValueTextsByDisplayType)
{
    // Each display type has its own mapping. Cents run from -50 to 50, so 0.25 gives -50 + 0.25 *
    // 100 = -25; the gains square the value, so 0.5 shows 0.25 and 0.001 shows 1e-06. The "LPF Fc"
    // entry relies on the fixture's model not having been given a sample rate. The Lfo2 pair at
    // 0.5 and 0.49 fixes the point where Sync switches from hertz to beat labels.
    const TextCase cases[] =
    {
        { "SPM Center",            0.00015873, {}, "0.00015873 Value" },
        { "Osc1 Semitones",        0.5,        {}, "0 Semitones" },
        { "Osc1 Semitones",        0.0,        {}, "-12 Semitones" },
        { "Osc1 Octave",           0.625,      {}, "0 Octave" },    // 0.5 rounds to even
        { "Osc1 Octave",           0.875,      {}, "2 Octave" },    // 1.5 rounds to even
        { "Osc1 SPM DC",           0.5,        {}, "0 " },          // empty units keep the blank
        { "Osc1 Noise",            1.5,        {}, "1 Amount" },    // limited to -1..1
        { "LPF OnOff",             0.5,        {}, "Off" },
        { "Osc1 Cents",            0.25,       {}, "-25 Cents" },
        { "Osc1 Cents",            1.0,        {}, "50 Cents" },
        { "Master Gain",           0.5,        {}, "0.25" },
        { "Osc1 Gain",             0.001,      {}, "1e-06" },
        { "Note Mode",             0.25,       {}, "Poly" },        // 2v = 0.5 rounds to even
        { "Note Mode",             0.75,       {}, "Mono(Legato)" },
        { "UniDet Target1",        0.0,        {}, "No Target" },
        { "UniDet Target1",        1.0 / 781,  {}, "Osc1 Wavetype" },
        { "UniDet Target1",        1.0,        {}, "Filter Smoothness" },
        { "Portamento Sync Range", 1.0,        {}, "8x" },
        { "LPF Fc",                0.5,        {}, "Uknown because no sample rate set" },
        { "Lfo1 Wavetype",         1.0,        {}, "ZPH2" },
        { "Lfo1 Swing",            0.5,        {}, "2 Ratio" },
        { "LPF Q",                 0.25,       {}, "0.25 " },
        { "Unison Voices",         0.0,        {}, "1 Voices" },
        { "Unison Voices",         1.0 / 3,    {}, "2 Voices" },
        { "Unison Voices",         2.0 / 3,    {}, "4 Voices" },
        { "Max Polyphony",         1.0,        {}, "8 Voices" },
        { "Up Bend Range",         1.0,        {}, "12 Half-Steps" },
        { "Down Bend Range",       1.0,        {}, "24 Half-Steps" },
        { "Osc1 Pan",              0.0,        {}, "-1" },
        { "SPM Osc2 Lock",         1.0,        {}, "4" },
        { "Env4 Sync",             0.5,        {}, "2x" },
        { "Filter Smoothness",     0.5,        {}, "0.5 Amount" },

        // LFO rates: hertz, or beat labels of the row the Sync Range selects.
        { "Lfo1 Rate", 0.5, {}, "1 Hz" },
        { "Lfo1 Rate", 0.0, {}, "0.01 Hz" },
        { "Lfo1 Rate", 1.0, { { "Lfo1 Sync", 1.0 }, { "Lfo1 Sync Range", 1.0 } }, "16 Ppb" },
        { "Lfo1 Rate", 0.5, { { "Lfo1 Sync", 1.0 } }, "1 Ppb" },
        { "Lfo2 Rate", 0.5, { { "Lfo2 Sync", 0.5 }, { "Lfo2 Sync Range", 0.3 } }, "3/2 Ppb" },
        { "Lfo2 Rate", 0.5, { { "Lfo2 Sync", 0.49 }, { "Lfo2 Sync Range", 0.3 } }, "1 Hz" },

        // Portamento time: seconds on the time curve, or beats.
        { "Portamento Time", 0.0, {}, "0 Seconds" },
        { "Portamento Time", 0.5, {}, "1.54782 Seconds" },
        { "Portamento Time", 1.0, { { "Portamento Sync", 1.0 }, { "Portamento Sync Range", 0.6 } }, "8 Beats" },

        // Envelope times: the envelope's own Sync chooses seconds or the beat row.
        { "Env4 Attack", 0.996, {}, "Infinite Seconds" },
        { "Env4 Attack", 0.0,   {}, "0 Seconds" },
        { "Env4 Attack", 0.5,   {}, "1.54782 Seconds" },
        { "Env4 Attack", 0.005, { { "Env4 Sync", 0.25 } }, "0 Beats" },
        { "Env4 Attack", 0.02,  { { "Env4 Sync", 0.25 } }, "1/4 Beats" },
        { "Env4 Attack", 1.0,   { { "Env4 Sync", 0.25 } }, "2 Beats" },
        { "Env4 Attack", 1.0,   { { "Env4 Sync", 1.0 } },  "16 Beats" },
        { "Env4 Attack", 0.5,   { { "Env4 Sync", 0.75 } }, "3 Beats" },
        { "Env4 Release", 0.5,  { { "Env4 Sync", 0.05 } }, "1 Beats" },
        { "Env4 Release", 0.444, { { "Env4 Sync", 0.05 } }, "2/3 Beats" },     // ninth steps truncate: 3.49
        { "Env1 Decay", 0.5,    { { "Env4 Sync", 1.0 } },  "1.54782 Seconds" },   // another envelope's Sync
    };

    for (const auto& c : cases)
    {
        // Without this, a Sync set by one case would turn the seconds of a later case into beats.
        for (auto* p : model.parameterTable)     // every case starts at the defaults
            p->setValue (p->defaultValue);

        for (const auto& [name, value] : c.settings)
            byName (name).setValue (value);

        auto& p = byName (c.parameter);
        p.setValue (c.value);
        // The stored value, the lookup by id and the explicitly passed value have to give the same
        // text.
        EXPECT_EQ (c.expected, p.getText()) << c.parameter << " at " << c.value;
        EXPECT_EQ (c.expected, model.getParameterText (p.id)) << c.parameter;
        EXPECT_EQ (c.expected, p.getText (c.value)) << c.parameter;
    }
}

// One reference is used across all rates: the text comes from the model's current settings, so
// changing the rate is enough. At 32000 Hz the top is 32000 * 20000 / 44100 = 14512.47, shown with
// six significant digits.
TEST_F (PluginParameterTest, CutoffTextFollowsTheSampleRate)
{
    struct Case { double sampleRate; double value; const char* expected; };

    const Case cases[] =
    {
        { 44100.0, 0.0, "7 Hz" },
        { 44100.0, 1.0, "20000 Hz" },
        { 48000.0, 0.0, "7 Hz" },
        { 48000.0, 1.0, "20000 Hz" },
        { 32000.0, 1.0, "14512.5 Hz" },     // below 44.1 kHz the top stays 20000/44100 of the rate
    };

    auto& cutoff = byName ("HPF Fc");

    for (const auto& c : cases)
    {
        model.setSampleRateSettings (SampleRateSettings::forRate (c.sampleRate));
        EXPECT_EQ (c.expected, cutoff.getText (c.value)) << c.sampleRate << " Hz, " << c.value;
    }
}

TEST_F (PluginParameterTest, ValuesOutsideTheRangeStayInsideTheLists)
{
    struct Case { const char* parameter; double value; const char* expected; };

    // Lists and selectors treat excess differently: a list stops at its nearest end, so 1.5 gives
    // the last entry, whereas a selector outside 0 to 1 falls back to no target instead of naming
    // a wrong one. NaN cannot be ordered, so it needs a defined result of its own; for Semitones
    // that is 0, the middle, and not the lowest step.
    const Case cases[] =
    {
        { "Note Mode",       1.5,  "Mono(Legato)" },
        { "Note Mode",       -1.0, "Poly" },
        { "Note Mode",       notANumber,  "Poly" },
        { "Lfo1 Wavetype",   7.0,  "ZPH2" },
        { "UniDet Target1",  1.5,  "No Target" },
        { "UniDet Target1",  -0.2, "No Target" },
        { "UniDet Target1",  notANumber,  "No Target" },
        { "Osc1 Semitones",  notANumber,  "0 Semitones" },
        { "Unison Voices",   notANumber,  "1 Voices" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.expected, byName (c.parameter).getText (c.value)) << c.parameter << " at " << c.value;

    // The beat rows are limited in the same way: 4.0 stays on the last label and NaN falls to the
    // first.
    byName ("Env4 Sync").setValue (1.0);
    EXPECT_EQ ("16 Beats", byName ("Env4 Attack").getText (4.0));
    EXPECT_EQ ("0 Beats", byName ("Env4 Attack").getText (notANumber));

    byName ("Lfo1 Sync").setValue (1.0);
    EXPECT_EQ ("2 Ppb", byName ("Lfo1 Rate").getText (3.0));
}

TEST_F (PluginParameterTest, UnknownDisplayTypeShowsNothing)
{
    // No text format handles this display type, and the result is an empty string rather than an
    // error.
    PluginParameter p (0.5, 24, model, nullptr);
    EXPECT_EQ ("", p.getText());
}

TEST_F (PluginParameterTest, SyncedDisplayTypesStartAtTheirOwnDefaults)
{
    struct Case { int displayType; double passed; double expected; bool synced; };

    // 0.9 differs from the defaults of the synced types, so it shows that they ignore the
    // argument, both for the current value and for the default, while valueUnits keeps it.
    const Case cases[] =
    {
        { DisplayType::lfoRate,    0.9, 0.5, true },
        { DisplayType::portaTime,  0.9, 0.0, true },
        { DisplayType::envTime,    0.9, 0.0, true },
        { DisplayType::valueUnits, 0.9, 0.9, false },
    };

    for (const auto& c : cases)
    {
        PluginParameter p (c.passed, c.displayType, model, nullptr);
        EXPECT_EQ (c.expected, p.getValue()) << c.displayType;
        EXPECT_EQ (c.expected, p.defaultValue) << c.displayType;
        EXPECT_EQ (c.synced, p.synced) << c.displayType;
        EXPECT_EQ (-1, p.id);
        EXPECT_EQ (-1, p.routeIndex);
    }
}

TEST_F (PluginParameterTest, LinkedCopyTakesItsParentsIdentityButKeepsItsOwnValue)
{
    auto& gain = byName ("Osc2 Gain");
    // Unlike the copy's 0.7, so a value taken over from the parent would show.
    gain.setValue (0.3);

    PluginParameter copy (0.7, gain.displayType, model, &gain);
    EXPECT_EQ (&copy, gain.children.back());
    EXPECT_EQ ("Osc2 Gain", copy.name);
    EXPECT_EQ ("dB", copy.units);
    EXPECT_EQ (gain.id, copy.id);
    EXPECT_EQ (1.0, copy.defaultValue);
    EXPECT_EQ (0.7, copy.getValue());
    EXPECT_EQ (ParamKind::none, copy.kind);
    EXPECT_EQ (-1, copy.sourceInstance);

    // The constructor has put the address of copy, a local object, into the parent's list. It must
    // leave the list before the scope ends, or the model would keep a dangling pointer. The checks
    // above are EXPECTs, so a failing one still lets the test reach this line.
    gain.children.pop_back();
}

TEST_F (PluginParameterTest, MirrorCopiesOfSyncedTimesShowWhatTheirParentsShow)
{
    byName ("Env4 Sync").setValue (1.0);
    byName ("Lfo3 Sync").setValue (1.0);
    byName ("Lfo3 Sync Range").setValue (1.0);

    for (const auto* name : { "Env4 Attack", "Lfo3 Rate" })
    {
        // Only the copy is set to 1.0; the parent is merely asked for the text of that value. The
        // check for "16" rules out that both agree on an unsynced text, since the rows chosen
        // above end in 16.
        auto& copy = *byName (name).children.front();
        copy.setValue (1.0);
        EXPECT_EQ (byName (name).getText (1.0), copy.getText()) << name;
        EXPECT_EQ ("16", copy.getText().substr (0, 2)) << name;
    }
}

TEST (TargetIndex, SelectorValuesAndTargetIdsConvertBothWays)
{
    // A selector value is the target id plus one, in steps of 1/781, with step 0 for no target.
    // 0.4 / 781 rounds to step 0, 1.0 / 781 is step 1 and so id 0, and 1.001 lands on step 782,
    // past the end.
    EXPECT_EQ (noTargetIndex, targetIndexFromValue (0.0));
    EXPECT_EQ (noTargetIndex, targetIndexFromValue (0.4 / 781));
    EXPECT_EQ (0, targetIndexFromValue (1.0 / 781));
    EXPECT_EQ (780, targetIndexFromValue (1.0));
    EXPECT_EQ (noTargetIndex, targetIndexFromValue (1.001));
    EXPECT_EQ (noTargetIndex, targetIndexFromValue (-0.5));
    EXPECT_EQ (noTargetIndex, targetIndexFromValue (std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ (noTargetIndex, targetIndexFromValue (std::numeric_limits<double>::infinity()));

    // In the other direction ids are limited: negative ones become 0.0, and 900 ends at 1.0 like
    // 780, the last id.
    EXPECT_EQ (0.0, targetIndexToValue (-1));
    EXPECT_EQ (0.0, targetIndexToValue (-5));
    EXPECT_EQ (0.0, targetIndexToValue (noTargetIndex));
    EXPECT_EQ (1.0, targetIndexToValue (780));
    EXPECT_EQ (1.0, targetIndexToValue (900));

    // Each id has to survive the trip through a double, as division by 781 is rarely exact.
    for (int id = 0; id < numParameters; ++id)
        ASSERT_EQ (id, targetIndexFromValue (targetIndexToValue (id)));
}

TEST_F (PluginParameterTest, SelectorReportsItsTarget)
{
    auto& selector = byName ("Key Target3");
    EXPECT_EQ (noTargetIndex, selector.getTargetIndex());

    // Id 28 is stored as 29 / 781, and the selector's text is then the name of its target.
    selector.setValue (targetIndexToValue (28));
    EXPECT_EQ (28, selector.getTargetIndex());
    EXPECT_EQ ("LPF Fc", selector.getText());
}

TEST (HostValues, AreLimitedBeforeTheyAreStored)
{
    // NaN compares false with both limits, so a plain range check would let it through; it has to
    // come out as 0.
    const std::pair<float, float> cases[] =
    {
        { 0.25f, 0.25f }, { 0.0f, 0.0f }, { 1.0f, 1.0f }, { -0.5f, 0.0f }, { 1.5f, 1.0f },
        { std::numeric_limits<float>::quiet_NaN(), 0.0f }, { std::numeric_limits<float>::infinity(), 1.0f },
    };

    for (const auto& [in, out] : cases)
        EXPECT_EQ (out, ParameterModel::sanitiseHostValue (in)) << in;
}

TEST_F (PluginParameterTest, WaveDisplayShape)
{
    struct Case { double wavetype, symmetry, polarity, x, expected; };

    // At symmetry 0.5 the TriSaw rises during the first half: x = 0.25 gives -1 + 2 * 0.25 / 0.5 =
    // 0, and x = 0.75 is halfway down again. Symmetry 0 or 1 leaves one side without width, and
    // the shape still has to give a finite value there. A polarity above 0.5 flips the sign.
    const Case cases[] =
    {
        { 0.5,  0.5, 0.0, 0.25,  1.0 },     // Pulse
        { 0.5,  0.5, 0.0, 0.75, -1.0 },
        { 0.5,  0.5, 1.0, 0.25, -1.0 },
        { 0.0,  0.5, 0.0, 0.0,  -1.0 },     // TriSaw
        { 0.0,  0.5, 0.0, 0.25,  0.0 },
        { 0.0,  0.5, 0.0, 0.5,   1.0 },
        { 0.0,  0.5, 0.0, 0.75,  0.0 },
        { 0.0,  0.5, 0.5, 0.0,  -1.0 },     // a polarity of exactly 0.5 is positive
        { 0.0,  0.5, 1.0, 0.0,   1.0 },
        { 0.2,  0.5, 0.0, 0.25,  0.0 },
        { 0.25, 0.5, 0.0, 0.25,  1.0 },     // Trapezoid
        { 0.45, 0.5, 0.0, 0.25,  1.0 },
        { 0.65, 0.5, 0.0, 0.75,  0.0 },
        { 0.9,  0.5, 1.0, 0.75,  0.0 },
        { 0.9,  0.5, 1.0, 0.25, -1.0 },
        { 0.0,  1.0, 0.0, 0.5,   0.0 },     // a full symmetry has no falling part
        { 0.0,  1.0, 0.0, 1.0,   1.0 },
        { 0.9,  1.0, 1.0, 1.0,  -1.0 },
        { 0.0,  0.0, 0.0, 0.0,   1.0 },
    };

    auto& oscillator = *model.soundParams->osc2;

    for (const auto& c : cases)
    {
        oscillator.wavetype->setValue (c.wavetype);
        oscillator.symmetry->setValue (c.symmetry);
        oscillator.polarity->setValue (c.polarity);
        EXPECT_DOUBLE_EQ (c.expected, oscillator.shapeValueAt (c.x))
            << "w " << c.wavetype << ", s " << c.symmetry << ", p " << c.polarity << ", x " << c.x;
    }
}
