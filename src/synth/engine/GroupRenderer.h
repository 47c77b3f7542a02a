#pragma once

/** The four ways a voice group is rendered in one run. The VoiceEngine provides them;
    the ThumbMaster calls each on the thread that renders the group. A group is the
    voices firstVoice ... firstVoice + voices per group - 1; buffers are interleaved
    stereo of 2 * frames floats. */
class GroupRenderer
{
public:
    virtual ~GroupRenderer() = default;

    /** One-phase run: ticks every active voice of the group, then renders them into buffer. */
    virtual void tickAndRenderGroup (float* buffer, int firstVoice, int frames) = 0;

    /** First pass of a two-phase run: ticks the group's unison leaders only. */
    virtual void tickUnisonLeaders (int firstVoice, int frames) = 0;

    /** Second pass: ticks the group's other voices and renders every active one into buffer. */
    virtual void renderGroup (float* buffer, int firstVoice, int frames) = 0;

    /** Every voice on the calling thread, into out, which the caller has cleared. */
    virtual void renderAll (float* out, int frames) = 0;
};
