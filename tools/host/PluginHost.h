#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

/** One short MIDI message at an absolute sample position of a performance. */
struct TimedMidiMessage
{
    std::int64_t samplePosition = 0;
    std::uint8_t bytes[3] {};
    int size = 0;
};

/** Stereo audio rendered by the plug-in. */
struct RenderedAudio
{
    double sampleRate = 0.0;
    std::vector<float> left, right;
};

/**
    Hosts one VST 2.4 plug-in through JUCE's plug-in hosting, the way JUCE-based
    hosts load it, and offers the raw effect-record queries a host makes.

    Create, use and destroy it on the thread that runs the program's main function:
    that thread is the message thread of the host side.
*/
class PluginHost
{
public:
    PluginHost();
    ~PluginHost();

    /** Loads the library, checks its entry point and opens the plug-in.
        Returns an empty string on success, else a message saying what failed. */
    std::string load (const std::string& path, double sampleRate, int blockSize);

    bool isLoaded() const;

    // The effect record's own fields.
    int getFlags() const;
    int getNumInputs() const;
    int getNumOutputs() const;
    int getUniqueId() const;
    int getEffectVersion() const;
    int getInitialDelay() const;
    int getNumParameters() const;
    int getNumPrograms() const;

    // Dispatcher queries.
    std::string getEffectName() const;
    std::string getVendorString() const;
    std::string getProductString() const;
    int getVendorVersion() const;
    int getVstVersion() const;
    int getCategory() const;
    int canDo (const std::string& capability) const;
    std::string getParameterName (int index) const;
    std::string getParameterText (int index) const;
    std::string getParameterLabel (int index) const;
    bool canBeAutomated (int index) const;
    std::string getProgramName (int index) const;
    int getCurrentProgram() const;
    void setCurrentProgram (int index);

    float getParameter (int index) const;
    void setParameter (int index, float value);

    /** The host's latency as JUCE's hosting reports it (follows the plug-in's changes). */
    int getLatencySamples() const;

    /** The whole state chunk, as a host saves it into a project. */
    std::vector<char> getState() const;
    void setState (const std::vector<char>& chunk);

    /** Renders numSamples frames offline in blocks of the size given to load, feeding
        each message at its sample position, on a thread of its own as a host's audio
        thread would. The play head reports the tempo, the position in quarter notes
        and a playing transport. */
    RenderedAudio render (const std::vector<TimedMidiMessage>& messages, std::int64_t numSamples, double tempo = 120.0);

    /** Lets JUCE deliver the asynchronous notices the plug-in sent to the host. */
    void dispatchPendingMessages();

    /** Opens the plug-in's editor in a top-level window of its own at the top left of
        the screen and runs the host's event loop until the window is closed. Given a
        screenshot path, it closes the window itself after afterMs and writes what the
        window showed then as a PNG. Returns an empty string on success, else what failed. */
    std::string showEditor (const std::string& screenshotPath, int afterMs);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
