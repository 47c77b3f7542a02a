/*
 * Stands in for the plugin processor in tests of the controller panel. Learn, copy, paste and
 * clear calls go to one ControllerMap, which a test can also read directly, while the drawer holds
 * the modulation routes the test has assigned. The set of listed parameters is filled once on
 * construction and limits what copy and paste touch. Clearing and pasting also count a dirty mark.
 */
#include "ControllerFakeProcessor.h"

#include "params/PluginParameter.h"

namespace guitest
{
    ControllerFakeProcessor::ControllerFakeProcessor()
    {
        for (int id = 0; id < ::numParameters; ++id)
        {
            // Every other kind stays false, so copying and pasting pass over route selectors and
            // route maps.
            const auto kind = getParameterModel().parameterTable[(size_t) id]->kind;
            listed[(size_t) id] = kind == ParamKind::plainSetting || kind == ParamKind::modulatable;
        }
    }

    void ControllerFakeProcessor::assignRoute (int assignmentId, int targetId)
    {
        const auto value = targetIndexToValue (targetId);
        // The parameter and the drawer element get the same value, so both name the same target.
        getEditableModel().parameterTable[(size_t) assignmentId]->setValue (value);
        addDrawerElement (assignmentId, (float) value);
    }

    void ControllerFakeProcessor::clearRoutes()
    {
        // The drawer is the record of which selectors were set, so they are reset before it is
        // emptied. Each id in it must index the parameter table.
        for (const auto& element : drawer)
            getEditableModel().parameterTable[(size_t) element.first]->setValue (0.0);

        drawer.clear();
    }

    std::vector<std::pair<int, int>> ControllerFakeProcessor::receiveController (int controller)
    {
        std::vector<std::pair<int, int>> learned;

        for (int id = 0; id < ::numParameters; ++id)
        {
            if (! controllers.getLearnArmed()[(size_t) id])
                continue;

            controllers.assign (controller, id);
            learned.emplace_back (controller, id);
        }

        // Disarming waits until the loop has read every flag. With nothing armed the result is
        // empty.
        controllers.clearLearnArmed();
        return learned;
    }

    int ControllerFakeProcessor::findParameterIndex (const juce::String& name) const
    {
        for (int id = 0; id < ::numParameters; ++id)
            if (name == juce::String (getParameterModel().parameterTable[(size_t) id]->name))
                return id;

        // Ids start at 0, so -1 can't be mistaken for a match.
        return -1;
    }

    void ControllerFakeProcessor::assignParameterToController (int controller, int parameterId)
    {
        controllers.assign (controller, parameterId);
    }

    void ControllerFakeProcessor::removeParameterFromController (int controller, int parameterId)
    {
        controllers.remove (controller, parameterId);
    }

    int ControllerFakeProcessor::getControllerForParameter (int, int, int parameterId)
    {
        return controllers.controllerFor (parameterId);
    }

    bool ControllerFakeProcessor::hasControllerMappings()                 { return controllers.hasMappings(); }
    void ControllerFakeProcessor::setLearnArmed (int parameterId, bool armed) { controllers.setLearnArmed (parameterId, armed); }
    void ControllerFakeProcessor::clearLearnArmed()                       { controllers.clearLearnArmed(); }
    void ControllerFakeProcessor::copyControllerPairs()                   { controllers.copyMappingsOf (listed); }
    bool ControllerFakeProcessor::hasCopiedControllerPairs()              { return ! controllers.getCopiedPairs().empty(); }
    void ControllerFakeProcessor::markCurrentProgramXmlDirty()            { ++dirtyMarks; }

    void ControllerFakeProcessor::clearAllControllers()
    {
        controllers.clearLearnArmed();
        controllers.clear();
        ++dirtyMarks;
    }

    void ControllerFakeProcessor::pasteControllerPairs()
    {
        controllers.clearLearnArmed();
        controllers.pasteMappingsOf (listed);
        ++dirtyMarks;
    }
}
