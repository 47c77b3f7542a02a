#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{
    /** JUCE's message manager and GUI singletons, once for the whole test run. */
    class JuceEnvironment : public ::testing::Environment
    {
    public:
        void SetUp() override      { juceInitialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
        void TearDown() override   { juceInitialiser.reset(); }

    private:
        std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceInitialiser;
    };

    [[maybe_unused]] auto* const juceEnvironment = ::testing::AddGlobalTestEnvironment (new JuceEnvironment);
}
