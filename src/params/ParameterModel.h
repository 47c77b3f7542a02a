#pragma once

#include "params/SampleRateSettings.h"
#include "params/ModMirror.h"
#include "params/ModSourceParams.h"
#include "params/PluginParameter.h"
#include "params/SoundParams.h"

#include <array>
#include <bitset>
#include <memory>
#include <string>

/** The processor's parameter model: the 781 parameters in id order, the groups and source
    sets that own them, the first-Assignment tables, the modulation mirror, and the rules a
    route assignment must pass. The plug-in's processor derives from it.
*/
class ParameterModel
{
public:
    /** Builds all 781 parameters in id order, then the modulation mirror. */
    ParameterModel();
    virtual ~ParameterModel();

    ParameterModel (const ParameterModel&) = delete;
    ParameterModel& operator= (const ParameterModel&) = delete;

    /** Creates the parameter with the next id from its description and enters it into
        parameterTable; the caller owns it. */
    std::unique_ptr<PluginParameter> registerParameter (const ParameterDescription& description);

    /** The value text of a parameter; empty for an id outside 0..780. Takes no lock. */
    std::string getParameterText (int parameterId) const;

    /** Selectors, parameters named with "Freerun" or "Sync", and not-applicable settings. */
    bool isMetaParameter (int parameterId) const;

    /** Whether the route of an Assignment selector may take a target (negative: no target). */
    bool isTargetAllowed (int assignmentId, int targetId) const;

    /** Whether every free-running LFO's Rate, and the Swing and Wavetype of each LFO that
        modulates such a Rate, are modulated by free-running LFOs alone (through the maps
        of those routes too). lfoIndex (0..2, or -1) is taken as having the Freerun state
        assumedFreerun; assignmentId and targetId (or -1) a route taken as assigned. */
    bool checkFreerunModulation (int lfoIndex, bool assumedFreerun, int assignmentId, int targetId) const;

    /** Recomputes every parameter's slot-activity fields from the mirror's slot objects. */
    void updateModulationFlags();

    /** Marks a parameter whose slot objects were made active or inactive. */
    void markSlotsChanged (int parameterId) noexcept    { slotsChanged.set ((size_t) parameterId); }

    /** What updateModulationFlags gives, recomputing only the parameters marked since the
        last update: a route change touches a handful of the 781, and walking every slot
        object of every parameter costs far more than the change itself. */
    void updateChangedModulationFlags();

    /** Keeps the sample rate and the logarithmic cutoff scale the cutoff texts use. */
    void setSampleRateSettings (const SampleRateSettings& settings);

    /** The current value of an envelope's Sync setting; 0 for an index outside 0..3. */
    double getEnvelopeSyncValue (int envelopeIndex) const noexcept;

    /** A host value made safe to store: limited to 0..1, NaN taken as 0. */
    static float sanitiseHostValue (float value) noexcept;

    std::array<PluginParameter*, numParameters> parameterTable {};
    int parameterCount = 0;

    // The id of each source instance's route-0 Assignment; -1 until its set is built.
    std::array<int, ModSource::numEnvelopes> envFirstAssignment { -1, -1, -1, -1 };
    std::array<int, ModSource::numLfos> lfoFirstAssignment { -1, -1, -1 };
    std::array<int, ModSource::numOscillators> oscFirstAssignment { -1, -1 };
    std::array<int, 1> velFirstAssignment { -1 };
    std::array<int, 1> keyFirstAssignment { -1 };
    std::array<int, 1> randFirstAssignment { -1 };
    std::array<int, 1> unDetFirstAssignment { -1 };

    std::unique_ptr<SoundParams> soundParams;
    std::array<std::unique_ptr<PluginParameter>, numMasterSettings> masterSettings;
    std::unique_ptr<UnDetParams> unisonDetuneParams;
    std::unique_ptr<RandParams> randomParams;
    std::unique_ptr<KeyParams> keyParams;
    std::unique_ptr<VelParams> velocityParams;
    std::array<std::unique_ptr<LFOParams>, ModSource::numLfos> lfoParams;
    std::array<std::unique_ptr<ADSRParams>, ModSource::numEnvelopes> envelopeParams;
    std::array<std::unique_ptr<OscModParams>, ModSource::numOscillators> oscSourceParams;

    std::array<std::unique_ptr<ModMirror>, 1> modMirror;

    // Base-10 logarithms of the lowest normalised cutoff and of the span to the highest;
    // 100 until a sample rate is known.
    double cutoffLogBase = 100.0;
    double cutoffLogRange = 100.0;
    double sampleRate = -1.0;

    /** Set by the processor while it applies a program switch. */
    bool programSwitchActive = false;

private:
    /** A route taken as assigned while a rule is checked. */
    struct CandidateRoute
    {
        int targetId = -1;
        int slot = -1;
    };

    bool isSlotUsed (int parameterId, int slot, const CandidateRoute& candidate) const;
    int countActiveSlots (int targetId) const;
    bool siblingSelects (int assignmentId, int targetId) const;
    bool routeHasTarget (int routeAssignmentId) const;

    /** Whether only free-running LFOs use the slots of a parameter; marks them as feeding
        and collects the map ids of their routes when asked to. */
    bool onlyFreeLfosModulate (int parameterId, const std::array<bool, ModSource::numLfos>& isFree,
                               const CandidateRoute& candidate,
                               std::array<bool, ModSource::numLfos>* feeding,
                               std::bitset<numParameters>* collectedMaps) const;

    void updateModulationFlags (PluginParameter& parameter);

    std::bitset<numParameters> slotsChanged;
};
