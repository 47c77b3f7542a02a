#pragma once

/** Entries of the engine's cutoff table. */
constexpr int cutoffTableSize = 513;

/** What a ModValue's mappings read from the engine that owns it: the cutoff table
    of the current sample rate and the sync settings of the synced times and rates. */
class ModValueOwner
{
public:
    virtual ~ModValueOwner() = default;

    /** cutoffTableSize normalised cutoff frequencies, lowest first. */
    virtual const float* getCutoffTable() const = 0;

    /** The choice of the LFO's Sync switch; not 0 when its rate follows the tempo. */
    virtual int getLfoSyncChoice (int lfoIndex) const = 0;

    /** The choice of the LFO's Sync Range: 0..3 for x1..x8. */
    virtual int getLfoSyncRangeChoice (int lfoIndex) const = 0;

    /** The choice of "Portamento Sync". */
    virtual int getPortamentoSyncChoice() const = 0;

    /** The choice of "Portamento Sync Range": 0..3 for x1..x8. */
    virtual int getPortamentoSyncRangeChoice() const = 0;

    /** The base value of the envelope's Sync setting. */
    virtual float getEnvelopeSyncValue (int envelopeIndex) const = 0;

    /** The choice of the envelope's Sync setting: 0 "Off", 1..4 for x1..x8. */
    virtual int getEnvelopeSyncChoice (int envelopeIndex) const = 0;
};
