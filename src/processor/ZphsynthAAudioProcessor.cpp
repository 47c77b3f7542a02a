#include "processor/ZphsynthAAudioProcessor.h"

#include "platform/SystemFolders.h"
#include "platform/SystemInfo.h"
#include "processor/BlockScheduler.h"
#include "synth/engine/SynthEngine.h"

#include <cstdlib>

namespace
{
    constexpr int compactionPeriodMs = 2000;

    // The nine parameters the engine follows by id, in the order it takes them.
    const char* const engineParameterNames[] =
    {
        "Filter Smoothness", "Velocity Curve", "Keytrack Curve", "Unison Asymmetry", "Max Polyphony",
        "Unison Voices", "Note Mode", "Portamento Origin", "Portamento OnOff"
    };

    bool isValidParameterId (int parameterId)
    {
        return parameterId >= 0 && parameterId < numParameters;
    }

    juce::String environmentValue (const char* name)
    {
        const char* value = std::getenv (name);
        return value != nullptr ? juce::String::fromUTF8 (value) : juce::String();
    }
}

ZphsynthAAudioProcessor::ZphsynthAAudioProcessor()
    : AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    lockOwner = 0;
    cpuCount = platform::logicalProcessorCount();
    setLatencySamples (initialLatencySamples);
    browseFolder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName();

    synthEngine = std::make_unique<SynthEngine> (cpuCount);

    std::array<int, std::size (engineParameterNames)> engineParameterIds {};

    for (size_t i = 0; i < engineParameterIds.size(); ++i)
        engineParameterIds[i] = findParameterIndex (engineParameterNames[i]);

    synthEngine->setParameterIds (engineParameterIds);

    blockScheduler = std::make_unique<BlockScheduler> (*this);

    initialiseProgramStorage();
    loadFactoryBanks();
    setCurrentProgram (0);
    rebuildAllCachedProgramXml();

    userProfileFolder = environmentValue ("USERPROFILE");
    appDataFolder = juce::String::fromUTF8 (platform::userApplicationDataFolder().c_str());
    settingsFile = juce::File (appDataFolder).getChildFile ("Druvessa").getChildFile ("Quorvane").getChildFile ("settings.xml");

    startTimer (compactionPeriodMs);
}

ZphsynthAAudioProcessor::~ZphsynthAAudioProcessor()
{
    stopTimer();
    synthEngine.reset();
    noticeQueue.clear();
}

void ZphsynthAAudioProcessor::initialiseProgramStorage()
{
    bankNames = { "Default Bank 1", "Default Bank 2", "Default Bank 3" };

    for (int bank = 0; bank < numBanks; ++bank)
    {
        for (int program = 0; program < programsPerBank; ++program)
        {
            const auto name = "init" + juce::String (program + 1);
            programNames[(size_t) bank].add (name);
            revertNames[(size_t) bank].add (name);

            auto& stored = programs[(size_t) bank][(size_t) program];

            for (int id = 0; id < numParameters; ++id)
                stored.programValues[(size_t) id] = parameterTable[(size_t) id]->defaultValue;

            stored.revertValues = stored.programValues;
        }
    }
}

StoredProgram& ZphsynthAAudioProcessor::currentStoredProgram()
{
    return programs[(size_t) currentBank][(size_t) currentProgram];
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

    const juce::ScopedWriteLock lock (programLock);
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

    if (! midiMessages.isEmpty() || numCarriedEvents > 0)
    {
        if (programLock.tryEnterWrite())
        {
            if (controlLock.tryEnterWrite())
            {
                dispatchCarriedEvents();
                renderBlock (buffer, midiMessages);
                midiMessages.clear();
                programLock.exitWrite();
                controlLock.exitWrite();
                return;
            }

            programLock.exitWrite();
        }
    }
    else if (programLock.tryEnterRead())
    {
        renderBlock (buffer, midiMessages);
        programLock.exitRead();
        return;
    }

    // A lock was taken elsewhere: this block stays silent and its note-ons are lost.
    carryOverReleases (midiMessages);
    midiMessages.clear();
}

void ZphsynthAAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer& midiMessages)
{
    // The host's buffers stay as they are; only the releases are kept for later.
    carryOverReleases (midiMessages);
    midiMessages.clear();
}

void ZphsynthAAudioProcessor::carryOverReleases (const juce::MidiBuffer& midiMessages)
{
    for (const auto metadata : midiMessages)
    {
        const auto message = metadata.getMessage();
        const bool release = message.isNoteOff() || message.isAllNotesOff() || message.isAllSoundOff()
                          || message.isPitchWheel();

        if (release && numCarriedEvents < maxCarriedEvents)
            carriedEvents[(size_t) numCarriedEvents++] = message;
    }
}

void ZphsynthAAudioProcessor::dispatchCarriedEvents()
{
    for (int i = 0; i < numCarriedEvents; ++i)
        blockScheduler->handleMidiMessage (carriedEvents[(size_t) i]);

    numCarriedEvents = 0;
}

void ZphsynthAAudioProcessor::renderBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    double position = -1.0;
    positionInfo.resetToDefault();

    if (auto* playHead = getPlayHead())
    {
        if (const auto info = playHead->getPosition())
        {
            // A tempo of 0 or less would divide by zero: the last one stands.
            if (const auto bpm = info->getBpm(); bpm && *bpm > 0.0)
            {
                hostTempo = *bpm;
                hostTempoInverse = 1.0 / hostTempo;
                positionInfo.bpm = hostTempo;
            }

            if (const auto ppq = info->getPpqPosition())
            {
                position = *ppq;
                positionInfo.ppqPosition = *ppq;
            }

            positionInfo.isPlaying = info->getIsPlaying();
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
    return nullptr;
}

bool ZphsynthAAudioProcessor::hasEditor() const
{
    return false;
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

    return juce::String::fromUTF8 (parameterTable[(size_t) parameterId]->name.c_str());
}

const juce::String ZphsynthAAudioProcessor::getParameterText (int parameterId)
{
    return juce::String::fromUTF8 (ParameterModel::getParameterText (parameterId).c_str());
}

bool ZphsynthAAudioProcessor::isParameterAutomatable (int parameterId) const
{
    if (! isValidParameterId (parameterId))
        return false;

    const auto kind = parameterTable[(size_t) parameterId]->kind;
    return kind == ParamKind::modulatable || kind == ParamKind::routeMap;
}

bool ZphsynthAAudioProcessor::isMetaParameter (int parameterId) const
{
    return ParameterModel::isMetaParameter (parameterId);
}

int ZphsynthAAudioProcessor::getNumPrograms()
{
    return numPrograms;
}

int ZphsynthAAudioProcessor::getCurrentProgram()
{
    return currentBank * programsPerBank + currentProgram;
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
PluginParameter* ZphsynthAAudioProcessor::getParameterByName (const juce::String& name) const
{
    const auto id = findParameterIndex (name);
    return id >= 0 ? parameterTable[(size_t) id] : nullptr;
}

int ZphsynthAAudioProcessor::findParameterIndex (const juce::String& name) const
{
    const auto utf8 = name.toStdString();

    for (int id = 0; id < parameterCount; ++id)
        if (parameterTable[(size_t) id]->name == utf8)
            return id;

    return -1;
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

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ZphsynthAAudioProcessor();
}
