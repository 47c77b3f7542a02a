#pragma once

#include "synth/voice/Float4.h"

#include <array>
#include <type_traits>

/** The allpass coefficients of the two chains of the halfband decimator. Chain A takes
    the later sample of each pair, chain B the earlier one. */
namespace HalfbandCoefficients
{
    constexpr int numSections = 4;
    constexpr std::array<float, numSections> chainA { 0.057517186f, 0.39220443f, 0.7139114f, 0.9042702f };
    constexpr std::array<float, numSections> chainB { 0.20593303f, 0.5693388f, 0.82295835f, 0.96945816f };
}

/**
    Brings one lane from twice the host rate back to the host rate: two chains of four
    first-order allpass sections, one fed with the earlier and one with the later
    sample of each pair; their mean is the host-rate sample.

    Sample is float for one lane, or Float4 for four lanes at once; both compute the
    same numbers lane by lane.
*/
template <typename Sample>
class HalfbandDecimatorOf
{
public:
    HalfbandDecimatorOf() noexcept  { clear(); }

    /** Feeds the earlier sample of a pair into chain B. */
    void pushEarlier (Sample x) noexcept
    {
        earlierOutput = runChain (x, HalfbandCoefficients::chainB, stateB);
    }

    /** Feeds the later sample of a pair into chain A and returns the host-rate sample. */
    Sample pushLater (Sample x) noexcept
    {
        const auto later = runChain (x, HalfbandCoefficients::chainA, stateA);
        output = (later + earlierOutput) * half();
        return output;
    }

    /** Zeroes every state but the last output. */
    void clear() noexcept
    {
        stateA = {};
        stateB = {};
        earlierOutput = Sample();
    }

    Sample output {};

private:
    struct Section
    {
        Sample previousInput {}, previousOutput {};
    };

    using Chain = std::array<Section, HalfbandCoefficients::numSections>;

    static Sample coefficient (float a) noexcept
    {
        if constexpr (std::is_same_v<Sample, float>)
            return a;
        else
            return Sample::fill (a);
    }

    static Sample half() noexcept  { return coefficient (0.5f); }

    static Sample runChain (Sample x, const std::array<float, HalfbandCoefficients::numSections>& coefficients, Chain& chain) noexcept
    {
        for (size_t i = 0; i < chain.size(); ++i)
        {
            auto& section = chain[i];
            const auto y = (x - section.previousOutput) * coefficient (coefficients[i]) + section.previousInput;
            section.previousInput = x;
            section.previousOutput = y;
            x = y;
        }

        return x;
    }

    Chain stateA, stateB;
    Sample earlierOutput {};
};

using HalfbandDecimator = HalfbandDecimatorOf<float>;
using HalfbandDecimator4 = HalfbandDecimatorOf<Float4>;
