/*
 * Turns stored values, normally 0 to 1, into the texts shown for them, choosing the formula by
 * display type. Rates and times also depend on sync settings, which are read through the owner:
 * neighbours by id distance, or the envelope's Sync by its index. A linked copy shares its
 * parent's id and so finds the same neighbours. The last functions convert between an Assignment
 * value and a target id, and have to stay each other's inverse.
 */
#include "params/PluginParameter.h"

#include "params/ParameterModel.h"
#include "params/SyncTables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
    /** The number as %g writes it: 6 significant digits, trailing zeros dropped. */
    std::string g6 (double x)
    {
        char buffer[32];
        std::snprintf (buffer, sizeof (buffer), "%g", x);
        return buffer;
    }

    /** y rounded to the nearest integer, halves to even; 0 for NaN. */
    long long nearestInteger (double y) noexcept
    {
        // Converting NaN to an integer is undefined, and std::clamp below would let it through.
        if (std::isnan (y))
            return 0;

        constexpr double limit = 1.0e15;    // keeps the conversion defined for huge inputs
        y = std::clamp (y, -limit, limit);

        auto rounded = std::round (y);      // halves away from zero

        // Moves a tie back towards zero when rounding gave an odd number: 2.5 becomes 3 and then
        // 2, 3.5 stays 4, and -2.5 ends at -2.
        if (std::abs (y - std::trunc (y)) == 0.5 && std::fmod (rounded, 2.0) != 0.0)
            rounded -= std::copysign (1.0, y);

        return static_cast<long long> (rounded);
    }

    std::string integerText (double y)
    {
        return std::to_string (nearestInteger (y));
    }

    double limited (double x, double magnitude) noexcept
    {
        return std::clamp (x, -magnitude, magnitude);
    }

    /** Seconds of an unsynced time value: 10 (10^(v^4) - 1), 0 to 90. */
    double timeInSeconds (double v)
    {
        // The guard also catches negative values, whose fourth power would otherwise give a
        // positive time. At v = 1 the result is 10 (10 - 1) = 90.
        return v < 1.0e-300 ? 0.0 : 10.0 * (std::pow (10.0, std::pow (v, 4.0)) - 1.0);
    }

    const char* beatLabel (int row, long long position) noexcept
    {
        // Only the column is limited; the row must come from one of the two row selectors below,
        // which give 0 to 3.
        const auto k = std::clamp (position, 0LL, static_cast<long long> (syncPositionCount) - 1);
        return beatDivisionLabels[row][k];
    }

    /** The beat row that an LFO's or the portamento's Sync Range value selects. */
    int syncRangeBeatRow (double syncRange) noexcept
    {
        // The limits are exclusive: exactly 0.5 selects row 1, anything above it row 2.
        return syncRange > 0.75 ? 3 : syncRange > 0.5 ? 2 : syncRange > 0.25 ? 1 : 0;
    }

    /** The beat row that an envelope's Sync value selects. */
    int envelopeBeatRow (double sync) noexcept
    {
        return sync > 0.95 ? 3 : sync > 0.7 ? 2 : sync > 0.4 ? 1 : 0;
    }

    constexpr double synchronisedFrom = 0.5;           // Sync switches of LFOs and portamento
    constexpr double envelopeSynchronisedFrom = 0.05;  // an envelope's Sync value
    constexpr double infiniteEnvelopeTimeFrom = 0.996;
    constexpr double zeroBeatsBelow = 0.01;
    constexpr double firstBeatStep = static_cast<double> (0.111111f);
    constexpr double noSampleRateYet = 99.0;           // cutoffLogBase starts at 100
    constexpr double lastBeatPosition = syncPositionCount - 1;
}

PluginParameter::PluginParameter (double defaultValueToUse, int displayTypeToUse,
                                  ParameterModel& ownerToUse, PluginParameter* parentToUse)
    : parent (parentToUse), owner (&ownerToUse), displayType (displayTypeToUse)
{
    // Synced times and rates start at fixed values whatever default is passed.
    synced = displayType == DisplayType::lfoRate
          || displayType == DisplayType::portaTime
          || displayType == DisplayType::envTime;

    if (displayType == DisplayType::lfoRate)
        defaultValueToUse = 0.5;
    else if (synced)
        defaultValueToUse = 0.0;

    // Set before the parent is looked at, so a copy starts from the default passed in, even though
    // its defaultValue is then taken from the parent.
    value = defaultValue = defaultValueToUse;

    if (parent != nullptr)
    {
        // The parent keeps a plain pointer, so the object must stay at its address; copying is
        // deleted in the class.
        parent->children.push_back (this);
        name = parent->name;
        units = parent->units;
        defaultValue = parent->defaultValue;
        id = parent->id;
    }
}

PluginParameter::~PluginParameter() = default;

std::string PluginParameter::getText() const
{
    return getText (value);
}

std::string PluginParameter::getText (double v) const
{
    using namespace DisplayType;

    switch (displayType)
    {
        case valueUnits:
        case plainValue:
        case amount:        return g6 (v) + " " + units;
        case semitones:     return integerText (24.0 * v - 12.0) + " " + units;
        case octave:        return integerText (4.0 * v - 2.0) + " " + units;
        // The limit matters only for values outside 0 to 1, which would otherwise show beyond the
        // end of the scale.
        case bipolar:       return g6 (limited (2.0 * v - 1.0, 1.0)) + " " + units;
        case cents:         return g6 (limited (100.0 * v - 50.0, 50.0)) + " " + units;
        case squared:       return g6 (v * v);
        case swing:         return g6 (2.0 * v + 1.0) + " " + units;
        case bipolarPlain:  return g6 (limited (2.0 * v - 1.0, 1.0));
        case halfSteps12:   return integerText (12.0 * v) + " " + units;
        case halfSteps24:   return integerText (24.0 * v) + " " + units;

        case voiceCount:
        {
            // The four steps stand for 1, 2, 4 and 8. Example: v = 0.5 gives 1.5, which rounds to
            // the even 2 and shows 4.
            const auto r = nearestInteger (3.0 * v);
            return std::to_string (r < 1 ? 1 : r < 2 ? 2 : r < 3 ? 4 : 8) + " " + units;
        }

        // The factor is one less than the number of choices, so that v = 1 lands on the last one.
        case choice2:       return choiceText (v);
        case choice3:       return choiceText (2.0 * v);
        case choice4:       return choiceText (3.0 * v);
        case choice5:       return choiceText (4.0 * v);
        case choice8:       return choiceText (7.0 * v);
        case choice9:       return choiceText (8.0 * v);

        case target:
        {
            const auto targetId = targetIndexFromValue (v);
            // The table entry can still be null while the model is being built; that shows as no
            // target too.
            const auto* targetParameter = targetId >= 0 ? owner->parameterTable[(size_t) targetId] : nullptr;
            return targetParameter != nullptr ? targetParameter->name : "No Target";
        }

        case frequency:     return cutoffText (v);
        case lfoRate:       return lfoRateText (v);
        case portaTime:     return portamentoTimeText (v);
        case envTime:       return envelopeTimeText (v);
        default:            return {};
    }
}

int PluginParameter::getTargetIndex() const noexcept
{
    return targetIndexFromValue (value);
}

const PluginParameter* PluginParameter::neighbour (int offset) const noexcept
{
    const auto neighbourId = id + offset;

    // An unregistered parameter has id -1 and therefore no neighbours. The entry returned may
    // itself be null during construction, so callers test the result.
    if (id < 0 || neighbourId < 0 || neighbourId >= numParameters)
        return nullptr;

    return owner->parameterTable[(size_t) neighbourId];
}

std::string PluginParameter::choiceText (double position) const
{
    if (choices.empty())
        return {};

    const auto last = static_cast<long long> (choices.size()) - 1;
    // Positions past either end show the first or last text, also when the list is shorter than
    // the display type implies.
    return choices[(size_t) std::clamp (nearestInteger (position), 0LL, last)];
}

std::string PluginParameter::lfoRateText (double v) const
{
    // The LFO's Sync is two ids before its Rate, its Sync Range four ids after it.
    const auto* sync = neighbour (-2);
    const auto* syncRange = neighbour (4);

    // Unsynced rates are logarithmic: v = 0 gives 0.01 Hz, 0.5 gives 1 Hz and 1 gives 100 Hz. A
    // missing neighbour is treated as unsynced.
    if (sync == nullptr || syncRange == nullptr || sync->getValue() < synchronisedFrom)
        return g6 (std::pow (10.0, 4.0 * v - 2.0)) + " Hz";

    // The value picks the column and Sync Range the row: v = 0.3 gives 2.4, so column 2.
    return std::string (beatLabel (syncRangeBeatRow (syncRange->getValue()), nearestInteger (8.0 * v))) + " Ppb";
}

std::string PluginParameter::portamentoTimeText (double v) const
{
    // "Portamento Sync" is four ids before the time, "Portamento Sync Range" one after it.
    const auto* sync = neighbour (-4);
    const auto* syncRange = neighbour (1);

    if (sync == nullptr || syncRange == nullptr || sync->getValue() < synchronisedFrom)
        return g6 (timeInSeconds (v)) + " Seconds";

    return std::string (beatLabel (syncRangeBeatRow (syncRange->getValue()), nearestInteger (8.0 * v))) + " Beats";
}

std::string PluginParameter::envelopeTimeText (double v) const
{
    // A linked copy records no envelope index of its own; it shows what its parent shows.
    const auto envelopeIndex = parent != nullptr ? parent->sourceInstance : sourceInstance;
    const auto sync = owner->getEnvelopeSyncValue (envelopeIndex);

    // The infinite time exists only without sync; a synced envelope shows a beat label even at the
    // top of the range.
    if (sync < envelopeSynchronisedFrom)
        return v >= infiniteEnvelopeTimeFrom ? "Infinite Seconds" : g6 (timeInSeconds (v)) + " Seconds";

    // NaN has to leave here, because the limit below would pass it on to the integer conversion.
    if (v < zeroBeatsBelow || std::isnan (v))
        return "0 Beats";

    // Ninth steps from the first beat label; truncation, not rounding.
    const auto position = static_cast<long long> (std::clamp ((v - firstBeatStep) * 9.0 + 0.5, 0.0, lastBeatPosition));
    // Example: v = 0.5 gives about 3.5 + 0.5, so position 4. Values just above 0.01 come out
    // negative and are limited to position 0.
    return std::string (beatLabel (envelopeBeatRow (sync), position)) + " Beats";
}

std::string PluginParameter::cutoffText (double v) const
{
    if (owner->cutoffLogBase >= noSampleRateYet)
        return "Uknown because no sample rate set";

    // The exponent gives the cutoff as a fraction of the sample rate. Example: base -3, range 2
    // and v = 0.5 give 0.01, which is 441 at 44100.
    return g6 (std::pow (10.0, owner->cutoffLogBase + owner->cutoffLogRange * v) * owner->sampleRate) + " " + units;
}

// Passing the parent makes the constructor add the copy to its children. The caller owns the copy;
// the parent only points to it.
std::unique_ptr<PluginParameter> createLinkedCopy (PluginParameter& parent, ParameterModel& owner)
{
    return std::make_unique<PluginParameter> (parent.defaultValue, parent.displayType, owner, &parent);
}

int targetIndexFromValue (double x) noexcept
{
    // The shift by one leaves 0 free for no target: x = 2/781 rounds to 2 and selects id 1.
    const auto n = nearestInteger (numParameters * x);

    if (std::isnan (x) || n <= 0 || n > numParameters)
        return noTargetIndex;

    return static_cast<int> (n) - 1;
}

double targetIndexToValue (double index) noexcept
{
    // Catches noTargetIndex, which the formula would turn into a large negative value. Index -1
    // needs no special case, as it gives 0 anyway.
    if (index < -1.0)
        return 0.0;

    return std::min ((index + 1.0) / numParameters, 1.0);
}
