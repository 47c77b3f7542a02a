/*
 * Lets widgets run without a sound engine behind them. Calls take two paths: setParameter reaches
 * the onSetParameter hook and goes no further, while reportToHost, the gestures and
 * updateHostDisplay reach the registered AudioProcessorListeners. setParameterNotifyingHost takes
 * both paths, the hook first. The setters for programs, drawer and controllers drop their
 * arguments, so a widget that writes and then reads back gets the same answer as before. A test
 * steers the fake through its two public members.
 */
#pragma once

#include "params/ParameterModel.h"
#include "params/PinkNoise.h"
#include "processor/EditorFacingProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace guitest
{
    /** A processor for widgets to talk to: an AudioProcessor with one plain parameter per
        id, so that host reports and gestures reach its listeners as a host would see
        them. setParameter only notes the call through onSetParameter; the rest of the
        editor-facing interface answers with neutral values. */
    class FakeProcessor : public juce::AudioProcessor,
                          public EditorFacingProcessor
    {
    public:
        // Adds one float parameter per id, ranging from 0 to 1 and starting at 0, with the id as
        // both its identifier and its name.
        FakeProcessor();

        /** Called by setParameter with the id and value it was given. */
        std::function<void (int, float)> onSetParameter;

        // What getSettingsFile returns. It is an empty File until set; GuiTest points it into the
        // test's temporary folder.
        juce::File settingsFile;

        //==============================================================================
        const juce::String getName() const override                        { return "Fake"; }
        void prepareToPlay (double, int) override                           {}
        void releaseResources() override                                    {}
        // Leaves the buffer as it came, so a test that runs audio through here gets its own input
        // back.
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        double getTailLengthSeconds() const override                        { return 0.0; }
        bool acceptsMidi() const override                                   { return true; }
        bool producesMidi() const override                                  { return false; }
        // Null agrees with hasEditor answering false; tests build the widgets themselves, against
        // a window of their own.
        juce::AudioProcessorEditor* createEditor() override                 { return nullptr; }
        bool hasEditor() const override                                     { return false; }
        void getStateInformation (juce::MemoryBlock&) override              {}
        void setStateInformation (const void*, int) override                {}

        //==============================================================================
        ProcessorLock& getProgramLock() override                            { return programLock; }
        // A different object from the program lock, so holding one does not hold the other.
        ProcessorLock& getControlLock() override                            { return controlLock; }
        void setLockOwner (int) override                                    {}
        // The same model object for the processor's whole life, so references taken from it stay
        // valid until the processor goes.
        const ParameterModel& getParameterModel() const override            { return model; }
        // The count the constructor's loop uses too, so valid ids run from 0 to 780.
        int getNumParameters() override                                     { return numParameters; }
        // Null for every name, even the names the constructor gave its parameters. A widget that
        // looks parameters up by name takes its not-found path here.
        const PluginParameter* getParameterByName (const juce::String&) const override { return nullptr; }
        int findParameterIndex (const juce::String&) const override         { return -1; }
        // Every pair of arguments is accepted, so no widget sees a refused target.
        bool isTargetAllowed (int, int) const override                      { return true; }
        PinkNoise& getPinkNoise() override                                  { return pinkNoise; }

        // Does nothing when no hook is set. The value is not written to the JUCE parameter, so
        // reading that parameter afterwards still gives its old value.
        void setParameter (int parameterId, float newValue) override;
        void setParameterNotifyingHost (int parameterId, float newValue) override;
        // Tells the listeners only; onSetParameter is not called, so a recorder shows "value"
        // without "set".
        void reportToHost (int parameterId, float value) override;
        void beginParameterChangeGesture (int parameterId) override;
        void endParameterChangeGesture (int parameterId) override;
        void updateHostDisplay() override;

        int getNumPrograms() override                                       { return numPrograms; }
        // Stays 0 whatever setCurrentProgram was given.
        int getCurrentProgram() override                                    { return 0; }
        void setCurrentProgram (int) override                               {}
        const juce::String getProgramName (int) override                    { return {}; }
        void changeProgramName (int, const juce::String&) override          {}
        juce::String getBankName (int) override                             { return {}; }
        bool getProgramDiffers (int, int) override                          { return false; }
        void initProgram() override                                         {}
        void revertProgram() override                                       {}
        void copyCurrentProgramToClipboard() override                       {}
        // Stays false after copyCurrentProgramToClipboard, and pasteClipboardProgram reports
        // failure to match.
        bool hasClipboardProgram() override                                 { return false; }
        bool pasteClipboardProgram() override                               { return false; }

        void setModderMute (int, int, bool) override                        {}
        void setModderOrder (int, const std::array<int, numModSources>&, int, int) override {}
        void swapDrawerElements (int, int) override                         {}
        std::vector<ModderMute> getModderMutes() override                   { return {}; }
        std::vector<int> getModderOrder (int) override                      { return {}; }

        // An empty pointer, not an empty element; a caller has to test it before use.
        std::unique_ptr<juce::XmlElement> createProgramXml (int, int, bool) override { return {}; }
        std::unique_ptr<juce::XmlElement> createBankXml (int) override      { return {}; }
        // Refuses whatever it is given, null included, while getProgramLoadError stays empty: a
        // widget under test sees a failed load with no message.
        bool loadProgramXml (const juce::XmlElement*) override              { return false; }
        bool loadBankXml (const juce::XmlElement*, int, const juce::String&, bool, bool) override { return false; }
        juce::String getProgramLoadError() override                         { return {}; }
        juce::String getBankLoadError() override                            { return {}; }

        void assignParameterToController (int, int) override                {}
        void removeParameterFromController (int, int) override              {}
        // The answer is -1 for every parameter, even after assignParameterToController, since that
        // call keeps nothing.
        int getControllerForParameter (int, int, int) override              { return -1; }
        bool hasControllerMappings() override                               { return false; }
        void setLearnArmed (int, bool) override                             {}
        void clearLearnArmed() override                                     {}
        void clearAllControllers() override                                 {}
        void copyControllerPairs() override                                 {}
        void pasteControllerPairs() override                                {}
        bool hasCopiedControllerPairs() override                            { return false; }
        void markCurrentProgramXmlDirty() override                          {}

        // Reports no notices and leaves the caller's array untouched, so a loop that drains until
        // it gets 0 ends on its first pass.
        int drainNotices (ChangeNotice*, int) override                      { return 0; }

        // Stays closed even after setDrawerOpen (true); a test of the open drawer cannot get there
        // through this processor.
        bool getDrawerOpen() override                                       { return false; }
        void setDrawerOpen (bool) override                                  {}
        void setDrawerScroll (int) override                                 {}
        std::vector<int> getDrawerElements() override                       { return {}; }
        // Empty even after selectRing, because selections are not kept.
        std::vector<SelectedRing> getSelectedRings() override               { return {}; }
        void selectRing (int, int) override                                 {}
        void deselectRing (int, int) override                               {}
        bool getRevertFaceShown() override                                  { return false; }
        void setRevertFaceShown (bool) override                             {}
        juce::String getPendingMessage() override                           { return {}; }
        juce::String getBrowseFolder() override                             { return {}; }
        void setBrowseFolder (const juce::String&) override                 {}
        juce::File getSettingsFile() override                               { return settingsFile; }
        juce::String getVersionText() override                              { return "1.0.0"; }

    private:
        // Sets both how many parameters the constructor adds and what getNumParameters reports, so
        // the two cannot drift apart.
        static constexpr int numParameters = 781;

        ParameterModel model;
        PinkNoise pinkNoise;
        // Handed out by reference, so they must outlive every widget that was given this
        // processor.
        ProcessorLock programLock, controlLock;
    };
}
