#pragma once

#include "params/ParameterCatalogue.h"
#include "processor/ProcessorLimits.h"

#include <array>
#include <bitset>
#include <utility>
#include <vector>

/** The live controller map of the current program: 128 rows, one per MIDI controller,
    each the set of parameters that controller drives; the parameters armed for MIDI
    learn; and the controller pairs the controller panel copied.

    A parameter follows at most one controller, and a route's Assignment selector none:
    a controller drives values as they are stored, which would set a selector without
    wiring its route. The processor guards it with controlLock.
*/
class ControllerMap
{
public:
    using ParameterSet = std::bitset<ProcessorLimits::parameterBitCount>;
    using Pairs = std::vector<std::pair<int, int>>;     // (controller, parameter id)

    ControllerMap();

    /** Maps a parameter to that controller alone; a number outside 0..127 unmaps it. */
    void assign (int controller, int parameterId);
    void remove (int controller, int parameterId);

    /** The lowest controller that drives the parameter, or -1. */
    int controllerFor (int parameterId) const;

    /** The controller of every parameter, as controllerFor gives it. */
    std::array<int, numParameters> controllerOfEach() const;

    /** Whether a parameter can follow a controller: an id below 781 and not a selector. */
    bool canFollow (int parameterId) const noexcept;

    const ParameterSet& row (int controller) const    { return rows[(size_t) controller]; }
    bool hasMappings() const;
    void clear();

    /** Unmaps the parameters of the set from every controller; whether any was mapped. */
    bool unmapAll (const ParameterSet& parameters);

    /** The map as a program stores it, by controller and parameter id; and back. */
    void storeInto (std::vector<int>& controllers, std::vector<int>& parameters) const;
    void loadFrom (const std::vector<int>& controllers, const std::vector<int>& parameters);

    //==============================================================================
    void setLearnArmed (int parameterId, bool armed);
    void clearLearnArmed()                            { learnArmed.reset(); }
    const ParameterSet& getLearnArmed() const         { return learnArmed; }

    //==============================================================================
    const Pairs& getCopiedPairs() const               { return copiedPairs; }
    void setCopiedPairs (Pairs pairs)                 { copiedPairs = std::move (pairs); }

    /** The copied pairs refilled from the mappings of the parameters in the set. */
    void copyMappingsOf (const ParameterSet& parameters);

    /** The mappings of the parameters in the set replaced by the copied pairs. */
    void pasteMappingsOf (const ParameterSet& parameters);

private:
    std::array<ParameterSet, ProcessorLimits::numControllers> rows;
    ParameterSet learnArmed;
    Pairs copiedPairs;
    ParameterSet followers;
};
