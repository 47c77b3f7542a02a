/*
 * Opens a VST 2.4 plug-in through JUCE and keeps two views of it: the JUCE instance, used for
 * programs, state, latency, rendering and the editor, and the raw AEffect record inside it, used
 * for direct queries. load has to succeed before the other queries and render, since they
 * dereference those pointers unchecked. Rendering runs block by block on a short-lived thread
 * while the caller waits; the editor and the message loop run on the calling thread. Impl holds
 * the shared state, including the sample rate and block size that load stores for render.
 */
#include "PluginHost.h"

#include "WindowPixels.h"
#include "XErrorHandling.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <pluginterfaces/vst2.x/aeffectx.h>

#if JUCE_WINDOWS
 #include <windows.h>
#else
 #include <dlfcn.h>
#endif

#include <algorithm>
#include <optional>
#include <thread>

namespace
{
    /** A play head for offline rendering: a steady tempo and a running transport. */
    class OfflinePlayHead : public juce::AudioPlayHead
    {
    public:
        OfflinePlayHead (double tempoToUse, double rate) : tempo (tempoToUse), sampleRate (rate) {}

        // render calls this before each block, so every query the plug-in makes within one block
        // sees that block's first sample.
        void setPosition (std::int64_t samples)  { position = samples; }

        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (tempo);
            info.setTimeInSamples (position);
            info.setTimeInSeconds ((double) position / sampleRate);
            // Quarter notes are seconds times beats per second: sample 44100 at 44100 Hz and 120
            // bpm gives 1 * 120 / 60 = 2.
            info.setPpqPosition ((double) position / sampleRate * tempo / 60.0);
            info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
            info.setIsPlaying (true);
            return info;
        }

    private:
        double tempo, sampleRate;
        std::int64_t position = 0;
    };

    // Either name is enough; "main" is the entry point older VST 2 plug-ins export.
    constexpr const char* entryPointNames[] = { "VSTPluginMain", "main" };

    /** Why the library that just failed to open could not be loaded. */
   #if JUCE_WINDOWS
    std::string describeLoadError()
    {
        // Read first, because later system calls may overwrite the thread's last error code.
        const auto code = GetLastError();
        wchar_t* text = nullptr;
        // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address
        // through this argument, hence the cast; LocalFree below returns it. If no text is found
        // the pointer stays null and the numeric code is reported instead.
        FormatMessageW (FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                        nullptr, code, 0, reinterpret_cast<wchar_t*> (&text), 0, nullptr);
        const auto message = juce::String (text != nullptr ? text : L"").trim();
        LocalFree (text);
        return (message.isNotEmpty() ? message : "error " + juce::String ((int) code)).toStdString();
    }
   #else
    std::string describeLoadError()
    {
        const char* text = dlerror();
        return text != nullptr ? text : "unknown error";
    }
   #endif

    /** Loads the library for a moment: whether it exports an entry point, or nothing
        (and the reason) when it cannot be loaded. */
    std::optional<bool> exportsEntryPoint (const juce::File& file, std::string& reason)
    {
        // Closes the library again on every return path, so this probe leaves nothing loaded of
        // its own.
        juce::DynamicLibrary library;

        if (! library.open (file.getFullPathName()))
        {
            reason = describeLoadError();
            return std::nullopt;
        }

        for (const auto* name : entryPointNames)
            if (library.getFunction (name) != nullptr)
                return true;

        return false;
    }

    // Splits the probe's three outcomes: no value means the library did not load and carries the
    // system's reason, false means it loaded but exports neither name, and true leaves error
    // untouched.
    bool libraryHasEntryPoint (const juce::File& file, std::string& error)
    {
        const auto path = file.getFullPathName().toStdString();
        std::string reason;
        const auto found = exportsEntryPoint (file, reason);

        if (! found)
        {
            error = "cannot load library " + path + ": " + reason;
            return false;
        }

        if (! *found)
            error = "not a VST 2.4 plug-in (no VSTPluginMain entry point): " + path;

        return *found;
    }

    /** JUCE's hosting logs each plug-in it opens; the host's own report says enough. */
    class SilentLogger : public juce::Logger
    {
        void logMessage (const juce::String&) override {}
    };
}

struct PluginHost::Impl
{
    Impl()   { juce::Logger::setCurrentLogger (&logger); }
    ~Impl()  { juce::Logger::setCurrentLogger (nullptr); }

    // Members are destroyed in reverse order, so the order here matters: the instance goes before
    // the format, both go before JUCE shuts down, and the logger outlasts them all.
    SilentLogger logger;
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::VSTPluginFormat format;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    // Borrowed from instance, which owns the record; it must not be used once instance is gone.
    AEffect* effect = nullptr;
    double sampleRate = 44100.0;
    int blockSize = 256;

    VstIntPtr dispatch (int opcode, int index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f) const
    {
        return effect->dispatcher (effect, opcode, index, value, ptr, opt);
    }

    // The buffer starts zeroed, so a plug-in that ignores the opcode yields an empty string, and
    // the last byte is forced to zero so that the conversion stops inside the buffer.
    std::string dispatchString (int opcode, int index = 0) const
    {
        // Generous room: a well-behaved plug-in stays far below it.
        char text[512] {};
        dispatch (opcode, index, 0, text);
        text[sizeof (text) - 1] = 0;
        return text;
    }

    RenderedAudio render (const std::vector<TimedMidiMessage>& messages, std::int64_t numSamples, double tempo);
};

PluginHost::PluginHost() : impl (std::make_unique<Impl>()) {}

// The plug-in is closed while impl still keeps JUCE initialised, so the message loop can run once
// more for what closing it posted.
PluginHost::~PluginHost()
{
    impl->instance.reset();
    dispatchPendingMessages();
}

std::string PluginHost::load (const std::string& path, double sampleRate, int blockSize)
{
    // getChildFile resolves a relative path against the working directory and takes an absolute
    // path as it is.
    const juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (path)));

    if (! file.existsAsFile())
        return "no such plug-in file: " + path;

    std::string error;

    if (! libraryHasEntryPoint (file, error))
        return error;

    // The entry point was checked first so that a library that is no plug-in gets its own message;
    // an empty list here means that JUCE could not open one that has the export.
    juce::OwnedArray<juce::PluginDescription> descriptions;
    impl->format.findAllTypesForFile (descriptions, file.getFullPathName());

    if (descriptions.isEmpty())
        return "the plug-in refused to open: " + path;

    juce::String message;
    impl->instance = impl->format.createInstanceFromDescription (*descriptions[0], sampleRate, blockSize, message);

    if (impl->instance == nullptr)
        return "the plug-in refused to open: " + path + (message.isNotEmpty() ? " (" + message.toStdString() + ")" : "");

    // JUCE hands out the raw record only through this visitor. The pointer stays null if the
    // instance does not present itself as a VST client, and isLoaded then reports false.
    struct EffectFinder : juce::ExtensionsVisitor
    {
        void visitVSTClient (const VSTClient& client) override  { effect = static_cast<AEffect*> (client.getAEffectPtr()); }
        AEffect* effect = nullptr;
    };

    EffectFinder finder;
    impl->instance->getExtensions (finder);
    impl->effect = finder.effect;
    impl->sampleRate = sampleRate;
    impl->blockSize = blockSize;
    return {};
}

bool PluginHost::isLoaded() const             { return impl->effect != nullptr; }
int PluginHost::getFlags() const              { return impl->effect->flags; }
int PluginHost::getNumInputs() const          { return impl->effect->numInputs; }
int PluginHost::getNumOutputs() const         { return impl->effect->numOutputs; }
int PluginHost::getUniqueId() const           { return impl->effect->uniqueID; }
int PluginHost::getEffectVersion() const      { return impl->effect->version; }
int PluginHost::getInitialDelay() const       { return impl->effect->initialDelay; }
int PluginHost::getNumParameters() const      { return impl->effect->numParams; }
int PluginHost::getNumPrograms() const        { return impl->effect->numPrograms; }

std::string PluginHost::getEffectName() const     { return impl->dispatchString (effGetEffectName); }
std::string PluginHost::getVendorString() const   { return impl->dispatchString (effGetVendorString); }
std::string PluginHost::getProductString() const  { return impl->dispatchString (effGetProductString); }
int PluginHost::getVendorVersion() const          { return (int) impl->dispatch (effGetVendorVersion); }
int PluginHost::getVstVersion() const             { return (int) impl->dispatch (effGetVstVersion); }
int PluginHost::getCategory() const               { return (int) impl->dispatch (effGetPlugCategory); }

// The dispatcher takes a writable pointer, so the text is copied into a buffer of its own with a
// terminating zero. By VST convention 1 means yes, -1 means no and 0 means don't know.
int PluginHost::canDo (const std::string& capability) const
{
    std::vector<char> text (capability.begin(), capability.end());
    text.push_back (0);
    return (int) impl->dispatch (effCanDo, 0, 0, text.data());
}

std::string PluginHost::getParameterName (int index) const   { return impl->dispatchString (effGetParamName, index); }
std::string PluginHost::getParameterText (int index) const   { return impl->dispatchString (effGetParamDisplay, index); }
std::string PluginHost::getParameterLabel (int index) const  { return impl->dispatchString (effGetParamLabel, index); }
bool PluginHost::canBeAutomated (int index) const            { return impl->dispatch (effCanBeAutomated, index) != 0; }

// Does not use dispatchString because this opcode is sent with a value of -1, which that helper
// cannot pass. The plug-in's return value is ignored: a name it does not write comes back empty.
std::string PluginHost::getProgramName (int index) const
{
    char text[512] {};
    impl->dispatch (effGetProgramNameIndexed, index, -1, text);
    text[sizeof (text) - 1] = 0;
    return text;
}

int PluginHost::getCurrentProgram() const      { return (int) impl->dispatch (effGetProgram); }
void PluginHost::setCurrentProgram (int index) { impl->instance->setCurrentProgram (index); }

// Parameters go through the record's own function pointers rather than the dispatcher, bypassing
// JUCE's parameter objects.
float PluginHost::getParameter (int index) const
{
    return impl->effect->getParameter (impl->effect, index);
}

void PluginHost::setParameter (int index, float value)
{
    impl->effect->setParameter (impl->effect, index, value);
}

int PluginHost::getLatencySamples() const
{
    return impl->instance->getLatencySamples();
}

// The bytes are in the form JUCE's hosting produces, so they are meant to go back through setState
// rather than straight to the effect.
std::vector<char> PluginHost::getState() const
{
    juce::MemoryBlock block;
    impl->instance->getStateInformation (block);
    const auto* bytes = static_cast<const char*> (block.getData());
    return { bytes, bytes + block.getSize() };
}

void PluginHost::setState (const std::vector<char>& chunk)
{
    impl->instance->setStateInformation (chunk.data(), (int) chunk.size());
}

RenderedAudio PluginHost::render (const std::vector<TimedMidiMessage>& messages, std::int64_t numSamples, double tempo)
{
    // Hosts render on an audio thread of their own, never on the thread that opened
    // the plug-in: the random numbers the engine draws while rendering then come from
    // a generator that starts in the same state on every run, so a render repeats
    // exactly.
    RenderedAudio result;
    // The lambda works on this frame's variables by reference, which holds because join comes
    // before the return.
    std::thread renderer ([&] { result = impl->render (messages, numSamples, tempo); });
    renderer.join();
    return result;
}

// Expects messages sorted by position, since nextMessage only moves forward. Any message at or
// after numSamples is not delivered.
RenderedAudio PluginHost::Impl::render (const std::vector<TimedMidiMessage>& messages, std::int64_t numSamples,
                                        double tempo)
{
    auto& plugin = *instance;

    OfflinePlayHead playHead (tempo, sampleRate);
    plugin.setPlayHead (&playHead);
    plugin.setNonRealtime (true);
    plugin.prepareToPlay (sampleRate, blockSize);

    RenderedAudio result;
    result.sampleRate = sampleRate;
    result.left.reserve ((size_t) numSamples);
    result.right.reserve ((size_t) numSamples);

    // At least two channels, so channel 1 can be read below even for a mono plug-in, and enough
    // for the larger of its input and output sides, as processBlock uses one buffer for both.
    const int numChannels = std::max (2, std::max (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()));
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::MidiBuffer midi;
    size_t nextMessage = 0;

    for (std::int64_t start = 0; start < numSamples; start += blockSize)
    {
        const auto length = (int) std::min<std::int64_t> (blockSize, numSamples - start);
        // Only the last block can be shorter: 1000 frames in blocks of 256 give 256, 256, 256 and
        // 232. The final argument lets JUCE keep the allocation when the size shrinks.
        buffer.setSize (numChannels, length, false, false, true);
        // The plug-in reads its input from this buffer and writes its output over it, so without
        // clearing, the last block's output would be fed back in.
        buffer.clear();
        midi.clear();

        while (nextMessage < messages.size() && messages[nextMessage].samplePosition < start + length)
        {
            const auto& message = messages[nextMessage++];
            // Turns the absolute position into an offset within the block: with blocks of 256,
            // position 300 falls in the second block at 300 - 256 = 44. A position before the
            // block is clamped to its first sample.
            const auto offset = (int) std::max<std::int64_t> (0, message.samplePosition - start);
            midi.addEvent (message.bytes, message.size, offset);
        }

        playHead.setPosition (start);
        plugin.processBlock (buffer, midi);

        result.left.insert (result.left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + length);
        result.right.insert (result.right.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + length);
    }

    plugin.releaseResources();
    // The play head lives on this stack frame, so the plug-in must let go of it before the return.
    plugin.setPlayHead (nullptr);
    return result;
}

// Runs the message loop for about 10 ms; it must be called on the message thread.
void PluginHost::dispatchPendingMessages()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
}

namespace
{
    /** The plug-in's editor in a top-level window; closing the window ends the loop. */
    class EditorWindow : public juce::DocumentWindow
    {
    public:
        explicit EditorWindow (juce::AudioProcessorEditor& editor)
            : DocumentWindow ("Quorvane", juce::Colours::black, closeButton)
        {
            setUsingNativeTitleBar (true);
            // The window takes the editor's size but not its ownership, which stays with
            // showEditor.
            setContentNonOwned (&editor, true);
            setTopLeftPosition (0, 0);
            setVisible (true);
        }

        // Only ends the loop; the window itself is destroyed when showEditor leaves its inner
        // block.
        void closeButtonPressed() override
        {
            juce::MessageManager::getInstance()->stopDispatchLoop();
        }
    };
}

std::string PluginHost::showEditor (const std::string& screenshotPath, int afterMs)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (impl->instance->createEditorIfNeeded());

    if (editor == nullptr)
        return "the plug-in has no editor";

    ignoreXErrors();
    std::string error;

    {
        EditorWindow window (*editor);

        if (! screenshotPath.empty())
        {
            juce::Timer::callAfterDelay (afterMs, [&]
            {
                const auto pixels = WindowPixels::capture (window.getWindowHandle(), 0, 0, window.getWidth(), window.getHeight());

                if (pixels.isEmpty())
                    error = "cannot read the editor's window";
                else if (! pixels.writePng (screenshotPath))
                    error = "cannot write " + screenshotPath;

                // Takes the same path as a click on the close button, so runDispatchLoop returns
                // and showEditor hands back whatever error the capture set.
                window.closeButtonPressed();
            });
        }

        juce::MessageManager::getInstance()->runDispatchLoop();
        // Detaches the editor while both objects exist; the window then goes at the end of this
        // block, ahead of the editor.
        window.clearContentComponent();
    }

    // JUCE requires an editor to be deleted before its processor, so it does not outlive this
    // call.
    editor.reset();
    dispatchPendingMessages();
    return error;
}
