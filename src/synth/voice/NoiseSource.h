#pragma once

#include <array>

/** A voice's noise: five-stage stochastic pink noise and two smooth random channels
    that hold each value for 1/22050 second whatever the sample rate. Draws from the
    calling thread's C-runtime generator. */
class NoiseSource
{
public:
    /** What the noise reads from the engine on every call. */
    struct Owner
    {
        virtual ~Owner() = default;

        /** 22050 / sample rate. */
        virtual float getNoiseStep() const = 0;

        /** Sample rate / 22050. */
        virtual float getNoiseStepInverse() const = 0;
    };

    /** Seeds the constructing thread's generator with the time in seconds. */
    explicit NoiseSource (const Owner& owner);

    /** Draws new held values, clears the pink stages and runs them in. */
    void reset();

    /** The next pink-noise sample, -1..1. */
    float pinkStep();

    /** The next sample of the first smooth random channel, 0..1. */
    float smoothRandomA();

    /** The next sample of the second smooth random channel, 0..1. */
    float smoothRandomB();

    static constexpr int stageCount = 5;

private:
    struct Channel
    {
        float phase = 0.0f;
        float value = 0.0f;
    };

    float smoothRandom (Channel& channel);
    static float drawUnit();

    Channel channelA;
    Channel channelB;
    const Owner& owner;
    std::array<float, stageCount> stageAmplitudes {};
    std::array<float, stageCount> stageValues {};
    float sum = 0.0f;
};
