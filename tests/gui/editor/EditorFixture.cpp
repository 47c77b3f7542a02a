/*
 * Runs the real processor with an editor on it and gives tests direct ways to select programs,
 * tick the editor and read parameters. The editor is built on a reference to the processor, so it
 * is destroyed first. Its timer callback is called by hand in drain, which lets a test choose when
 * a tick happens.
 */
#include "EditorFixture.h"

#include "params/ParameterModel.h"
#include "params/PluginParameter.h"

namespace guitest
{
    EditorFixture::EditorFixture() = default;

    EditorFixture::~EditorFixture()
    {
        editor.reset();
        synth.reset();
    }

    ZphsynthAAudioProcessorEditor& EditorFixture::openEditor()
    {
        editor.reset();
        synth->setCurrentProgram (synth->getCurrentProgram());
        editor = std::make_unique<ZphsynthAAudioProcessorEditor> (*synth);
        return *editor;
    }

    void EditorFixture::selectProgram (int index)
    {
        synth->setCurrentProgram (index);
    }

    void EditorFixture::showEditorInWindow()
    {
        showWindow (editor->getWidth(), editor->getHeight()).addAndMakeVisible (*editor);
    }

    void EditorFixture::drain()
    {
        editor->timerCallback();
    }

    int EditorFixture::findProgramWithRoutes()
    {
        const auto& model = synth->getParameterModel();

        for (int index = 0; index < EditorFacingProcessor::numPrograms; ++index)
        {
            // The search really selects programs as it goes, so a match stays current on return,
            // and the last program does when the result is -1.
            selectProgram (index);

            for (int id = 0; id < ::numParameters; ++id)
                if (model.parameterTable[(size_t) id]->kind == ParamKind::assignment && valueOf (id) > 0.0f)
                    return index;
        }

        return -1;
    }

    int EditorFixture::idOf (const juce::String& name) const
    {
        const auto* parameter = synth->getParameterByName (name);
        // A missing name records a failure but lets the test run on, so callers must check for -1
        // before indexing with the result.
        EXPECT_NE (parameter, nullptr) << name;
        return parameter != nullptr ? parameter->id : -1;
    }

    juce::String EditorFixture::nameOf (int id) const
    {
        return synth->getParameterModel().parameterTable[(size_t) id]->name;
    }

    float EditorFixture::valueOf (int id) const
    {
        return (float) synth->getParameterModel().parameterTable[(size_t) id]->getValue();
    }
}
