// The controller map and MIDI learn: MIDI controllers driving parameters.
#include "processor/ZphsynthAAudioProcessor.h"

namespace
{
    // Distances from a route's assignment id to the ids of its maps: map 0 lies one block of
    // routesPerSource further on, map 1 two blocks, and so on. The fourth entry counts only for
    // routes where numMapsOfRoute returns 4.
    constexpr int routeMapOffsets[] = { routesPerSource, 2 * routesPerSource, 3 * routesPerSource, 4 * routesPerSource };

    /** The parameters the controller panel lists: plain settings and modulatable values. */
    ControllerMap::ParameterSet panelParameters (const ParameterModel& model)
    {
        ControllerMap::ParameterSet set;

        for (int id = 0; id < numParameters; ++id)
        {
            const auto kind = model.parameterTable[(size_t) id]->kind;
            set[(size_t) id] = kind == ParamKind::plainSetting || kind == ParamKind::modulatable;
        }

        return set;
    }
}

void ZphsynthAAudioProcessor::assignParameterToController (int controller, int parameterId)
{
    const ProcessorLock::ScopedWrite scope (controlLock);
    lockOwner = 22;
    controllers.assign (controller, parameterId);
}

void ZphsynthAAudioProcessor::removeParameterFromController (int controller, int parameterId)
{
    const ProcessorLock::ScopedWrite scope (controlLock);
    lockOwner = 23;
    controllers.remove (controller, parameterId);
}

void ZphsynthAAudioProcessor::setLearnArmed (int parameterId, bool armed)
{
    const ProcessorLock::ScopedWrite scope (controlLock);
    lockOwner = 21;
    controllers.setLearnArmed (parameterId, armed);
}

void ZphsynthAAudioProcessor::clearLearnArmed()
{
    const ProcessorLock::ScopedWrite scope (controlLock);
    controllers.clearLearnArmed();
}

int ZphsynthAAudioProcessor::getControllerForParameter (int bank, int program, int parameterId)
{
    if (! ProgramStorage::isProgram (bank, program))
        return -1;

    const ProcessorLock::ScopedRead scope (controlLock);
    lockOwner = 24;

    // The live controller map belongs to the current program. Another program is answered from its
    // stored pairs, two parallel arrays in which the first match wins.
    if (bank != storage.getCurrentBank() || program != storage.getCurrentProgram())
    {
        const auto& stored = storage.get (bank, program);

        for (size_t i = 0; i < stored.programControllerParams.size(); ++i)
            if (stored.programControllerParams[i] == parameterId)
                return stored.programControllerNumbers[i];

        return -1;
    }

    return controllers.controllerFor (parameterId);
}

bool ZphsynthAAudioProcessor::hasControllerMappings()
{
    const ProcessorLock::ScopedRead scope (controlLock);
    return controllers.hasMappings();
}

void ZphsynthAAudioProcessor::clearAllControllers()
{
    const ProcessorLock::ScopedWrite scope (controlLock);
    // A parameter left armed would be mapped again by the next controller message, right after the
    // clear.
    controllers.clearLearnArmed();
    controllers.clear();
    markCurrentProgramXmlDirty();
}

void ZphsynthAAudioProcessor::copyControllerPairs()
{
    const ProcessorLock::ScopedWrite scope (controlLock);
    controllers.copyMappingsOf (panelParameters (model));
}

void ZphsynthAAudioProcessor::pasteControllerPairs()
{
    const ProcessorLock::ScopedWrite scope (controlLock);
    controllers.clearLearnArmed();
    controllers.pasteMappingsOf (panelParameters (model));
    markCurrentProgramXmlDirty();
}

bool ZphsynthAAudioProcessor::hasCopiedControllerPairs()
{
    const ProcessorLock::ScopedRead scope (controlLock);
    return ! controllers.getCopiedPairs().empty();
}

void ZphsynthAAudioProcessor::markCurrentProgramXmlDirty()
{
    // Callers such as clearAllControllers already hold controlLock for writing. Taking it again
    // works because the lock is re-entrant for its writing thread.
    const ProcessorLock::ScopedWrite scope (controlLock);

    if (storage.hasCurrent())
        storage.current().markCachedXmlDirty();
}

// Collects the map ids of all routes without a target and drops the controllers from them in one
// go. It takes no lock itself, so the caller must hold controlLock. It judges a route by the
// selector's present value, so whether it runs before or after that value changes decides which
// maps lose their controllers.
void ZphsynthAAudioProcessor::unmapControllersOfEmptyRoutes()
{
    ControllerMap::ParameterSet emptyRouteMaps;

    for (int id = 0; id < numParameters; ++id)
    {
        const auto& selector = *model.parameterTable[(size_t) id];

        if (selector.kind != ParamKind::assignment || selector.getTargetIndex() >= 0)
            continue;

        for (int map = 0; map < numMapsOfRoute (id); ++map)
            emptyRouteMaps[(size_t) (id + routeMapOffsets[map])] = true;
    }

    // The notice goes out only when unmapAll returns true, so a call that changes nothing stays
    // silent.
    if (controllers.unmapAll (emptyRouteMaps))
        queueNotice (-10000, -1000.0f, ChangeNotice::controllerMapsDropped);
}

void ZphsynthAAudioProcessor::handleMidiController (int controller, int value)
{
    // Both locks are taken in the order setParameter uses, programLock first. The opposite order
    // in one place could deadlock the two threads.
    const ProcessorLock::ScopedWrite programScope (programLock);
    const ProcessorLock::ScopedWrite controlScope (controlLock);

    if (controllers.getLearnArmed().any())
    {
        for (int id = 0; id < numParameters; ++id)
        {
            // An armed parameter that cannot follow a controller gets no mapping, but it is
            // disarmed with the others after the loop.
            if (! controllers.getLearnArmed()[(size_t) id] || ! controllers.canFollow (id))
                continue;

            assignParameterToController (controller, id);
            storage.current().markCachedXmlDirty();
            queueNotice (controller, 0.0f, ChangeNotice::controllerLearned, id);
        }

        controllers.clearLearnArmed();
    }

    // Read after learning, so the message that taught a mapping also moves its parameter at once.
    const auto& row = controllers.row (controller);

    if (row.none())
        return;

    // A controller value of 0 to 127 becomes 0 to 1, so 64 gives about 0.504. The value goes
    // straight to applySettingValue because both locks are held already; this path does not report
    // the accepted value to the host.
    for (int id = 0; id < numParameters; ++id)
        if (row[(size_t) id] && controllers.canFollow (id))
            applySettingValue (id, (float) value / 127.0f);
}
