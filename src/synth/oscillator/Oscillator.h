#pragma once

#include "synth/oscillator/BandLimitRow.h"
#include "synth/oscillator/CorrectionSet.h"
#include "synth/oscillator/GlideState.h"
#include "synth/oscillator/LockRecord.h"
#include "synth/oscillator/OscillatorTiming.h"
#include "synth/oscillator/WaveShape.h"
#include "synth/oscillator/WindowArrangement.h"
#include "synth/oscillator/WrittenCorrectionSet.h"

#include <algorithm>
#include <array>
#include <memory>

struct SpmLink;

/** A transition or a note start of an oscillator as its evaluation sees it: the
    correction slots written for it, how far the phase has run since, and the flag the
    evaluation raises while those corrections still act. */
struct OscillatorEvent
{
    const EventSlots* slots = nullptr;
    float distance = 0.0f;   // cycles since the event's point
    bool busy = false;       // cleared by the voice before the evaluations of a sub-step
};

/** One of a voice's two oscillators: a piecewise-linear wave (TriSaw, Pulse or
    Trapezoid) shaped by symmetry and polarity, the band-limited corrections of its
    corners, and the partner it crossfades with while the symmetry lies too close to 0 or
    1 for the corners to be corrected apart.

    The voice sets the target symmetry, the held level and the spacings of the frame's
    band-limit row, calls updateSymmetry once per frame and then evaluates two sub-steps.
    Everything here belongs to one voice and runs on the thread that renders it. */
class Oscillator
{
public:
    enum SymmetryClass
    {
        atZero = 1,
        atOne = 2,
        inside = 3
    };

    /** Evaluation modes of the first oscillator. */
    enum Mode
    {
        ownMode = 1,
        partnerMode = 2,
        ownFullWaveMode = 3,      // SPM window ignored
        partnerFullWaveMode = 4
    };

    /** Evaluation types of the second oscillator. */
    enum Type
    {
        steadyType = 0,
        restartType = 1,
        partnerRestartType = 2,
        startType = 3,
        partnerStartType = 4,
        transitionType = 5,
        secondTransitionType = 6
    };

    /** The edges of the second oscillator's window. */
    enum EdgeKind
    {
        startEdge = 1,
        endEdge = 2
    };

    static constexpr float unset = 1.5f;            // a phase, symmetry or step not set
    static constexpr float spacingMargin = 0.0001f;
    static constexpr float residualReach = 0.25f;   // cycles a residual reaches from its corner

    Oscillator (const OscillatorTiming& timing, bool withPartner);
    ~Oscillator();

    Oscillator (const Oscillator&) = delete;
    Oscillator& operator= (const Oscillator&) = delete;

    /** Tells the oscillator and its partner which of the voice's oscillators they are;
        the first one also needs the second, whose lock records follow its role changes. */
    void setRole (bool isFirstOscillator, Oscillator* secondOscillatorToUse);

    //==============================================================================
    /** Back to the wave's start state for a note: every glide and the crossfade stopped,
        no row yet, the window state reset. */
    void resetShape (int newShape);
    void setShape (int newShape);
    void setPolarity (int newPolarity);
    void setSymmetry (float s);
    void applyTargetSymmetry();

    /** The spacings of the current band-limit row, and the widths derived from them. */
    void setSpacings (float stepSpacingToUse, float rampSpacingToUse);

    /** Stops the crossfade and symmetry glides, as a symmetry jump's transition does. */
    void stopGlides();

    //==============================================================================
    float naiveValue (float phase) const
    {
        return WaveShape::value (shape, phase, symmetry, oneMinusSymmetry, riseFactor, fallFactor, polarityFactor);
    }

    float naiveValueAt (float phase, float otherSymmetry) const;

    /** The slope of this oscillator's wave at a symmetry with its slope factors. */
    float slopeAt (float phase, float otherSymmetry, float rise, float fall) const;

    /** The held level where the check is asked for and window A is empty, else the wave. */
    float heldOrNaiveValue (float phase, bool windowCheck) const;

    /** The wave's fundamental, the fallback when fewer than three harmonics fit. */
    float sineValue (float phase) const;

    //==============================================================================
    /** Applies the target symmetry within the row's limits and runs the crossfade and
        symmetry glides; false when nothing changed. Call once per frame, after the
        spacings of the frame's row are set. */
    bool updateSymmetry (int newRow);

    void swapLockRecordPairs();
    void swapLockRecordsWithPartner();

    //==============================================================================
    /** Add one record's residual at the phase to sum; true when the record acted. A
        record whose window reaches over the cycle's end is moved by a cycle to meet the
        phase, and keeps that move. */
    bool applyStepRecord (float phase, CorrectionRecord& record, float& sum, const BandLimitRow& band);
    bool applyRampRecord (float phase, CorrectionRecord& record, float& sum, const BandLimitRow& band);

    /** The first record of the list that acts. */
    void applyStepList (float phase, const BandLimitRow& band, float& sum, CorrectionSet& set);
    void applyRampList (float phase, const BandLimitRow& band, float& sum, CorrectionSet& set);
    void applyCorrections (float phase, const BandLimitRow& band, float& sum, CorrectionSet& set);

    /** A step and a slope record applied at the phase, inactive ones skipped: the sum a
        transition or a note start adds to a frame of the lookahead ring. The records are
        left where they are, so that the evaluations after the event find them unmoved. */
    float eventCorrection (float phase, const CorrectionRecord& step, const CorrectionRecord& ramp, const BandLimitRow& band);

    /** The standing set for the wave's own corners. */
    void writeStandingSet();

    /** The wave's corner records added to the reset set, which is not cleared first. */
    void writeCornerRecords();

    /** The records of a start from silence at the phase: a step to the wave's value (or to
        the held level with levelOnly) and a slope change to its slope, acting over the
        quarter cycle before the phase. Returns the step amplitude. */
    float writeRestartRecords (float phase, CorrectionRecord& step, CorrectionRecord& ramp, bool levelOnly) const;

    /** The corners of the output that holds the held level inside [start, end) of the
        cycle and the wave elsewhere. */
    void writeWindowSet (CorrectionSet& set, float start, float end) const;

    /** The reset set for one edge of the second oscillator's window, which sounds inside
        and holds the level outside: the edge's step and slope change at edgePhase, acting
        on the sample's side only (after the edge when sampleAfterEdge), and on the
        sounding side the wave's corner between the edge and the sample. */
    void writeEdgeRecords (float phase, int edgeKind, float edgePhase, bool sampleAfterEdge);

    //==============================================================================
    /** The window the voice asks for this frame, in cycles of the first oscillator. */
    void setWindow (float start, float end);

    /** The per-frame window update of the first oscillator (and of its partner while it
        sounds): fits windows A and B to the request, runs their glides and rewrites their
        edges' corrections. newRow is the frame's band-limit row, force what
        updateSymmetry returned. False when nothing changed. */
    bool updateWindow (int newRow, bool force);

    /** Fits windows A and B and the mix to the request. */
    void updateWindowEdges();

    /** New targets for the two windows and the mix: taken at once for the first window
        after a reset, glided to otherwise. */
    void setWindowTargets (float aStartToUse, float aEndToUse, float mixToUse, float bStartToUse, float bEndToUse);

    /** How far this wave's window edges keep from its corners at the current spacings. */
    WindowSpacings windowSpacings() const;

    /** The wave's value and slope just before a phase (at a corner, the segment that ends there). */
    float valueBefore (float phase) const;
    float slopeBefore (float phase) const;

    //==============================================================================
    /** The first oscillator (or its partner) at a phase, corrected. */
    float evaluateSteady (float phase, bool spmOn, const BandLimitRow& band);

    /** The same while the note's start still needs corrections from restart.slots. */
    float evaluateAfterRestart (float phase, bool spmOn, const BandLimitRow& band, int mode, OscillatorEvent& restart);

    /** The same while a transition's corrections act. After the voice's end was
        requested only the transition's own corrections are added, into extra, and the
        result is 0. */
    float evaluateInTransition (float phase, bool spmOn, const BandLimitRow& band, int mode,
                                OscillatorEvent& transition, bool endRequested, float& extra);

    /** The second oscillator (or its partner) without the SPM window, for an evaluation
        Type. terms is this oscillator's first term record, event the note start (types 1
        and 2) or the transition (types 5 and 6); transitions add their own corrections
        into extra. The start types only prepare terms and give 0. */
    float evaluate (float phase, int type, const BandLimitRow& band, TermRecord& terms,
                    OscillatorEvent& event, bool endRequested, float& extra);

    /** The second oscillator (or its partner) with the SPM on: it sounds while the first
        oscillator's phase lies in that oscillator's window and holds its level elsewhere,
        its own phase running on. link holds the first oscillator, the frequency ratio and
        the note-start and transition records; types as for the evaluation without SPM. */
    float evaluate (float firstPhase, float phase, int type, const BandLimitRow& band, SpmLink& link,
                    OscillatorEvent& event, bool endRequested, float& extra);

    /** The second oscillator's wave during a transition; its event corrections go into extra. */
    float evaluateTransitionOsc2 (float phase, const BandLimitRow& band, OscillatorEvent& transition, float& extra);

    /** Adds the corrections of set, with a note start's records merged in while they are
        in reach, to sum. */
    void addRestartOsc2 (float phase, const BandLimitRow& band, CorrectionSet& set, const CorrectionRecord& step,
                         const CorrectionRecord& ramp, OscillatorEvent& restart, float& sum);

    //==============================================================================
    float largestAppliedAmplitude = -1.0f;
    bool firstOscillator = false;
    Oscillator* secondOscillator = nullptr;      // set on the first oscillator and its partner
    std::unique_ptr<GlideState> windowState;
    CorrectionSet standingSet;
    WrittenCorrectionSet writtenStandingSet;     // what standingSet was last written from
    CorrectionSet resetSet;
    CorrectionSet noCorners;                     // stays empty: what a held level or a whole window applies
    const OscillatorTiming& timing;
    std::unique_ptr<Oscillator> partner;
    int row = 0;
    int crossfadeCount = 0;
    int symmetryClass = atOne;
    int classAtTargetChange = atOne;
    bool glidesRunning = false;
    int lastRow = -1;
    float lastRampSpacing = 0.0f, lastStepSpacing = 0.0f;
    float stepSpacing = 0.0f;
    float rampSpacing = 0.0f;
    float wideSpacing = 0.0f;
    float rampSideSpacing = 0.0f;
    float stepSideSpacing = 0.0f;
    float halfWideSpacing = 0.0f;
    std::array<LockRecord, 4> lockRecordStore;
    std::array<LockRecord*, 4> lockRecords;
    std::array<int, 3> lockIndices { -1, -1, -1 };
    float lastTargetSymmetry = unset;
    float targetSymmetry = unset;
    float crossfadeMix = 0.0f;
    float mixStart = unset, mixTarget = 0.0f, mixStep = unset;
    float symmetryStart = unset, symmetryTarget = 0.0f, symmetryStep = unset;
    bool inRange = false;
    float partnerSymmetry = 0.0f;
    float symmetry = unset;
    float oneMinusSymmetry = unset;
    float riseFactor = 1.0f;
    float fallFactor = 1.0f;
    bool applyAtOnce = false;
    bool rolesSwapped = false;
    float heldLevel = 0.0f;
    float lastHeldLevel = unset;
    int polarity = 1;
    float polarityFactor = 1.0f;
    int shape = 2;
    bool windowsSwapped = false;
    bool partnerRole = false;                    // this is another oscillator's partner

private:
    void updateSlopes();
    void setSymmetryAndClass (float s);
    float symmetryLimit() const;
    void applySymmetryLimit();
    void setLimitedSymmetry (float x);
    void setLimitedSymmetryAtOnce (float x, float t, float k);
    void setLimitedSymmetryByGlides (float x, float t, float k);
    void startCrossfadeAtOnce (float x, float t, float k);
    void startPartner (float p, bool keepRecords, bool swapLocks);
    void exchangeRoles();
    void exchangeLockRecords();
    void stepCrossfade();
    bool commitSymmetry();
    float glideStep (float from, float to) const;
    void writeWaveCorners (CorrectionSet& set) const;
    WrittenCorrectionSet::Inputs correctionInputs (float held, float start, float end) const;
    void updateWindowSet (CorrectionSet& set, WrittenCorrectionSet& written, float start, float end) const;

    float correctedWave (float phase, const BandLimitRow& band);
    float correctedNaive (float phase, const BandLimitRow& band);
    float windowedValue (float phase, float naive, bool useWindowB, const BandLimitRow& band,
                         const CorrectionRecord* step, const CorrectionRecord* ramp, OscillatorEvent* event);
    float evaluateWithEvent (float phase, bool spmOn, const BandLimitRow& band, int mode, OscillatorEvent& event);
    float endCorrections (float phase, const BandLimitRow& band, int mode, OscillatorEvent& transition, int windows);
    float correctionsWithEvent (float phase, const BandLimitRow& band, CorrectionSet& set, const CorrectionRecord* step,
                                const CorrectionRecord* ramp, OscillatorEvent& event);

    void takeRequestAtOnce (int newRow);
    void writeWindowSets();
    void commitWindow();
    void swapWindowLockRecords();
};

//==============================================================================
// Inline: every sample of every oscillator walks its correction lists.
inline bool Oscillator::applyStepRecord (float phase, CorrectionRecord& record, float& sum, const BandLimitRow& band)
{
    float d;

    if (! record.actsAt (phase, residualReach, d))
        return false;

    // The residual before a step is mirrored after it.
    const auto a = phase >= record.position ? -record.amplitude : record.amplitude;
    sum += BandLimitRow::stepResidual (d, band) * a;
    largestAppliedAmplitude = std::max (largestAppliedAmplitude, a);
    return true;
}

inline bool Oscillator::applyRampRecord (float phase, CorrectionRecord& record, float& sum, const BandLimitRow& band)
{
    float d;

    if (! record.actsAt (phase, residualReach, d))
        return false;

    sum += BandLimitRow::rampResidual (d, band) * record.amplitude;
    largestAppliedAmplitude = std::max (largestAppliedAmplitude, record.amplitude);
    return true;
}

inline void Oscillator::applyStepList (float phase, const BandLimitRow& band, float& sum, CorrectionSet& set)
{
    for (auto& record : set.steps)
        if (record.active && applyStepRecord (phase, record, sum, band))
            return;
}

inline void Oscillator::applyRampList (float phase, const BandLimitRow& band, float& sum, CorrectionSet& set)
{
    for (auto& record : set.ramps)
        if (record.active && applyRampRecord (phase, record, sum, band))
            return;
}

inline void Oscillator::applyCorrections (float phase, const BandLimitRow& band, float& sum, CorrectionSet& set)
{
    applyStepList (phase, band, sum, set);
    applyRampList (phase, band, sum, set);
}
