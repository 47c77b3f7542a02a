#include "editor/ZphsynthAAudioProcessorEditor.h"

#include "processor/ZphsynthAAudioProcessor.h"

ZphsynthAAudioProcessorEditor::ZphsynthAAudioProcessorEditor (ZphsynthAAudioProcessor& processor)
    : ZphsynthAAudioProcessorEditor (processor, processor)
{
}

ZphsynthAAudioProcessorEditor::ZphsynthAAudioProcessorEditor (juce::AudioProcessor& processor,
                                                              EditorFacingProcessor& facingProcessor)
    : juce::AudioProcessorEditor (processor),
      facing (facingProcessor),
      lookAndFeel (std::make_unique<QZLookAndFeel>())
{
    colours.loadColourSettings (facing.getSettingsFile());
    setSize (closedWidth, editorHeight);
}

ZphsynthAAudioProcessorEditor::~ZphsynthAAudioProcessorEditor() = default;

void ZphsynthAAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (*colours.currentColour (ColourTable::mainBackground));
}

const juce::Image& ZphsynthAAudioProcessorEditor::getSourceTagImage (int, bool)
{
    return emptyImage;
}

const juce::Image& ZphsynthAAudioProcessorEditor::getBypassMark()
{
    return emptyImage;
}

const juce::Font* ZphsynthAAudioProcessorEditor::findSharedCaptionFont (const juce::String&)
{
    return nullptr;
}

const juce::Path& ZphsynthAAudioProcessorEditor::getWavePath (int index)
{
    return wavePaths[index == 1 ? 0 : 1];
}
