// The controller map and MIDI learn: MIDI controllers driving parameters.
#include "processor/ZphsynthAAudioProcessor.h"

namespace
{
    constexpr int routeMapOffsets[] = { routesPerSource, 2 * routesPerSource, 3 * routesPerSource, 4 * routesPerSource };

    /** A controller drives values through applySettingValue, which would set a route's
        selector without wiring the route: selectors never follow a controller. */
    bool canFollowController (const ParameterModel& model, int parameterId)
    {
        return parameterId >= 0 && parameterId < numParameters
            && model.parameterTable[(size_t) parameterId]->kind != ParamKind::assignment;
    }
}

void ZphsynthAAudioProcessor::assignParameterToController (int controller, int parameterId)
{
    const juce::ScopedWriteLock scope (controlLock);
    lockOwner = 22;

    if (! canFollowController (*this, parameterId))
        return;

    // A parameter follows one controller at most; a number outside 0..127 unmaps it.
    for (int row = 0; row < numControllers; ++row)
        controllerTable[(size_t) row][(size_t) parameterId] = row == controller;
}

void ZphsynthAAudioProcessor::removeParameterFromController (int controller, int parameterId)
{
    const juce::ScopedWriteLock scope (controlLock);
    lockOwner = 23;

    if (controller >= 0 && controller < numControllers)
        controllerTable[(size_t) controller][(size_t) parameterId] = false;
}

void ZphsynthAAudioProcessor::setLearnArmed (int parameterId, bool armed)
{
    const juce::ScopedWriteLock scope (controlLock);
    lockOwner = 21;
    learnArmed[(size_t) parameterId] = armed;
}

int ZphsynthAAudioProcessor::getControllerForParameter (int bank, int program, int parameterId)
{
    const juce::ScopedReadLock scope (controlLock);
    lockOwner = 24;

    if (bank != currentBank || program != currentProgram)
    {
        const auto& stored = programs[(size_t) bank][(size_t) program];

        for (size_t i = 0; i < stored.programControllerParams.size(); ++i)
            if (stored.programControllerParams[i] == parameterId)
                return stored.programControllerNumbers[i];

        return -1;
    }

    for (int row = 0; row < numControllers; ++row)
        if (controllerTable[(size_t) row][(size_t) parameterId])
            return row;

    return -1;
}

void ZphsynthAAudioProcessor::unmapControllersOfEmptyRoutes()
{
    bool cleared = false;

    for (int id = 0; id < numParameters; ++id)
    {
        const auto& selector = *parameterTable[(size_t) id];

        if (selector.kind != ParamKind::assignment || selector.getTargetIndex() >= 0)
            continue;

        for (int map = 0; map < numMapsOfRoute (id); ++map)
        {
            const auto mapId = (size_t) (id + routeMapOffsets[map]);

            for (auto& row : controllerTable)
            {
                cleared = cleared || row[mapId];
                row[mapId] = false;
            }
        }
    }

    if (cleared)
        queueNotice (-10000, -1000.0f, ChangeNotice::controllerMapsDropped);
}

void ZphsynthAAudioProcessor::handleMidiController (int controller, int value)
{
    const juce::ScopedWriteLock programScope (programLock);
    const juce::ScopedWriteLock controlScope (controlLock);

    if (learnArmed.any())
    {
        for (int id = 0; id < numParameters; ++id)
        {
            if (! learnArmed[(size_t) id] || ! canFollowController (*this, id))
                continue;

            assignParameterToController (controller, id);
            currentStoredProgram().cachedXmlDirty = true;
            queueNotice (controller, 0.0f, ChangeNotice::controllerLearned, id);
        }

        learnArmed.reset();
    }

    const auto& row = controllerTable[(size_t) controller];

    if (row.none())
        return;

    for (int id = 0; id < numParameters; ++id)
        if (row[(size_t) id] && canFollowController (*this, id))
            if (auto notice = applySettingValue (id, (float) value / 127.0f))
                queueNotice (std::move (notice));
}
