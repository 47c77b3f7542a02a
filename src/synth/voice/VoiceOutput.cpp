/*
 * Turns the frames waiting in the lookahead ring into stereo and adds them to the output buffer.
 * Each frame holds two oversampled steps per oscillator; these are spread over four lanes, a left
 * and a right one per oscillator, filtered, decimated to one value per lane and mixed. A vector
 * path and a scalar path do the same work with separate decimators. The frames have to be written
 * by tick before render is called, as the read position is derived from the write position.
 */
#include "synth/voice/Voice.h"

#include "synth/engine/ThumbMaster.h"
#include "synth/engine/VoiceEngine.h"

#include <emmintrin.h>

namespace
{
    // The values are those of the oscillator mode choice, and computeFrame compares the same
    // choice with plain 0 and 2, so the order must not change.
    enum OscillatorMode { osc1Only, bothOscillators, osc2Only };

    // The order is relied on by the lane masks, by mixLanes and by the operand order in
    // formLaneVectors.
    enum Lane { osc1LeftLane, osc1RightLane, osc2LeftLane, osc2RightLane };

    constexpr int osc1Lanes = (1 << osc1LeftLane) | (1 << osc1RightLane);
    constexpr int osc2Lanes = (1 << osc2LeftLane) | (1 << osc2RightLane);

    // A factor of 1 or more leaves the sample as it is.
    float scaled (float sample, float factor) noexcept
    {
        return factor >= 1.0f ? sample : sample * factor;
    }

    struct Stereo
    {
        float left, right;
    };

    Stereo mixLanes (int mode, float lane0, float lane1, float lane2, float lane3) noexcept
    {
        switch (mode)
        {
            case osc1Only:  return { lane0, lane1 };
            case osc2Only:  return { lane2, lane3 };
            default:        return { lane0 + lane2, lane1 + lane3 };
        }
    }
}

void Voice::render (float* buffer, int frames)
{
    if (! active)
        return;

    filterConstants.cutoffStep = engine.cutoffStepDown;
    filterConstants.cutoffStepInverse = engine.cutoffStepUp;
    filterConstants.limiterSmoothing = engine.limiterSmoothing;
    lowpassOn = engine.master (VoiceEngine::lpfOnOff).choice != 0;
    highpassOn = engine.master (VoiceEngine::hpfOnOff).choice != 0;

    // Reads the block that ends lookahead frames before the write position. With a ring of 64, a
    // lookahead of 16, 8 frames and a write position of 10 this is -14, wrapped to 50. A single
    // wrap is enough only while lookahead plus frames does not exceed the ring length.
    auto read = writePosition - engine.lookahead - frames;

    if (read < 0)
        read += ringLength;

    bool silent = stopReached && stopMarker == -1;

    for (int i = 0; i < frames; ++i)
    {
        bool process = false;

        // The negative states of endFrame never match, because read stays within the ring. Once
        // the recorded frame comes up, the rest of the block adds nothing.
        if (endRequested && read == endFrame)
        {
            stopMarker = read;
            stopReached = true;
            silent = true;
        }
        else if (stopReached)
        {
            if (! silent && read == stopMarker)
                silent = true;

            process = ! silent;
        }
        else
        {
            process = ! silent;
        }

        float left = 0.0f, right = 0.0f;

        if (process)
        {
            if (vectorPath)
                processFrameSimd (ring[(size_t) read], left, right);
            else
                processFrameScalar (ring[(size_t) read], left, right);
        }

        if (fading)
        {
            left *= fadeGain;
            right *= fadeGain;

            if (fadeGain > engine.fadeStep)
            {
                fadeGain -= engine.fadeStep;
            }
            else
            {
                // The fade has run out: this frame is not heard and the voice ends here.
                active = false;
                fading = false;
                // A leader that went through beginFadeOut is single by now and passes -1, its id
                // having been released there. The return leaves the rest of the buffer untouched.
                engine.getOwner().onVoiceEnded (group, slot, unisonRole == UnisonRole::leader ? unisonId : -1,
                                                threadGroup, threadBit);
                return;
            }
        }

        // The buffer is interleaved and added to, so it must hold valid samples for 2 * frames
        // floats before the call.
        buffer[2 * i] += left;
        buffer[2 * i + 1] += right;

        if (++read == ringLength)
            read = 0;
    }
}

void Voice::setFrameCutoffs (const VoiceFrame& frame)
{
    // While fading or ending the filters hold their last setting.
    if (fading || endRequested)
        return;

    if (lowpassOn)
        lowpass.setCutoff (frame.lpfCutoff, frame.lpfResonance);

    if (highpassOn)
        highpass.setCutoff (frame.hpfCutoff, frame.hpfResonance);
}

void Voice::formLanes (const VoiceFrame& frame, float* first, float* second) const noexcept
{
    const auto lanes = [] (float* out, float sample1, float gain1, float left1, float right1,
                                       float sample2, float gain2, float left2, float right2, int mode)
    {
        // The lanes of an oscillator the mode leaves out stay at zero.
        out[osc1LeftLane] = out[osc1RightLane] = out[osc2LeftLane] = out[osc2RightLane] = 0.0f;

        if (mode != osc2Only)
        {
            const auto s = scaled (sample1, gain1);
            out[osc1LeftLane] = scaled (s, left1);
            out[osc1RightLane] = scaled (s, right1);
        }

        if (mode != osc1Only)
        {
            const auto s = scaled (sample2, gain2);
            out[osc2LeftLane] = scaled (s, left2);
            out[osc2RightLane] = scaled (s, right2);
        }
    };

    lanes (first, frame.samples[VoiceFrame::osc1First], frame.osc1Gain, frame.osc1Left, frame.osc1Right,
           frame.samples[VoiceFrame::osc2First], frame.osc2Gain, frame.osc2Left, frame.osc2Right, oscillatorMode);
    lanes (second, frame.samples[VoiceFrame::osc1Second], frame.osc1Gain, frame.osc1Left, frame.osc1Right,
           frame.samples[VoiceFrame::osc2Second], frame.osc2Gain, frame.osc2Left, frame.osc2Right, oscillatorMode);
}

void Voice::formLaneVectors (const VoiceFrame& frame, Float4& first, Float4& second) const noexcept
{
    // As formLanes: x * min (1, f) is x for a factor of 1 or more and x * f below, bit for bit.
    const auto one = _mm_set1_ps (1.0f);
    // The operand order matters: _mm_min_ps returns its second operand when one is NaN, so a NaN
    // factor reaches the product just as it does in scaled.
    const auto gains = _mm_min_ps (one, _mm_setr_ps (frame.osc1Gain, frame.osc1Gain, frame.osc2Gain, frame.osc2Gain));
    const auto pans = _mm_min_ps (one, _mm_setr_ps (frame.osc1Left, frame.osc1Right, frame.osc2Left, frame.osc2Right));
    const auto laneBits = _mm_setr_epi32 (1 << osc1LeftLane, 1 << osc1RightLane, 1 << osc2LeftLane, 1 << osc2RightLane);
    // Builds an all-ones mask for each tracked lane. For osc2Only the bits are 12, which leaves 0,
    // 0, 4, 8 after the AND, so only the last two lanes compare equal and survive.
    const auto heard = _mm_castsi128_ps (_mm_cmpeq_epi32 (_mm_and_si128 (_mm_set1_epi32 (trackedLanes()), laneBits), laneBits));

    const auto lanes = [&] (float sample1, float sample2)
    {
        const auto samples = _mm_setr_ps (sample1, sample1, sample2, sample2);
        return Float4 (_mm_and_ps (heard, _mm_mul_ps (_mm_mul_ps (samples, gains), pans)));
    };

    first = lanes (frame.samples[VoiceFrame::osc1First], frame.samples[VoiceFrame::osc2First]);
    second = lanes (frame.samples[VoiceFrame::osc1Second], frame.samples[VoiceFrame::osc2Second]);
}

int Voice::trackedLanes() const noexcept
{
    switch (oscillatorMode)
    {
        case osc1Only:  return osc1Lanes;
        case osc2Only:  return osc2Lanes;
        default:        return osc1Lanes | osc2Lanes;
    }
}

void Voice::processFrameSimd (const VoiceFrame& frame, float& left, float& right)
{
    setFrameCutoffs (frame);

    Float4 steps[2];
    formLaneVectors (frame, steps[0], steps[1]);
    const auto tracked = trackedLanes();

    // The two filters are independent: each takes both steps in turn.
    if (lowpassOn)
        lowpass.processPair (steps[0], steps[1], tracked);

    // Works on the lowpass result, which was written back into steps.
    if (highpassOn)
        highpass.processPair (steps[0], steps[1], tracked);

    // The earlier step has to go in first; the push of the later one returns the single output
    // sample.
    decimator.pushEarlier (steps[0]);
    // _mm_store_ps requires an address aligned to 16 bytes.
    alignas (16) float y[SvFilter::numLanes];
    _mm_store_ps (y, decimator.pushLater (steps[1]).v);

    const auto out = mixLanes (oscillatorMode, y[0], y[1], y[2], y[3]);
    left = out.left;
    right = out.right;
}

void Voice::processFrameScalar (const VoiceFrame& frame, float& left, float& right)
{
    setFrameCutoffs (frame);

    float first[SvFilter::numLanes];
    float second[SvFilter::numLanes];
    float y[SvFilter::numLanes] {};
    formLanes (frame, first, second);

    const auto tracked = trackedLanes();

    for (int lane = 0; lane < SvFilter::numLanes; ++lane)
    {
        // A lane left out keeps its filter and decimator state untouched, and its output stays at
        // the zero y was initialised with.
        if ((tracked & (1 << lane)) == 0)
            continue;

        // The first step passes through both filters before the second, since the filters carry
        // state from step to step within a lane.
        for (auto* x : { &first[lane], &second[lane] })
        {
            if (lowpassOn)
                *x = lowpass.processLane (lane, *x);

            if (highpassOn)
                *x = highpass.processLane (lane, *x);
        }

        auto& d = laneDecimators[(size_t) lane];
        d.pushEarlier (first[lane]);
        y[lane] = d.pushLater (second[lane]);
    }

    const auto out = mixLanes (oscillatorMode, y[0], y[1], y[2], y[3]);
    left = out.left;
    right = out.right;
}

// Clears the decimators of both paths, so a note can start on either one without the tail of an
// earlier note.
void Voice::clearDecimators() noexcept
{
    decimator.clear();

    for (auto& d : laneDecimators)
        d.clear();
}
