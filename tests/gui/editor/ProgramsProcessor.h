#pragma once

#include "gui/support/FakeProcessor.h"

#include <utility>
#include <vector>

namespace guitest
{
    /** A fake processor with programs: a name for each of them, bank names, a current
        program, and a log of what the controls asked of it. Renames keep what the
        processor keeps: at most 24 characters, never an empty name. */
    class ProgramsProcessor : public FakeProcessor
    {
    public:
        ProgramsProcessor()
        {
            for (int index = 0; index < numPrograms; ++index)
                names.add ("Program " + juce::String (index));
        }

        int getCurrentProgram() override                        { return currentProgram; }
        void setCurrentProgram (int index) override             { currentProgram = index; selected.push_back (index); }
        const juce::String getProgramName (int index) override  { return names[index]; }
        juce::String getBankName (int bank) override            { return bankNames[bank]; }
        void setLockOwner (int code) override                   { lockOwners.push_back (code); }

        void changeProgramName (int index, const juce::String& name) override
        {
            renames.emplace_back (index, name);

            if (name.isNotEmpty())
                names.set (index, name.substring (0, 24));
        }

        int currentProgram = 0;
        juce::StringArray names, bankNames;
        std::vector<int> selected, lockOwners;
        std::vector<std::pair<int, juce::String>> renames;
    };
}
