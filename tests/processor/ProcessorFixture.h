/*
 * Gives each test its own processor and short ways to drive and read its internals through
 * ProcessorTestAccess. SetUp calls rebuildProcessor, which builds the processor, fills the banks
 * with default programs, installs the host callback and then empties the notice queue and
 * hostReports, in that order, so a test sees just what its own steps cause. Edits go through
 * setParameter as a host's would, while storeRoute writes straight into a stored program.
 */
#pragma once

#include "params/Modder.h"
#include "processor/ProcessorTestAccess.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

/** A freshly built processor per test, with a host callback that records every value the
    processor reports, and with the notices of the constructor's own program selection
    already taken out of the queue. */
class ProcessorFixture : public ::testing::Test
{
public:
    struct HostReport
    {
        // A default report has index -1, which idOf would not accept as a parameter id.
        int index = -1;
        float value = 0.0f;

        // Values are compared exactly, so an expected value must be the very float that was sent
        // to the host.
        bool operator== (const HostReport& other) const  { return index == other.index && value == other.value; }

        friend std::ostream& operator<< (std::ostream& out, const HostReport& report)
        {
            return out << "(" << report.index << ", " << report.value << ")";
        }
    };

    void SetUp() override
    {
        rebuildProcessor();
    }

    /** Every bank a baseline of default programs named "init1" to "init75", program 0 current. */
    static void startFromDefaultPrograms (ZphsynthAAudioProcessor& target)
    {
        const auto emptyBank = juce::parseXML ("<QuorvaneBank Version=\"1.0.0\"><Bank NumPrograms=\"75\"/></QuorvaneBank>");

        // A failed ASSERT_TRUE returns from this function alone: program 0 is then not selected,
        // and rebuildProcessor goes on with the test already marked as failed.
        for (int bank = 0; bank < ZphsynthAAudioProcessor::numBanks; ++bank)
            ASSERT_TRUE (target.loadBankXml (emptyBank.get(), bank, ZphsynthAAudioProcessor::defaultBankName (bank), false, true));

        target.setCurrentProgram (0);
    }

    // The tests start from default programs, whatever the factory banks hold.
    void rebuildProcessor()
    {
        // The old processor is destroyed first. Assigning straight from make_unique would build
        // the new one while the old one still existed.
        processor.reset();
        processor = std::make_unique<ZphsynthAAudioProcessor>();
        startFromDefaultPrograms (*processor);
        // Installed after the default programs are loaded, so that loading reports nothing here.
        // Calls with opcode 0 are recorded; each call, recorded or not, is answered with 0.
        processor->handleVstHostCallbackAvailable ([this] (juce::int32 opcode, juce::int32 index, juce::pointer_sized_int,
                                                           void*, float value) -> juce::pointer_sized_int
        {
            if (opcode == 0)
                hostReports.push_back ({ index, value });

            return 0;
        });

        forgetNoticesAndReports();
    }

    // Call this between the preparation and the step under test when counting notices or reports,
    // because both lists otherwise keep growing.
    void forgetNoticesAndReports()
    {
        ProcessorTestAccess::notices (*processor).clear();
        hostReports.clear();
    }

    //==============================================================================
    int idOf (const char* name) const
    {
        // An unknown name fails the test but does not stop it: the ASSERT macros need a void
        // function, so the negative id is still returned.
        const auto id = processor->findParameterIndex (name);
        EXPECT_GE (id, 0) << name;
        return id;
    }

    ParameterModel& model() const                   { return ProcessorTestAccess::model (*processor); }
    ProgramStorage& storage() const                 { return ProcessorTestAccess::storage (*processor); }
    RouteEditing& routes() const                    { return ProcessorTestAccess::routes (*processor); }
    ControllerMap& controllerMap() const            { return ProcessorTestAccess::controllers (*processor); }
    PluginParameter& parameter (int id) const       { return *model().parameterTable[(size_t) id]; }

    /** The selector of route r of the source in a modulation slot. */
    int selectorOf (int slot, int route = 0) const
    {
        // The local name hides the method, hence the explicit this.
        const auto& model = this->model();

        if (slot == ModSource::unDet)   return model.unDetFirstAssignment[0] + route;
        if (slot == ModSource::rand)    return model.randFirstAssignment[0] + route;
        if (slot == ModSource::key)     return model.keyFirstAssignment[0] + route;
        if (slot == ModSource::vel)     return model.velFirstAssignment[0] + route;
        if (ModSource::isLfoSlot (slot)) return model.lfoFirstAssignment[(size_t) (slot - ModSource::lfo1)] + route;
        // This test relies on the order of the checks: the single sources and the LFOs have
        // already returned, so a slot below osc1 must be an envelope and the rest are oscillators.
        // For slot env1 + 1 and route 2 the result is envFirstAssignment[1] + 2.
        if (slot < ModSource::osc1)     return model.envFirstAssignment[(size_t) (slot - ModSource::env1)] + route;

        return model.oscFirstAssignment[(size_t) (slot - ModSource::osc1)] + route;
    }

    /** A map of the route whose selector is given (RoutePart::lowMap .. phaseOffset). */
    static int mapOf (int selector, int part)         { return selector + routesPerSource * part; }

    static float valueSelecting (int target)          { return (float) targetIndexToValue (target); }

    void assign (int selector, int target)            { processor->setParameter (selector, valueSelecting (target)); }
    void unassign (int selector)                      { processor->setParameter (selector, 0.0f); }
    // A negative result means that the route has no target.
    int targetOf (int selector) const                 { return parameter (selector).getTargetIndex(); }

    /** The slot object of a parameter's linked copy; null where no route can act. */
    const Modder* slotObject (int parameterId, int slot) const
    {
        const auto& copies = parameter (parameterId).children;
        // The first copy stands for all of them; the others are not looked at.
        return copies.empty() ? nullptr : copies.front()->modders[(size_t) slot];
    }

    bool slotActive (int parameterId, int slot) const
    {
        const auto* modder = slotObject (parameterId, slot);
        // A parameter without copies counts as inactive, so callers can ask about every id without
        // checking first.
        return modder != nullptr && modder->active;
    }

    bool slotMuted (int parameterId, int slot) const
    {
        const auto* modder = slotObject (parameterId, slot);
        return modder != nullptr && modder->muted;
    }

    StoredProgram& storedProgram (int bank, int program) const
    {
        return ProcessorTestAccess::storage (*processor).get (bank, program);
    }

    StoredProgram& currentStored() const              { return ProcessorTestAccess::currentStored (*processor); }

    /** Writes a route into a stored program as a file would hold it. */
    static void storeRoute (StoredProgram& program, int selector, int target)
    {
        // The value under the selector and the two drawer lists must agree, with id and value at
        // the same position. A second call for the same selector would add a second row, as
        // nothing looks for an existing one.
        program.programValues[(size_t) selector] = targetIndexToValue (target);
        program.drawerIds.push_back (selector);
        program.drawerValues.push_back (valueSelecting (target));
    }

    //==============================================================================
    std::vector<ChangeNotice> notices() const
    {
        // The queue is copied, not emptied, so a test can ask for several kinds of notice in turn.
        std::vector<ChangeNotice> copies;

        const auto& queue = ProcessorTestAccess::notices (*processor);

        for (int i = 0; i < queue.size(); ++i)
            copies.push_back (queue[i]);

        return copies;
    }

    std::vector<ChangeNotice> noticesOfKind (int kind) const
    {
        std::vector<ChangeNotice> found;

        for (const auto& notice : notices())
            if (notice.kind == kind)
                found.push_back (notice);

        return found;
    }

    /** The values reported to the host for one parameter, in order. */
    std::vector<float> reportsOf (int parameterId) const
    {
        std::vector<float> values;

        for (const auto& report : hostReports)
            if (report.index == parameterId)
                values.push_back (report.value);

        return values;
    }

    std::unique_ptr<ZphsynthAAudioProcessor> processor;
    std::vector<HostReport> hostReports;
};
