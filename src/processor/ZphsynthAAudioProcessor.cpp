#include "processor/ZphsynthAAudioProcessor.h"

#include "editor/ZphsynthAAudioProcessorEditor.h"
#include "platform/ProductFolder.h"
#include "platform/SystemFolders.h"
#include "platform/SystemInfo.h"
#include "processor/BlockScheduler.h"
#include "synth/engine/SynthEngine.h"


namespace
{
    constexpr int compactionPeriodMs = 2000;

    static_assert ((int) SynthEngine::numTrackedParameters == (int) EngineTracked::count
                    && (int) SynthEngine::filterSmoothness == (int) EngineTracked::filterSmoothness
                    && (int) SynthEngine::portamentoOnOff == (int) EngineTracked::portamentoOnOff,
                   "the engine takes the tracked ids in the catalogue's order");

    bool isValidParameterId (int parameterId)
    {
        return parameterId >= 0 && parameterId < numParameters;
    }
}

ZphsynthAAudioProcessor::ZphsynthAAudioProcessor()
    : AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    lockOwner = 0;

    // A thread that comes to write both kinds of state, the engine's and the values,
    // passes deferred values on first, so that none of them lands after a newer write.
    const auto applyDeferredOnceProgramWritten = [this]
    {
        if (programLock.isWrittenByThisThread())
            applyDeferredValues();
    };

    programLock.setWriterEntered (applyDeferredOnceProgramWritten);
    controlLock.setWriterEntered (applyDeferredOnceProgramWritten);

    setLatencySamples (initialLatencySamples);
    browseFolder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName();

    synthEngine = std::make_unique<SynthEngine> (platform::logicalProcessorCount());

    synthEngine->setParameterIds (engineTrackedIds());

    blockScheduler = std::make_unique<BlockScheduler> (*this);

    loadFactoryBanks();
    setCurrentProgram (0);
    rebuildAllCachedProgramXml();

    const auto appDataFolder = juce::String::fromUTF8 (platform::userApplicationDataFolder().c_str());
    const auto productFolder = juce::String::fromUTF8 (platform::productSubfolder ({}).c_str());
    settingsFile = juce::File (appDataFolder).getChildFile (productFolder).getChildFile ("settings.xml");

    startTimer (compactionPeriodMs);
}

ZphsynthAAudioProcessor::~ZphsynthAAudioProcessor()
{
    stopTimer();
    synthEngine.reset();
}

//==============================================================================
const juce::String ZphsynthAAudioProcessor::getName() const
{
    return "Quorvane";
}

void ZphsynthAAudioProcessor::prepareToPlay (double newSampleRate, int)
{
    if (newSampleRate == sampleRate || ! (newSampleRate > 0.0))
        return;

    const ProcessorLock::ScopedWrite lock (programLock);
    lockOwner = 1;
    sampleRate = newSampleRate;
    blockScheduler->prepare (newSampleRate);
}

void ZphsynthAAudioProcessor::releaseResources()
{
}

void ZphsynthAAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    const juce::ScopedNoDenormals noDenormals;
    buffer.clear();

    // A call without frames has no place for its events: the next block plays them.
    if (buffer.getNumSamples() == 0)
    {
        carriedEvents.add (midiMessages, true, blocksProcessed);
        midiMessages.clear();
        return;
    }

    ++blocksProcessed;
    const auto lockDeadline = lockRetryDeadline (buffer.getNumSamples());

    if (! midiMessages.isEmpty() || ! carriedEvents.isEmpty())
    {
        if (programLock.tryEnterWriteUntil (lockDeadline))
        {
            if (controlLock.tryEnterWriteUntil (lockDeadline))
            {
                carriedEvents.deliver (*blockScheduler, blocksProcessed);
                renderBlock (buffer, midiMessages);
                midiMessages.clear();
                programLock.exitWrite();
                controlLock.exitWrite();
                return;
            }

            programLock.exitWrite();
        }

        // Events change what the locks guard: they wait for a block that gets both.
        carriedEvents.add (midiMessages, true, blocksProcessed);
        midiMessages.clear();
    }

    if (programLock.tryEnterReadUntil (lockDeadline))
    {
        renderBlock (buffer, midiMessages);
        programLock.exitRead();
    }
}

std::chrono::steady_clock::time_point ZphsynthAAudioProcessor::lockRetryDeadline (int frames) const
{
    // A host thread holds the locks for microseconds at a time (a value change well under
    // one, a route change tens, a program change a few hundred); trying again for a small
    // share of the block keeps most such holds from silencing the block, and never costs
    // the block more than that share.
    constexpr double shareOfBlock = 1.0 / 16.0;
    constexpr double longestRetrySeconds = 200.0e-6;

    // Before the host has given a rate the block's length is unknown (frames / 0 is
    // infinite) and the longest retry stands.
    const auto seconds = juce::jmin (longestRetrySeconds, frames / getSampleRate() * shareOfBlock);

    return std::chrono::steady_clock::now()
         + std::chrono::duration_cast<std::chrono::steady_clock::duration> (std::chrono::duration<double> (seconds));
}

void ZphsynthAAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    // The host's buffers stay as they are; only the releases are kept for later.
    if (buffer.getNumSamples() > 0)
        ++blocksProcessed;

    carriedEvents.add (midiMessages, false, blocksProcessed);
    midiMessages.clear();
}

void ZphsynthAAudioProcessor::renderBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    applyDeferredValues();
    double position = -1.0;

    if (auto* playHead = getPlayHead())
    {
        if (const auto info = playHead->getPosition())
        {
            // A tempo of 0 or less would divide by zero: the last one stands.
            if (const auto bpm = info->getBpm(); bpm && *bpm > 0.0)
                hostTempo = *bpm;

            if (const auto ppq = info->getPpqPosition())
                position = *ppq;
        }
    }

    blockScheduler->setTempo (hostTempo, position);
    blockScheduler->processBlock (buffer, midiMessages, 0, buffer.getNumSamples());
}

bool ZphsynthAAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // Output only, and only as a stereo pair.
    if (! layouts.inputBuses.isEmpty())
        return false;

    for (const auto& bus : layouts.outputBuses)
        if (bus.size() != 2)
            return false;

    return true;
}

double ZphsynthAAudioProcessor::getTailLengthSeconds() const  { return 0.0; }
bool ZphsynthAAudioProcessor::acceptsMidi() const              { return true; }
bool ZphsynthAAudioProcessor::producesMidi() const             { return false; }

juce::AudioProcessorEditor* ZphsynthAAudioProcessor::createEditor()
{
    {
        // The editor starts from the notices of the current program applied once more;
        // the engine already holds those values, so it is left out and no note restarts.
        const ProcessorLock::ScopedWrite programScope (programLock);
        const ProcessorLock::ScopedWrite controlScope (controlLock);
        lockOwner = 10;

        engineLinked = false;
        changeStateFlags (editorCreationBit, true);
        setCurrentProgram (storage.getCurrentBank() * programsPerBank + storage.getCurrentProgram());
        engineLinked = true;
        changeStateFlags (editorCreationBit, false);
    }

    return new ZphsynthAAudioProcessorEditor (*this);
}

bool ZphsynthAAudioProcessor::hasEditor() const
{
    return true;
}

//==============================================================================
int ZphsynthAAudioProcessor::getNumParameters()
{
    return numParameters;
}

const juce::String ZphsynthAAudioProcessor::getParameterName (int parameterId)
{
    if (! isValidParameterId (parameterId))
        return {};

    return juce::String::fromUTF8 (model.parameterTable[(size_t) parameterId]->name.c_str());
}

const juce::String ZphsynthAAudioProcessor::getParameterText (int parameterId)
{
    // The text reads the value and its neighbours, which every writer changes under
    // controlLock, and the sample rate, which prepareToPlay sets under programLock.
    std::string text;

    {
        const ProcessorLock::ScopedRead programScope (programLock);
        const ProcessorLock::ScopedRead controlScope (controlLock);
        text = model.getParameterText (parameterId);
    }

    return juce::String::fromUTF8 (text.c_str());
}

bool ZphsynthAAudioProcessor::isParameterAutomatable (int parameterId) const
{
    if (! isValidParameterId (parameterId))
        return false;

    const auto kind = model.parameterTable[(size_t) parameterId]->kind;
    return kind == ParamKind::modulatable || kind == ParamKind::routeMap;
}

bool ZphsynthAAudioProcessor::isMetaParameter (int parameterId) const
{
    return model.isMetaParameter (parameterId);
}

int ZphsynthAAudioProcessor::getNumPrograms()
{
    return numPrograms;
}

int ZphsynthAAudioProcessor::getCurrentProgram()
{
    return storage.getCurrentBank() * programsPerBank + storage.getCurrentProgram();
}

const juce::String ZphsynthAAudioProcessor::getInputChannelName (int channelIndex) const
{
    return juce::String (channelIndex + 1);
}

const juce::String ZphsynthAAudioProcessor::getOutputChannelName (int channelIndex) const
{
    return juce::String (channelIndex + 1);
}

bool ZphsynthAAudioProcessor::isInputChannelStereoPair (int) const   { return true; }
bool ZphsynthAAudioProcessor::isOutputChannelStereoPair (int) const  { return true; }

//==============================================================================
const PluginParameter* ZphsynthAAudioProcessor::getParameterByName (const juce::String& name) const
{
    const auto id = findParameterIndex (name);
    return id >= 0 ? model.parameterTable[(size_t) id] : nullptr;
}

int ZphsynthAAudioProcessor::findParameterIndex (const juce::String& name) const
{
    return findParameterId (name.toStdString());
}

juce::pointer_sized_int ZphsynthAAudioProcessor::handleVstManufacturerSpecific (juce::int32, juce::pointer_sized_int,
                                                                                void*, float)
{
    return 0;
}

void ZphsynthAAudioProcessor::handleVstHostCallbackAvailable (std::function<VstHostCallbackType>&& callback)
{
    hostCallback = std::move (callback);
}

void ZphsynthAAudioProcessor::mirrorStateFlags()
{
    synthEngine->setStateFlags (stateFlags);
}

bool ZphsynthAAudioProcessor::isTargetAllowed (int assignmentId, int targetId) const
{
    return model.isTargetAllowed (assignmentId, targetId);
}

//==============================================================================
bool ZphsynthAAudioProcessor::getDrawerOpen()
{
    const ProcessorLock::ScopedRead scope (controlLock);
    return drawerOpen;
}

void ZphsynthAAudioProcessor::setDrawerOpen (bool open)
{
    const ProcessorLock::ScopedWrite scope (controlLock);
    drawerOpen = open;
}

juce::String ZphsynthAAudioProcessor::getPendingMessage()
{
    const ProcessorLock::ScopedRead scope (controlLock);
    return pendingMessage;
}

juce::String ZphsynthAAudioProcessor::getBrowseFolder()
{
    const ProcessorLock::ScopedRead scope (controlLock);
    return browseFolder;
}

void ZphsynthAAudioProcessor::setBrowseFolder (const juce::String& folder)
{
    const ProcessorLock::ScopedWrite scope (controlLock);
    browseFolder = folder;
}

juce::String ZphsynthAAudioProcessor::getProgramLoadError()
{
    return programLoadError;
}

juce::String ZphsynthAAudioProcessor::getBankLoadError()
{
    return bankLoadError;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ZphsynthAAudioProcessor();
}
