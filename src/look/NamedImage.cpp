/*
 * Sets up a label image whose stored size and pixel buffer come from the same two constructor
 * arguments, so they agree from the start.
 */
#include "look/NamedImage.h"

NamedImage::NamedImage (int imageWidth, int imageHeight, const juce::String& imageName, std::optional<juce::Font> imageFont)
    : width (imageWidth),
      height (imageHeight),
      image (juce::Image::ARGB, imageWidth, imageHeight, true, juce::SoftwareImageType()),
      font (std::move (imageFont)),
      name (imageName)
{
}
