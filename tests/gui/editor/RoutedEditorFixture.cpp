/*
 * Builds routed states for editor tests on the real processor. Routes are written as parameter
 * values and then drained, so that the editor shows them; the queries read the parameter model and
 * the editor's control table to find knobs, targets and routes. Everything that looks at controls
 * needs an open editor, so openEditorOnEmptyProgram comes first.
 */
#include "RoutedEditorFixture.h"

#include "params/ParameterModel.h"
#include "params/PluginParameter.h"

namespace guitest
{
    ZphsynthAAudioProcessorEditor& RoutedEditorFixture::openEditorOnEmptyProgram (bool drawerOpen)
    {
        // The old editor goes before the program is reset, and the drawer state is set before the
        // new one is built, so it starts with both.
        editor.reset();
        synth->initProgram();
        synth->setDrawerOpen (drawerOpen);
        openEditor();
        drain();
        return *editor;
    }

    bool RoutedEditorFixture::assignRoute (int assignmentId, int targetId)
    {
        {
            // The read lock covers the check alone; the block ends it before setParameter writes.
            const ProcessorLock::ScopedRead scope (synth->getProgramLock());

            if (! synth->isTargetAllowed (assignmentId, targetId))
                return false;
        }

        synth->setParameter (assignmentId, (float) targetIndexToValue (targetId));
        // Reads the target back, so the answer tells what the processor kept and not just what was
        // asked.
        return synth->getParameterModel().parameterTable[(size_t) assignmentId]->getTargetIndex() == targetId;
    }

    void RoutedEditorFixture::unassignRoute (int assignmentId)
    {
        synth->setParameter (assignmentId, 0.0f);
    }

    std::vector<int> RoutedEditorFixture::addDrawerRows (int count)
    {
        std::vector<int> made;
        const auto targets = knobTargets();

        for (int slot = 0; slot < numModSources && (int) made.size() < count; ++slot)
        {
            size_t next = (size_t) slot * 7;   // spread the sources over the targets
            const auto siblings = routesOf (slot);
            const auto targetOf = [this] (int route)
            {
                // Reads the live model, so routes assigned earlier in this same call count as
                // taken too.
                return synth->getParameterModel().parameterTable[(size_t) route]->getTargetIndex();
            };

            // A source's routes take different targets: one taking a sibling's target
            // would replace it.
            const auto takenBySibling = [&] (int target)
            {
                return std::any_of (siblings.begin(), siblings.end(), [&] (int r) { return targetOf (r) == target; });
            };

            for (int route : siblings)
            {
                if ((int) made.size() == count)
                    break;

                // A target index below 0 marks a free route; one already assigned is kept and not
                // counted.
                if (targetOf (route) >= 0)
                    continue;

                // Tries each target at most once, wrapping round from the slot's starting place.
                // With no targets the loop does not run, so the modulo never divides by zero.
                for (size_t tried = 0; tried < targets.size(); ++tried, ++next)
                    if (const int target = targets[next % targets.size()]; ! takenBySibling (target) && assignRoute (route, target))
                    {
                        made.push_back (route);
                        // The break skips the loop's own increment, so this step makes the
                        // source's next route start one target further on.
                        ++next;
                        break;
                    }
            }
        }

        // Does not stop the test: the caller then gets a shorter list than it asked for.
        EXPECT_EQ ((int) made.size(), count) << "not enough routes could be assigned";
        drain();
        return made;
    }

    std::vector<int> RoutedEditorFixture::knobTargets() const
    {
        std::vector<int> targets;
        const auto& model = synth->getParameterModel();

        for (int id = 0; id < ::numParameters; ++id)
            if (model.parameterTable[(size_t) id]->kind == ParamKind::modulatable && mainKnob (id) != nullptr)
                targets.push_back (id);

        return targets;
    }

    int RoutedEditorFixture::targetWithoutControl() const
    {
        const auto& model = synth->getParameterModel();
        const auto& table = editor->getControlTable();

        // Looks for no main control of any type, which is stricter than mainKnob returning null
        // for a satellite or a control that is not a knob.
        for (int id = 0; id < ::numParameters; ++id)
            if (model.parameterTable[(size_t) id]->kind == ParamKind::modulatable && table[(size_t) id].main == nullptr)
                return id;

        return -1;
    }

    std::vector<int> RoutedEditorFixture::routesOf (int slot) const
    {
        std::vector<int> routes;
        const auto& model = synth->getParameterModel();

        for (int id = 0; id < ::numParameters; ++id)
        {
            const auto& parameter = *model.parameterTable[(size_t) id];

            if (parameter.kind == ParamKind::assignment && parameter.sourceSlot == slot)
                routes.push_back (id);
        }

        return routes;
    }

    juce::Point<int> RoutedEditorFixture::notchPoint (const Knob& knob, float value)
    {
        // Value 0 lies at the minimum angle and 1 a full range further; the point is 4 px inside
        // the knob's edge.
        return knob.pointAt (Knob::minAngle + Knob::range * value, knob.radius - 4.0f).roundToInt();
    }

    std::vector<const Knob*> RoutedEditorFixture::plainBackgroundKnobs() const
    {
        std::vector<const Knob*> found;

        for (const auto& knob : editor->getKnobs())
            if (! knob->discrete && ! knob->onGrouping && ! knob->plain)
                found.push_back (knob.get());

        return found;
    }

    const Knob* RoutedEditorFixture::mainKnob (int parameterId) const
    {
        const auto* knob = dynamic_cast<const Knob*> (editor->getControlTable()[(size_t) parameterId].main);
        // The cast gives null for an empty entry and for other kinds of control, and satellites
        // are turned away as well.
        return knob != nullptr && ! knob->isSatellite ? knob : nullptr;
    }

    Knob* RoutedEditorFixture::drawerKnob (int parameterId) const
    {
        return dynamic_cast<Knob*> (editor->getControlTable()[(size_t) parameterId].drawer);
    }
}
