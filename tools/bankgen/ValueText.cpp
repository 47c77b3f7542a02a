/*
 * Converts one recipe value text into a normalised 0..1 value by inverting, for each display type,
 * the curve that maps the stored value to its unit. The text is split into words, tried whole as a
 * choice text, then as a single plain number, and otherwise handed to a switch on the parameter's
 * display type. Rates and times first ask the caller's valueOf for their sync settings, which
 * decide the accepted unit and the row of beat labels. Texts that fit nowhere end in an exception
 * carrying the reason, and converted quantities pass a final range check.
 */
#include "bankgen/ValueText.h"

#include "params/SyncTables.h"

#include <charconv>
#include <cmath>
#include <sstream>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace
{
    // The cutoff scale: 7 Hz at 0 to 20 kHz at 1, logarithmic in between.
    constexpr double lowestCutoffHz = 7.0;
    constexpr double highestCutoffHz = 20000.0;

    // Unsynced LFO rates: 10^(4v - 2) Hz.
    constexpr double lfoRateDecades = 4.0;
    // Solved for v this is (log10(Hz) + 2) / 4, so 0.01 Hz gives 0, 100 Hz gives 1 and 6 Hz about
    // 0.694538.
    constexpr double lfoRateLowestDecade = -2.0;

    // Unsynced times: 10 (10^(v^4) - 1) seconds.
    constexpr double timeCurveScaleSeconds = 10.0;
    // The curve's value at v = 1: 10 * (10 - 1). It must change together with the scale above.
    constexpr double longestTimeSeconds = 90.0;

    // Envelope beat positions k sit at 0.111111 + k / 9; the time mapping reads them back.
    constexpr double envelopeBeatOrigin = 0.111111;
    // Position 0 lands on 0.111111 and position 8 on 1 after rounding; the value 0 stays free for
    // "0 beats".
    constexpr double envelopeBeatSpacing = 1.0 / 9.0;

    constexpr double microSteps = 1.0e6;

    const std::vector<double> voiceCounts { 1.0, 2.0, 4.0, 8.0 };

    // Being noreturn, it may end a function that returns a value, as several below do.
    [[noreturn]] void refuse (const std::string& reason)
    {
        throw std::invalid_argument (reason);
    }

    // Splits at any run of white space; an empty or blank text gives no words.
    std::vector<std::string> wordsOf (const std::string& text)
    {
        std::istringstream stream (text);
        std::vector<std::string> words;

        for (std::string word; stream >> word;)
            words.push_back (word);

        return words;
    }

    // Puts one blank between words, so a label or choice text matches however widely the recipe
    // spaced it.
    std::string joined (const std::vector<std::string>& words)
    {
        std::string text;

        for (const auto& word : words)
            text += (text.empty() ? "" : " ") + word;

        return text;
    }

    /** A decimal number; a leading '+' is allowed. */
    bool readNumber (const std::string& text, double& number)
    {
        const auto* first = text.data();
        const auto* last = text.data() + text.size();

        // std::from_chars does not accept a leading plus sign, so it is skipped here.
        if (first != last && *first == '+')
            ++first;

        const auto result = std::from_chars (first, last, number);
        // The whole text must be consumed, so "5x" fails, as does a lone "+". The finite check
        // turns away "inf" and "nan", which from_chars reads as numbers.
        return first != last && result.ec == std::errc() && result.ptr == last && std::isfinite (number);
    }

    double numberOf (const std::string& text)
    {
        double number = 0.0;

        if (! readNumber (text, number))
            refuse ("\"" + text + "\" is not a number");

        return number;
    }

    /** A number followed by a unit, as "800 Hz": the number when the unit is one of those
        given (each with its scale factor). */
    bool readQuantity (const std::vector<std::string>& words,
                       const std::vector<std::pair<std::string, double>>& units, double& quantity)
    {
        // A wrong word count or an unknown unit returns false and leaves the wording of the error
        // to the caller. Once the unit matches, a bad number throws at once.
        if (words.size() != 2)
            return false;

        for (const auto& [unit, scale] : units)
        {
            if (words[1] == unit)
            {
                quantity = numberOf (words[0]) * scale;
                return true;
            }
        }

        return false;
    }

    // Compares exactly, case included. Returns -1 for no match, also when the parameter has no
    // choices; 0 is a valid index.
    int choiceIndex (const ParameterDescription& description, const std::string& text)
    {
        for (int i = 0; i < description.choices.size; ++i)
            if (text == description.choices.texts[i])
                return i;

        return -1;
    }

    // Built on the first call and kept for the rest of the run. A parameter's id is its index in
    // the catalogue; if a name occurred twice, the first id would stay.
    const std::unordered_map<std::string, int>& idsByName()
    {
        static const auto ids = []
        {
            std::unordered_map<std::string, int> map;
            const auto& catalogue = parameterCatalogue();

            for (size_t id = 0; id < catalogue.size(); ++id)
                map.emplace (catalogue[id].name, (int) id);

            return map;
        }();

        return ids;
    }

    int idOf (const std::string& name)
    {
        // A name that is not in the catalogue throws std::out_of_range, so renaming a sync
        // parameter there breaks the lookups below.
        return idsByName().at (name);
    }

    double secondsToTimeValue (double seconds)
    {
        if (seconds < 0.0 || seconds > longestTimeSeconds)
            refuse ("a time must be 0 to 90 seconds");

        // The inverse of the time curve: 250 ms gives log10(1.025) = 0.010724, whose fourth root
        // is about 0.3218.
        return std::pow (std::log10 (1.0 + seconds / timeCurveScaleSeconds), 0.25);
    }

    /** The position of a beat label in one row of the sync tables. */
    int beatPosition (int row, const std::string& label)
    {
        for (int position = 0; position < syncPositionCount; ++position)
            if (label == beatDivisionLabels[row][position])
                return position;

        // No label matched, so the error lists the ones this row does offer.
        std::string labels;

        for (const auto* rowLabel : beatDivisionLabels[row])
            labels += std::string (labels.empty() ? "" : ", ") + rowLabel;

        refuse ("\"" + label + "\" is not a beat value of this range (" + labels + ")");
    }

    /** The label part of "3/2 beats" or "4 1/2 ppb": everything before the unit. */
    std::string labelBefore (const std::vector<std::string>& words)
    {
        // Needs at least one word; both callers check for two or more first.
        return joined ({ words.begin(), words.end() - 1 });
    }

    /** The row a Sync Range value picks (LFO rates and the portamento time). */
    int syncRangeRow (double syncRange)
    {
        // The bounds belong to the lower row: 0.5 gives row 1, 0.51 gives row 2.
        if (syncRange > 0.75) return 3;
        if (syncRange > 0.5)  return 2;
        if (syncRange > 0.25) return 1;
        return 0;
    }

    /** The row an envelope's Sync value picks. */
    int envelopeSyncRowOf (double sync)
    {
        if (sync > 0.95) return 3;
        if (sync > 0.7)  return 2;
        if (sync > 0.4)  return 1;
        return 0;
    }

    const std::vector<std::pair<std::string, double>> timeUnits { { "ms", 0.001 }, { "s", 1.0 } };
    const std::vector<std::pair<std::string, double>> frequencyUnits { { "Hz", 1.0 }, { "kHz", 1000.0 } };

    // Sync decides which unit is accepted, and row matters only when synced. With envelopeSpacing
    // the positions use the ninths above; without it they spread evenly from 0 to 1.
    double parseTime (const std::vector<std::string>& words, bool synced, int row, bool envelopeSpacing)
    {
        double seconds = 0.0;

        if (! synced && readQuantity (words, timeUnits, seconds))
            return ValueText::roundToMicro (secondsToTimeValue (seconds));

        if (synced && words.size() >= 2 && words.back() == "beats")
        {
            const auto label = labelBefore (words);

            // Handled before the label lookup, since it stands for the value below the first
            // position.
            if (label == "0" && envelopeSpacing)
                return 0.0;

            const auto position = beatPosition (row, label);

            return envelopeSpacing ? ValueText::roundToMicro (envelopeBeatOrigin + position * envelopeBeatSpacing)
                                   : (double) position / (syncPositionCount - 1);
        }

        refuse (synced ? "a synced time is given in beats, as \"1/2 beats\""
                       : "an unsynced time is given in ms or s, as \"250 ms\"");
    }

    // A case that finds no fitting text breaks out to the general refusal at the end. The LFO
    // rate, portamento and envelope cases return or refuse by themselves, with a message that fits
    // their sync state.
    double parseByDisplayType (int parameterId, const ParameterDescription& description,
                               const std::vector<std::string>& words, const ValueText::ValueOf& valueOf)
    {
        double quantity = 0.0;
        const auto count = words.size();

        switch (description.displayType)
        {
            case DisplayType::octave:
                // Centred on 0.5 and spanning two octaves each way: "+1 oct" gives 0.75.
                if (readQuantity (words, { { "oct", 1.0 } }, quantity))
                    return 0.5 + quantity / 4.0;
                break;

            case DisplayType::semitones:
                // Spans 12 semitones each way: "-5 st" gives about 0.2917.
                if (readQuantity (words, { { "st", 1.0 } }, quantity))
                    return 0.5 + quantity / 24.0;
                break;

            case DisplayType::cents:
                if (readQuantity (words, { { "ct", 1.0 } }, quantity))
                    return 0.5 + quantity / 100.0;
                break;

            case DisplayType::halfSteps12:
                // Starts at 0 instead of the centre, so a negative bend range fails the range
                // check in parse.
                if (readQuantity (words, { { "st", 1.0 } }, quantity))
                    return quantity / 12.0;
                break;

            case DisplayType::halfSteps24:
                if (readQuantity (words, { { "st", 1.0 } }, quantity))
                    return quantity / 24.0;
                break;

            case DisplayType::squared:
                if (readQuantity (words, { { "dB", 1.0 } }, quantity))
                    return ValueText::roundToMicro (std::pow (10.0, quantity / 40.0));
                // The gain is the square of the value, hence 40 instead of 20: "-6 dB" gives
                // 0.707946, whose square is about 0.501.
                break;

            case DisplayType::frequency:
                if (readQuantity (words, frequencyUnits, quantity))
                {
                    // Checked before the logarithm, which has no finite result for zero or
                    // negative input. Within the range, 800 Hz gives about 0.5955.
                    if (quantity < lowestCutoffHz || quantity > highestCutoffHz)
                        refuse ("a cutoff must be 7 Hz to 20 kHz");

                    return ValueText::roundToMicro (std::log (quantity / lowestCutoffHz)
                                                    / std::log (highestCutoffHz / lowestCutoffHz));
                }
                break;

            case DisplayType::lfoRate:
            {
                // The sync switch is read two ids before the rate and its range four ids after it,
                // so these offsets depend on the catalogue's order.
                const bool synced = valueOf (parameterId - 2) >= 0.5;

                // Zero or negative rates become minus infinity or NaN here, and the range check in
                // parse refuses them.
                if (! synced && readQuantity (words, frequencyUnits, quantity))
                    return ValueText::roundToMicro ((std::log10 (quantity) - lfoRateLowestDecade) / lfoRateDecades);

                if (synced && count >= 2 && words.back() == "ppb")
                    return (double) beatPosition (syncRangeRow (valueOf (parameterId + 4)), labelBefore (words))
                         / (syncPositionCount - 1);

                refuse (synced ? "a synced LFO rate is given in periods per beat, as \"1/2 ppb\""
                               : "an unsynced LFO rate is given in Hz");
            }

            case DisplayType::portaTime:
            {
                const int syncId = idOf ("Portamento Sync");
                return parseTime (words, valueOf (syncId) >= 0.5,
                                  syncRangeRow (valueOf (idOf ("Portamento Sync Range"))), false);
            }

            case DisplayType::envTime:
            {
                // sourceInstance counts from 0, so instance 0 reads "Env1 Sync". That one value
                // both switches sync on and picks the row.
                const auto sync = valueOf (idOf ("Env" + std::to_string (description.sourceInstance + 1) + " Sync"));
                return parseTime (words, sync >= envelopeSyncThreshold, envelopeSyncRowOf (sync), true);
            }

            case DisplayType::voiceCount:
                // Only the listed counts pass: "4 voices" is index 2 of 0..3 and gives 2/3, while
                // "3 voices" is refused.
                if (readQuantity (words, { { "voices", 1.0 }, { "voice", 1.0 } }, quantity))
                    for (size_t i = 0; i < voiceCounts.size(); ++i)
                        if (quantity == voiceCounts[i])
                            return (double) i / (double) (voiceCounts.size() - 1);
                break;

            case DisplayType::swing:
                // Ratios 1 to 3 map to 0 to 1, so "ratio 2" gives 0.5.
                if (count == 2 && words[0] == "ratio")
                    return (numberOf (words[1]) - 1.0) / 2.0;
                break;

            case DisplayType::bipolar:
            case DisplayType::bipolarPlain:
                if (count == 2)
                {
                    const auto amount = numberOf (words[1]);
                    const bool noise = description.name.find ("Noise") != std::string::npos;
                    const bool pan = description.displayType == DisplayType::bipolarPlain;

                    // Words on opposite sides mirror around 0.5: "pink 0.3" gives 0.35 and "smooth
                    // 0.3" 0.65, "left 0.4" gives 0.3 and "right 0.25" 0.625.
                    if (words[0] == "bipolar")                    return (amount + 1.0) / 2.0;
                    if (noise && words[0] == "pink")              return (1.0 - amount) / 2.0;
                    if (noise && words[0] == "smooth")            return (1.0 + amount) / 2.0;
                    if (pan && words[0] == "left")                return (1.0 - amount) / 2.0;
                    if (pan && words[0] == "right")               return (1.0 + amount) / 2.0;
                }
                break;

            default:
                break;
        }

        refuse ("this is not a value of " + description.name);
    }
}

namespace ValueText
{
    double roundToMicro (double value)
    {
        return std::round (value * microSteps) / microSteps;
    }

    double parse (int parameterId, const std::string& text, const ValueOf& valueOf)
    {
        const auto& description = parameterCatalogue().at ((size_t) parameterId);
        const auto words = wordsOf (text);

        if (words.empty())
            refuse ("the value is missing");

        // Choices come first: some are numbers themselves ("1" of Oscillator Mode). Their
        // texts may hold blanks ("Last Destination"), so they are matched whole.
        if (const auto index = choiceIndex (description, joined (words)); index >= 0)
            return (double) index / (description.choices.size - 1);

        double value = 0.0;

        // A lone number is taken as the normalised value itself and returned unrounded, without
        // asking for any sync setting.
        if (words.size() == 1 && readNumber (words[0], value))
        {
            if (value < 0.0 || value > 1.0)
                refuse ("a plain value must be 0 to 1");

            return value;
        }

        value = parseByDisplayType (parameterId, description, words, valueOf);

        // Written as a negated range test so that NaN, for which both comparisons are false, is
        // refused too.
        if (! (value >= 0.0 && value <= 1.0))
            refuse ("\"" + text + "\" lies outside the range of " + description.name);

        return value;
    }
}
