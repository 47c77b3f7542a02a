// The three factory banks: generated from their recipes, valid by the processor's own
// rules, and, through the engine, each designed program a sound of its own.
#include "platform/CrtRandom.h"
#include "ProgramXmlTestSupport.h"

#include "bankgen/BankBuilder.h"
#include "bankgen/RecipeBook.h"
#include "bankgen/ValueText.h"
#include "params/SyncTables.h"
#include "processor/DocumentReader.h"
#include "processor/FactoryBanks.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>

namespace
{
    constexpr int numBanks = ZphsynthAAudioProcessor::numBanks;
    constexpr int programsPerBank = ZphsynthAAudioProcessor::programsPerBank;
    constexpr int maxRoutesPerTarget = 6;

    // Bank 3 holds default programs at positions 19 to 69, counting from 1.
    constexpr int bank3 = 2;
    // Indices from 0 with both ends included: positions 19 to 69 become 18 to 68, which makes 51
    // programs.
    constexpr int firstDefaultProgram = 18, lastDefaultProgram = 68;

    bool isDesigned (int bank, int program)
    {
        return bank != bank3 || program < firstDefaultProgram || program > lastDefaultProgram;
    }

    juce::File committedBankFile (int bank)
    {
        return juce::File (QUORVANE_FACTORY_BANK_FOLDER).getChildFile (BankBuilder::bankFileName (bank));
    }

    // Takes the program by its position among the bank's children. No step is checked for null, so
    // the document must have a Bank element with a child at that position that holds a Program
    // element.
    const juce::XmlElement& programBody (const juce::XmlElement& bankDocument, int program)
    {
        return *bankDocument.getChildByName ("Bank")->getChildElement (program)->getChildByName ("Program");
    }

    /** A route as a program stores it: its drawer entry and what it selects. */
    struct StoredRoute
    {
        // The parameter id of the assignment, the parameter id it modulates and the modulation
        // source it belongs to; -1 stands for none.
        int selector = -1;
        int target = -1;
        int slot = -1;
    };

    //==============================================================================
    constexpr double sampleRate = 44100.0;
    constexpr int blockSize = 512;
    constexpr int noteC3 = 48, noteC5 = 72;          // middle C is C4, note 60
    constexpr juce::uint8 playingVelocity = 100;
    constexpr double holdSeconds = 1.2;
    constexpr double releaseMarginSeconds = 0.25;
    constexpr double secondsPerBeat = 0.5;           // the tempo without a host, 120 BPM

    constexpr float audibleLevel = 0.01f;            // -40 dBFS
    constexpr float loudestLevel = 1.9952623f;       // +6 dBFS
    constexpr float silentLevel = 1.0e-4f;           // -80 dBFS
    constexpr double largestDcShare = 0.01;
    constexpr double smallestFingerprintDistanceDb = 1.0;

    // Both channels have the same length, and an index is a sample's time since the note began.
    // The note-off position divides the held part from the release.
    struct Rendering
    {
        std::vector<float> left, right;
        int noteOffSample = 0;

        size_t size() const  { return left.size(); }
    };

    // Looks at samples from the first index up to, but not including, the second, which must not
    // exceed the rendering's size. A NaN sample loses each comparison and so leaves the peak
    // unchanged, which is why allFinite has to be asked separately.
    float peakOf (const Rendering& rendering, size_t from, size_t to)
    {
        float peak = 0.0f;

        for (size_t i = from; i < to; ++i)
            peak = std::max ({ peak, std::abs (rendering.left[i]), std::abs (rendering.right[i]) });

        return peak;
    }

    bool allFinite (const Rendering& rendering)
    {
        const auto finite = [] (float x) { return std::isfinite (x); };
        return std::all_of (rendering.left.begin(), rendering.left.end(), finite)
            && std::all_of (rendering.right.begin(), rendering.right.end(), finite);
    }

    /** The sample after the last one at or above the silent level. */
    size_t endOfSound (const Rendering& rendering)
    {
        // Counts down with the index one above the sample it reads, so the unsigned counter can
        // stop at 0 without wrapping. A rendering that stays below the level gives 0.
        for (size_t i = rendering.size(); i > 0; --i)
            if (std::abs (rendering.left[i - 1]) >= silentLevel || std::abs (rendering.right[i - 1]) >= silentLevel)
                return i;

        return 0;
    }

    /** The largest share of a channel's RMS that its mean makes up, while the note sounds. */
    double dcShare (const Rendering& rendering)
    {
        // Only the part up to the last audible sample counts. Trailing silence would lower the
        // mean faster than the RMS: with three quarters of the samples silent, the share would
        // come out at half its real value.
        const auto count = endOfSound (rendering);
        double largest = 0.0;

        for (const auto* channel : { &rendering.left, &rendering.right })
        {
            double sum = 0.0, squares = 0.0;

            for (size_t i = 0; i < count; ++i)
            {
                sum += (*channel)[i];
                squares += (double) (*channel)[i] * (*channel)[i];
            }

            const auto rms = std::sqrt (squares / (double) count);

            // A constant offset gives a share of 1, a wave that is symmetric about zero gives 0.
            // For a rendering without sound the count is 0 and the RMS is NaN, which fails this
            // comparison, so the share stays 0.
            if (rms > 0.0)
                largest = std::max (largest, std::abs (sum / (double) count) / rms);
        }

        return largest;
    }

    //==============================================================================
    /** What a rendering sounds like, coarsely: its level over time and the spread of its
        energy over the spectrum while the key is held, both in dB. */
    class Fingerprint
    {
    public:
        // The 52 levels come first and the 24 bands after them, so two fingerprints made this way
        // hold the same quantity at the same index.
        explicit Fingerprint (const Rendering& rendering)
        {
            addLevels (rendering);
            addBands (rendering);
        }

        // The mean absolute difference in dB over all entries. Both sides must have been built
        // from the same number of renderings, because the loop runs over this object's size and
        // reads the other at the same index.
        double distanceTo (const Fingerprint& other) const
        {
            double sum = 0.0;

            for (size_t i = 0; i < values.size(); ++i)
                sum += std::abs (values[i] - other.values[i]);

            return sum / (double) values.size();
        }

        // Puts another note's entries after the existing ones: two notes give 152 entries, and
        // each note has equal weight in the distance.
        void append (const Fingerprint& other)
        {
            values.insert (values.end(), other.values.begin(), other.values.end());
        }

    private:
        static constexpr int frameLength = 2048;
        static constexpr int numFrames = 52;            // 2.4 s
        static constexpr int numBands = 24;
        static constexpr double lowestBandHz = 40.0, highestBandHz = 16000.0, bandQ = 4.0;
        static constexpr double floorDb = -90.0;

        static double toDb (double power)
        {
            // The tiny addend keeps the logarithm finite for zero power, giving -300 dB, which is
            // then raised to the floor. Differences below -90 dB therefore do not count towards a
            // distance.
            return std::max (floorDb, 10.0 * std::log10 (power + 1.0e-30));
        }

        void addLevels (const Rendering& rendering)
        {
            // The number of frames is fixed, whatever the rendering's length. Frames past its end
            // add no power and come out at the floor, so a short sound still differs from a long
            // one and the entries stay aligned.
            for (int frame = 0; frame < numFrames; ++frame)
            {
                double power = 0.0;

                for (int i = frame * frameLength; i < (frame + 1) * frameLength && (size_t) i < rendering.size(); ++i)
                    power += 0.5 * ((double) rendering.left[(size_t) i] * rendering.left[(size_t) i]
                                    + (double) rendering.right[(size_t) i] * rendering.right[(size_t) i]);

                // Divides by the full frame length even when the rendering ends inside the frame,
                // so the absent samples count as silence.
                values.push_back (toDb (power / frameLength));
            }
        }

        /** Band energies from band-pass filters on the held part, relative to the total,
            so that level and tone count separately. */
        void addBands (const Rendering& rendering)
        {
            // The first 0.1 s, 4410 samples, is left out of the energy, which keeps the attack and
            // the filters' own settling from colouring the spectrum.
            const auto start = (size_t) (0.1 * sampleRate), end = (size_t) rendering.noteOffSample;
            std::vector<double> energies;
            double total = 0.0;

            for (int band = 0; band < numBands; ++band)
            {
                // The centres are spaced evenly in pitch: from 40 Hz for band 0 to 16 kHz for band
                // 23, each about 1.3 times the one before.
                const auto hz = lowestBandHz * std::pow (highestBandHz / lowestBandHz, band / (numBands - 1.0));
                const auto w = juce::MathConstants<double>::twoPi * hz / sampleRate;
                const auto alpha = std::sin (w) / (2.0 * bandQ);
                const auto a0 = 1.0 + alpha;
                // A second-order band-pass with a gain of 1 at its centre. Its middle input
                // coefficient is zero and its last is -b0, which is why the difference equation
                // below has only two input terms.
                const double b0 = alpha / a0, a1 = -2.0 * std::cos (w) / a0, a2 = (1.0 - alpha) / a0;

                double x1 = 0, x2 = 0, y1 = 0, y2 = 0, energy = 0;

                // The filter runs from the first sample although the energy is summed only from
                // start on, so its memory is already filled when the measuring begins.
                for (size_t i = 0; i < end; ++i)
                {
                    const double x = 0.5 * ((double) rendering.left[i] + rendering.right[i]);
                    const double y = b0 * x - b0 * x2 - a1 * y1 - a2 * y2;
                    // The older values must be moved before the newer ones are overwritten; the
                    // other order would leave both delays holding the same sample.
                    x2 = x1; x1 = x; y2 = y1; y1 = y;

                    if (i >= start)
                        energy += y * y;
                }

                energies.push_back (energy);
                total += energy;
            }

            // Each band is set against the sum of all bands. Halving the amplitude lowers the
            // levels by about 6 dB and leaves these entries practically unchanged.
            for (const auto energy : energies)
                values.push_back (toDb (energy / (total + 1.0e-30)));
        }

        std::vector<double> values;
    };
}

//==============================================================================
TEST (FactoryBankDocuments, TheCommittedDocumentsAreTheGeneratorsOutputByteForByte)
{
    const auto generated = BankBuilder::generateFactoryBanks (juce::File (QUORVANE_BANK_RECIPE_FOLDER));
    // Two generated files are expected for each bank. Checking the number keeps the loop below
    // from passing on an empty or shortened result.
    ASSERT_EQ ((size_t) numBanks * 2, generated.size());

    for (const auto& [name, data] : generated)
    {
        const auto file = juce::File (QUORVANE_FACTORY_BANK_FOLDER).getChildFile (name);
        juce::MemoryBlock committed;
        ASSERT_TRUE (file.loadFileAsData (committed)) << file.getFullPathName();
        EXPECT_TRUE (committed == data) << name << " differs from its recipes: run the target factory-banks";
    }
}

TEST (FactoryBankDocuments, TheGeneratorStopsAtWhatTheProcessorOrTheRecipesRefuse)
{
    struct Case
    {
        const char* what;
        const char* recipe;
        const char* message;
    };

    // Each message is only a fragment that the error text has to contain, so the wording around it
    // may change. The fragment must name the particular cause, or a case could pass because of
    // some unrelated refusal.
    const Case cases[] =
    {
        { "a seventh route on one target",
          "UniDet -> LPF Fc\nRand -> LPF Fc\nKey -> LPF Fc\nVel -> LPF Fc\nLfo1 -> LPF Fc\nLfo2 -> LPF Fc\nLfo3 -> LPF Fc",
          "refused the route Lfo3 Target1 -> LPF Fc" },
        { "a free-running LFO's rate under a per-voice LFO",
          "Lfo1 Freerun = On\nLfo2 -> Lfo1 Rate", "refused the route Lfo2 Target1 -> Lfo1 Rate" },
        { "a setting the envelope does not have", "Env1 Hold = 100 ms", "refused Env1 Hold" },
        { "a map of a route the program does not assign", "Env1 Target1 Low Map = 0.2", "does not assign" },
        { "an unknown parameter", "LPF Cutoff = 0.5", "no parameter is named \"LPF Cutoff\"" },
        { "a value outside a parameter's range", "Osc1 Octave = +3 oct", "lies outside the range" },
        { "a time on a synced envelope", "Env4 Sync = 1x\nEnv4 Decay = 200 ms", "given in beats" },
        { "a route onto a plain setting", "Env1 -> Note Mode", "cannot be modulated" },
    };

    const TemporaryFolder temporary;
    // One builder serves all the cases, so a refused bank must not keep it from giving the right
    // message for the next one.
    BankBuilder builder;

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.what);
        const auto file = temporary.folder.getChildFile ("Refused.txt");
        // A whole bank around the one faulty program: the recipe is its body and the defaults line
        // fills the positions after it, so that nothing but the recipe gives a reason to refuse.
        ASSERT_TRUE (file.replaceWithText (juce::String ("program Refused\n    category Tests\n") + testCase.recipe
                                           + "\nend\ndefaults init2 .. init75\n"));

        try
        {
            // Reading and building stand in the same try block because either may refuse the
            // recipe. Getting past this line means that neither threw, which is itself the
            // failure.
            builder.build (0, RecipeBook::readBank (file.getFullPathName().toStdString()));
            ADD_FAILURE() << "the bank was built";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_NE (std::string (error.what()).find (testCase.message), std::string::npos) << error.what();
        }
    }
}

//==============================================================================
using RecipeValues = ProcessorFixture;

TEST_F (RecipeValues, ReadAsTheParametersShowThem)
{
    // What the parameter shows: a number (matched within 0.1 %) and the text after it,
    // or for a choice (no number) its whole text.
    constexpr double choice = std::numeric_limits<double>::quiet_NaN();

    // The rest includes the space before the unit: "1200 Hz" splits into 1200 and " Hz". A bare
    // number, such as a gain, has an empty rest.
    struct Case
    {
        const char* parameter;
        const char* recipeText;
        double shownNumber;
        const char* shownRest;
    };

    const Case cases[] =
    {
        { "Osc1 Octave", "+1 oct", 1, " Octave" },
        { "Osc2 Semitones", "-5 st", -5, " Semitones" },
        { "Osc2 Cents", "+7 ct", 7, " Cents" },
        { "Osc1 Gain", "-6 dB", 0.501187, "" },
        { "Osc1 Pan", "left 0.4", -0.4, "" },
        { "Osc1 Noise", "pink 0.3", -0.3, " Amount" },
        { "LPF Fc", "1.2 kHz", 1200, " Hz" },
        { "HPF Fc", "25 Hz", 25, " Hz" },
        { "Env1 Release", "250 ms", 0.25, " Seconds" },
        { "Env1 Attack", "3 s", 3, " Seconds" },
        { "Portamento Time", "90 ms", 0.09, " Seconds" },
        { "Lfo1 Rate", "5.5 Hz", 5.5, " Hz" },
        { "Lfo1 Swing", "ratio 2", 2, " Ratio" },
        { "Unison Voices", "4 voices", 4, " Voices" },
        { "Up Bend Range", "2 st", 2, " Half-Steps" },
        { "Oscillator Mode", "1", choice, "1" },
        { "SPM Osc2 Lock", "1/3", choice, "1/3" },
        { "Lfo2 Wavetype", "S/H", choice, "S/H" },
        { "Lfo2 Rate", "4 ppb", 4, " Ppb" },             // Lfo2 synced, range 2x
        { "Env4 Decay", "3/2 beats", choice, "3/2 Beats" }  // Env4 synced at 1x
    };

    model().setSampleRateSettings (SampleRateSettings::forRate (44100.0));
    // The synced cases depend on these settings, so they are made before the loop: they turn the
    // rate of Lfo2 into pulses and the decay of Env4 into beats.
    processor->setParameter (idOf ("Lfo2 Sync"), 1.0f);
    processor->setParameter (idOf ("Lfo2 Sync Range"), 1.0f / 3.0f);
    processor->setParameter (idOf ("Env4 Sync"), 0.25f);

    // Lets the parser look up the current value of other parameters, since what a text means can
    // depend on them, as a synced envelope's time does.
    const ValueText::ValueOf valueOf = [this] (int id) { return parameter (id).getValue(); };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.parameter);
        const auto id = idOf (testCase.parameter);
        processor->setParameter (id, (float) ValueText::parse (id, testCase.recipeText, valueOf));
        const auto shown = parameter (id).getText();

        // NaN marks a choice and is equal to nothing, not even itself, so it has to be found with
        // isnan and not by comparison.
        if (std::isnan (testCase.shownNumber))
        {
            EXPECT_EQ (testCase.shownRest, shown);
            continue;
        }

        // Without a space, find gives npos and substr takes the whole text, so the rest below is
        // empty.
        const auto number = shown.substr (0, shown.find (' '));
        // The tolerance follows the size of the number, 1.2 for 1200 Hz and 0.00025 for 0.25 s. It
        // needs the absolute value because some expected numbers are negative, and a negative
        // tolerance could not be met.
        EXPECT_NEAR (testCase.shownNumber, std::stod (number), std::abs (testCase.shownNumber) * 1.0e-3) << shown;
        EXPECT_EQ (testCase.shownRest, shown.substr (number.size())) << shown;
    }
}

//==============================================================================
class FactoryBankPrograms : public ProcessorFixture
{
public:
    void SetUp() override
    {
        // The base class has to make the processor before banks can be loaded into it. A failed
        // assertion in SetUp keeps the test body from running, so the tests can rely on all the
        // banks being present.
        ProcessorFixture::SetUp();

        for (int bank = 0; bank < numBanks; ++bank)
        {
            const auto document = FactoryBanks::parse (bank);
            ASSERT_NE (document, nullptr) << "factory bank " << bank + 1 << " is not compiled into the plug-in";
            ASSERT_TRUE (processor->loadBankXml (document.get(), bank, ZphsynthAAudioProcessor::defaultBankName (bank),
                                                 false, true))
                << "factory bank " << bank + 1 << " was refused: " << ProcessorTestAccess::bankLoadError (*processor);
        }
    }

    juce::String nameOf (int bank, int program) const
    {
        return storage().getName (bank, program);
    }

    // Follows the drawer's order, which the rule tests depend on. The ids and values are parallel
    // lists: entry i of one belongs to entry i of the other. An entry that selects no target keeps
    // a negative target index.
    std::vector<StoredRoute> routesOf (int bank, int program) const
    {
        const auto& stored = storedProgram (bank, program);
        std::vector<StoredRoute> routes;

        for (size_t i = 0; i < stored.drawerIds.size(); ++i)
        {
            const auto selector = stored.drawerIds[i];
            routes.push_back ({ selector, targetIndexFromValue (stored.drawerValues[i]), parameter (selector).sourceSlot });
        }

        return routes;
    }

    /** The longest time any envelope that shapes an oscillator's level takes to release,
        taking the largest release its routes can give. */
    double releaseSeconds (int bank, int program) const
    {
        const auto& stored = storedProgram (bank, program);
        const auto routes = routesOf (bank, program);
        const std::set<int> gains { idOf ("Osc1 Gain"), idOf ("Osc2 Gain") };
        double longest = 0.0;

        for (int envelope = 0; envelope < ModSource::numEnvelopes; ++envelope)
        {
            const auto slot = ModSource::env1 + envelope;
            // An envelope counts only if one of its routes goes to an oscillator gain. One that
            // moves just a filter, for instance, does not decide when the sound ends.
            const bool shapesLevel = std::any_of (routes.begin(), routes.end(), [&] (const StoredRoute& route)
                                                  { return route.slot == slot && gains.count (route.target) > 0; });

            if (! shapesLevel)
                continue;

            const auto prefix = "Env" + std::to_string (envelope + 1);
            const auto releaseId = idOf ((prefix + " Release").c_str());
            auto release = stored.programValues[(size_t) releaseId];

            // A route onto the release time can move it anywhere between its two map ends, and
            // either end may be the higher one. With 0.3 stored and a map from 0.1 to 0.6, the
            // bound becomes 0.6.
            for (const auto& route : routes)
                if (route.target == releaseId)
                    release = std::max ({ release, stored.programValues[(size_t) mapOf (route.selector, RoutePart::lowMap)],
                                          stored.programValues[(size_t) mapOf (route.selector, RoutePart::highMap)] });

            const auto sync = (float) stored.programValues[(size_t) idOf ((prefix + " Sync").c_str())];
            longest = std::max (longest, envelopeSeconds ((float) release, sync));
        }

        return longest;
    }

    static double envelopeSeconds (float time, float sync)
    {
        // The five choices sit at 0, 0.25, 0.5, 0.75 and 1, and the limits lie halfway between
        // them, so a stored 0.25 gives choice 1 even if it is slightly off.
        const int choice = sync < 0.125f ? 0 : sync < 0.375f ? 1 : sync < 0.625f ? 2 : sync < 0.875f ? 3 : 4;
        const auto row = envelopeSyncRow (sync, choice);

        // A negative row means the envelope is not synced, so its time follows the ordinary curve
        // in seconds.
        if (row < 0)
            return timeCurve (time);

        if (time < 0.01f)
            return 0.0;

        // Rounds the time to one of nine steps, 0 at about 0.111 up to 8 at 1; 0.5 gives 4. Times
        // from 0.01 to the first step give a sum between -1 and 1, which the cast turns into 0, so
        // the index does not go negative.
        const auto position = (int) (((double) time - (double) 0.111111f) * 9.0 + 0.5);
        // The table counts in beats: a ratio of 1.5 lasts 0.75 s at this tempo.
        return syncRatioTable[row][position] * secondsPerBeat;
    }

    //==============================================================================
    void prepareToRender()
    {
        // Must come before the first call of play, which renders with the same sample rate and
        // block size.
        processor->prepareToPlay (sampleRate, blockSize);
    }

    /** One note at the playing velocity, held for holdSeconds and then given tailSeconds. */
    Rendering play (int note, double tailSeconds)
    {
        // The same random draws on this thread every time, so a program's fingerprint does
        // not depend on when the test runs.
        platform::crtSrand (1);

        Rendering rendering;
        const auto holdSamples = (int) (holdSeconds * sampleRate);
        const auto totalSamples = holdSamples + (int) (tailSeconds * sampleRate);
        rendering.noteOffSample = holdSamples;

        juce::AudioBuffer<float> block (2, blockSize);

        // Renders whole blocks only, so the result can be up to 511 samples longer than asked for.
        // Callers take the length from the rendering itself.
        for (int start = 0; start < totalSamples; start += blockSize)
        {
            juce::MidiBuffer midi;

            if (start == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, playingVelocity), 0);

            // True for exactly one block. The note ends at sample 52920, which falls in the block
            // starting at 52736, so the event gets offset 184 and the hold time is exact to the
            // sample.
            if (holdSamples >= start && holdSamples < start + blockSize)
                midi.addEvent (juce::MidiMessage::noteOff (1, note), holdSamples - start);

            processor->processBlock (block, midi);
            rendering.left.insert (rendering.left.end(), block.getReadPointer (0), block.getReadPointer (0) + blockSize);
            rendering.right.insert (rendering.right.end(), block.getReadPointer (1), block.getReadPointer (1) + blockSize);
        }

        return rendering;
    }

    /** Whether the engine sounds at all: the voices may not be connected yet. */
    bool engineSounds()
    {
        // A default program has no routes, so silence here points at the engine and not at a
        // program's design. The selection is left changed; callers must choose their own program
        // afterwards.
        processor->setCurrentProgram (bank3 * programsPerBank + firstDefaultProgram);
        return peakOf (play (noteC3, 0.3), 0, (size_t) (holdSeconds * sampleRate)) > 0.0f;
    }
};

//==============================================================================
TEST_F (FactoryBankPrograms, EachEmbeddedDocumentIsTheCommittedFile)
{
    for (int bank = 0; bank < numBanks; ++bank)
    {
        const auto embedded = FactoryBanks::parse (bank);
        const auto committed = DocumentReader::parseFile (committedBankFile (bank));
        ASSERT_NE (committed, nullptr);
        // The false makes the order of attributes count as well. The embedded document can be used
        // without a check because SetUp has already asserted that each bank parses.
        EXPECT_TRUE (embedded->isEquivalentTo (committed.get(), false)) << "bank " << bank + 1;
    }
}

TEST_F (FactoryBankPrograms, TheDocumentsHoldTheProgramsTheyAreKnownBy)
{
    const auto bank1 = DocumentReader::parseFile (committedBankFile (0));
    const auto& chase = programBody (*bank1, 0);
    EXPECT_EQ (juce::String ("AChaseScene"), chase.getStringAttribute ("ProgramName"));

    // Values are keyed by their position among the parameter elements and compared as text, so a
    // change in the written digits shows even where the number would round to the same float.
    const std::map<int, juce::String> settings { { 0, "0.5" }, { 2, "0.23923070699999998689" }, { 9, "1" }, { 10, "0.75" } };

    for (const auto& [id, value] : settings)
        EXPECT_EQ (value, chase.getChildByName ("Parameters")->getChildElement (id)->getStringAttribute ("Value")) << id;

    const auto* firstDrawerEntry = chase.getChildByName ("DrawerOrder")->getFirstChildElement();
    ASSERT_NE (firstDrawerEntry, nullptr);
    EXPECT_EQ (juce::String ("454"), firstDrawerEntry->getStringAttribute ("TargetID"));
    EXPECT_EQ (juce::String ("0.033290654420852661133"), firstDrawerEntry->getStringAttribute ("TargetVal"));
    // The same first drawer entry is checked again after loading, this time by parameter names,
    // which ties the stored number to the target it selects.
    const auto chaseRoutes = routesOf (0, 0);
    ASSERT_FALSE (chaseRoutes.empty());
    EXPECT_EQ (idOf ("Env1 Target1"), chaseRoutes.front().selector);
    EXPECT_EQ (idOf ("SPM Radius"), chaseRoutes.front().target);

    EXPECT_EQ (juce::String ("Container 5"), nameOf (bank3, 0));

    for (int program = firstDefaultProgram; program <= lastDefaultProgram; ++program)
    {
        SCOPED_TRACE (program);
        const auto& stored = storedProgram (bank3, program);
        // Names count from 1 and indices from 0, so index 18 is called init19.
        EXPECT_EQ ("init" + juce::String (program + 1), nameOf (bank3, program));
        EXPECT_TRUE (stored.drawerIds.empty());

        for (int id = 0; id < numParameters; ++id)
        {
            EXPECT_EQ (parameter (id).defaultValue, stored.programValues[(size_t) id]) << parameter (id).name;
            EXPECT_TRUE (stored.modderOrders.of (id).empty());
        }
    }
}

TEST_F (FactoryBankPrograms, OnlyBankTwoMapsTheModWheelMostlyOntoTheLowPass)
{
    const auto lowPass = idOf ("LPF Fc");
    int mappings = 0, lowPassMappings = 0;

    for (int bank = 0; bank < numBanks; ++bank)
    {
        for (int program = 0; program < programsPerBank; ++program)
        {
            const auto& stored = storedProgram (bank, program);
            SCOPED_TRACE (nameOf (bank, program));
            EXPECT_TRUE (stored.modderMutes.empty());

            // Index 1 is the second bank. The others must have no controller mappings at all, so
            // there is nothing more to look at in them.
            if (bank != 1)
            {
                EXPECT_TRUE (stored.programControllerParams.empty());
                continue;
            }

            for (size_t i = 0; i < stored.programControllerParams.size(); ++i)
            {
                // Controller 1 is the modulation wheel in the MIDI standard. The parameter and
                // number lists are parallel, so both are read at the same index.
                EXPECT_EQ (1, stored.programControllerNumbers[i]);
                ++mappings;
                lowPassMappings += stored.programControllerParams[i] == lowPass ? 1 : 0;
            }
        }
    }

    EXPECT_GT (mappings, 0);
    // Strictly more than half: 6 of 10 mappings pass, 5 of 10 do not.
    EXPECT_GT (2 * lowPassMappings, mappings);
}

TEST_F (FactoryBankPrograms, DesignedProgramsHaveDistinctNamesOfOneTo24Characters)
{
    // Shared by all the banks, so a name used in one bank may not return in another.
    std::set<juce::String> names;
    int designed = 0;

    for (int bank = 0; bank < numBanks; ++bank)
    {
        for (int program = 0; program < programsPerBank; ++program)
        {
            if (! isDesigned (bank, program))
                continue;

            const auto name = nameOf (bank, program);
            EXPECT_TRUE (name.length() >= 1 && name.length() <= 24) << name;
            EXPECT_TRUE (names.insert (name).second) << name << " is used twice";
            // The prefix belongs to the default programs; a designed program that carries it would
            // look like an empty one.
            EXPECT_FALSE (name.startsWith ("init")) << name;
            ++designed;
        }
    }

    // The number of default programs is last minus first plus 1, because both ends are included.
    // This catches a mistake in isDesigned that would let programs go unchecked.
    EXPECT_EQ (3 * programsPerBank - (lastDefaultProgram - firstDefaultProgram + 1), designed);
}

TEST_F (FactoryBankPrograms, SelectingEachProgramLeavesEveryLiveValueAtItsStoredValue)
{
    for (int index = 0; index < ZphsynthAAudioProcessor::numPrograms; ++index)
    {
        // A program's index runs on through the banks, so the quotient is its bank and the
        // remainder its position there.
        const int bank = index / programsPerBank, program = index % programsPerBank;
        SCOPED_TRACE (nameOf (bank, program));

        processor->setCurrentProgram (index);
        const auto& stored = storedProgram (bank, program);

        // Compares at float precision, as the stored values are kept in a wider type than the one
        // setParameter takes.
        for (int id = 0; id < numParameters; ++id)
            ASSERT_EQ ((float) stored.programValues[(size_t) id], (float) parameter (id).getValue()) << parameter (id).name;

        for (const auto& route : routesOf (bank, program))
            EXPECT_EQ (route.target, targetOf (route.selector)) << parameter (route.selector).name;

        // Selecting sets a great many values, and none of that may mark the program as edited.
        EXPECT_FALSE (stored.programDiffers);
        EXPECT_TRUE (model().checkFreerunModulation (-1, false, -1, -1));
    }
}

TEST_F (FactoryBankPrograms, EveryProgramKeepsTheRulesOfItsRoutes)
{
    for (int bank = 0; bank < numBanks; ++bank)
    {
        for (int program = 0; program < programsPerBank; ++program)
        {
            SCOPED_TRACE (nameOf (bank, program));
            const auto& stored = storedProgram (bank, program);
            const auto routes = routesOf (bank, program);

            // Filled in drawer order, so it serves three checks further down: the limit per
            // target, repeated sources and the modulator order.
            std::map<int, std::vector<int>> slotsOnTarget;
            std::set<int> selectors;
            bool mapTargetSeen = false;

            for (const auto& route : routes)
            {
                // Stops the test at once, because the target is used as a parameter id on the next
                // line.
                ASSERT_GE (route.target, 0) << parameter (route.selector).name;
                const auto& target = parameter (route.target);
                EXPECT_TRUE (selectors.insert (route.selector).second) << parameter (route.selector).name << " is in the drawer twice";
                // Decoding alone would accept any value near enough to select the target. This
                // asks for the very value that the target's index encodes to.
                EXPECT_EQ ((float) stored.programValues[(size_t) route.selector], (float) targetIndexToValue (route.target));

                // Routes onto route maps stand after the others, and their owners are routed.
                const bool ontoMap = target.kind == ParamKind::routeMap;
                EXPECT_TRUE (ontoMap || ! mapTargetSeen) << target.name << " stands after a route onto a map";
                mapTargetSeen = mapTargetSeen || ontoMap;

                if (ontoMap)
                {
                    // The set holds only selectors met so far, so this also requires the map's own
                    // route to stand earlier in the drawer.
                    EXPECT_EQ (1, selectors.count (target.routeAssignmentId)) << target.name;
                }

                slotsOnTarget[route.target].push_back (route.slot);
            }

            // Every selector that selects a target is in the drawer.
            for (int id = 0; id < numParameters; ++id)
            {
                // The reverse of the loop above: that one starts from the drawer, this one from
                // the stored values, so a route absent from the drawer is found too.
                if (parameter (id).kind == ParamKind::assignment && targetIndexFromValue (stored.programValues[(size_t) id]) >= 0)
                {
                    EXPECT_EQ (1, selectors.count (id)) << parameter (id).name;
                }
            }

            for (const auto& [target, slots] : slotsOnTarget)
            {
                EXPECT_LE (slots.size(), (size_t) maxRoutesPerTarget) << parameter (target).name;
                // A set drops repeats, so equal sizes mean that no source modulates the same
                // target twice.
                EXPECT_EQ (slots.size(), std::set<int> (slots.begin(), slots.end()).size()) << parameter (target).name;
            }

            // The modulator orders are exactly the routes on each target, in drawer order.
            for (int id = 0; id < numParameters; ++id)
            {
                // Parameters without a route are checked as well and must have an empty order, so
                // leftover entries are found.
                const auto found = slotsOnTarget.find (id);
                const auto expected = found == slotsOnTarget.end() ? std::vector<int>() : found->second;
                EXPECT_EQ (expected, stored.modderOrders.of (id)) << parameter (id).name;
            }
        }
    }
}

TEST_F (FactoryBankPrograms, EveryDesignedProgramSoundsCleanlyAndAsItselfThroughTheEngine)
{
    prepareToRender();

    // Asserted first, so a silent engine gives one clear message instead of a failure for each
    // program.
    ASSERT_TRUE (engineSounds()) << "a default program renders no sound: the factory programs cannot be heard";

    std::vector<std::pair<juce::String, Fingerprint>> fingerprints;

    for (int bank = 0; bank < numBanks; ++bank)
    {
        for (int program = 0; program < programsPerBank; ++program)
        {
            if (! isDesigned (bank, program))
                continue;

            const auto name = nameOf (bank, program);
            SCOPED_TRACE (name);
            processor->setCurrentProgram (bank * programsPerBank + program);

            const auto release = releaseSeconds (bank, program);
            std::unique_ptr<Fingerprint> fingerprint;

            for (const auto note : { noteC3, noteC5 })
            {
                SCOPED_TRACE (note);
                // The tail runs 0.5 s past the release while the sound may last only 0.25 s past
                // it. For a release of 0.25 s that is a tail of 0.75 s with silence due after 0.5
                // s, which leaves 0.25 s in which a sound that goes on too long can be seen.
                const auto rendering = play (note, release + 2.0 * releaseMarginSeconds);
                const auto held = (size_t) rendering.noteOffSample;

                // Has to come before the level checks, because NaN samples would slip through
                // them, and would make the fingerprint's distances meaningless.
                ASSERT_TRUE (allFinite (rendering));
                EXPECT_GT (peakOf (rendering, 0, held), audibleLevel);
                EXPECT_LT (peakOf (rendering, 0, rendering.size()), loudestLevel);
                EXPECT_LE (dcShare (rendering), largestDcShare);
                EXPECT_LE ((double) endOfSound (rendering), held + (release + releaseMarginSeconds) * sampleRate)
                    << "still sounding after its release of " << release << " s";

                // The low note makes the fingerprint and the high note is added to it. Since each
                // program plays the notes in this order, entries at the same index belong to the
                // same note.
                if (fingerprint == nullptr)
                    fingerprint = std::make_unique<Fingerprint> (rendering);
                else
                    fingerprint->append (Fingerprint (rendering));
            }

            fingerprints.emplace_back (name, *fingerprint);
        }
    }

    // Starting the inner index at i + 1 compares each pair once and no program with itself, whose
    // distance of 0 would fail.
    for (size_t i = 0; i < fingerprints.size(); ++i)
        for (size_t j = i + 1; j < fingerprints.size(); ++j)
            EXPECT_GT (fingerprints[i].second.distanceTo (fingerprints[j].second), smallestFingerprintDistanceDb)
                << fingerprints[i].first << " and " << fingerprints[j].first << " sound alike";
}
