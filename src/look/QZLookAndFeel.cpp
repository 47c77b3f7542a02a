/*
 * Builds the plug-in's fonts from embedded font data and paints several framework controls in its
 * own style. The constructor first turns each block of font data into a typeface, then derives the
 * fixed-size fonts from those typefaces. The drawing methods keep no state of their own: they take
 * colours, text and toggle state from the control they are given, together with the constants
 * below. Toggle buttons take their font from the shared set and rescale it to the button's height.
 * The call-out shadow is the one result kept between paints, and it is stored in the caller's
 * image.
 */
#include "look/QZLookAndFeel.h"

#include <FontData.h>

#include <cmath>

namespace
{
    const juce::Colour scrollbarTrackColour { 0xff494949 };
    const juce::Colour scrollbarThumbTopColour { 0xff5f5f5f };
    const juce::Colour scrollbarThumbBottomColour { 0xff505050 };
    const juce::Colour sliderLineColour { 0xff464646 };
    const juce::Colour sliderDotColour { 0xff4b91b4 };

    constexpr float sliderDotDiameter = 6.0f;
    constexpr float maxToggleFontHeight = 15.0f;
    constexpr float inactiveTabAlpha = 0.4f;
    constexpr float callOutGreyLevel = 0.23f;
    constexpr float controllerChooserAlpha = 0.35f;
    constexpr float callOutAlpha = 0.9f;

    juce::Typeface::Ptr typefaceFrom (const char* data, int size)
    {
        return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
    }

    // The height here is JUCE's ordinary font height, while makeFont() takes a point height. The
    // same number gives a different text size in each, so the two helpers are not interchangeable.
    juce::Font fontWithHeight (const juce::Typeface::Ptr& typeface, float height)
    {
        return juce::Font (typeface).withHeight (height);
    }

    /** Nearest integer, halves to even. */
    int roundHalfToEven (float value)
    {
        // Under the default rounding mode lrint sends 2.5 to 2 and 3.5 to 4, where adding a half
        // and truncating would give 3 and 4.
        return (int) std::lrint (value);
    }
}

// Members are initialised in the order the header declares them, not in the order listed here, so
// moving a font above its typeface in the class would build it from an unset pointer.
QZLookAndFeel::QZLookAndFeel()
    : sofiaProRegularTypeface (typefaceFrom (FontData::JostRegular_ttf, FontData::JostRegular_ttfSize)),
      sofiaProBoldTypeface (typefaceFrom (FontData::JostBold_ttf, FontData::JostBold_ttfSize)),
      impactTypeface (typefaceFrom (FontData::AntonRegular_ttf, FontData::AntonRegular_ttfSize)),
      notoSansRegularTypeface (typefaceFrom (FontData::NotoSansRegular_ttf, FontData::NotoSansRegular_ttfSize)),
      notoSansBoldTypeface (typefaceFrom (FontData::NotoSansBold_ttf, FontData::NotoSansBold_ttfSize)),
      codeLightTypeface (typefaceFrom (FontData::SourceCodeProLight_ttf, FontData::SourceCodeProLight_ttfSize)),
      impact29 (fontWithHeight (impactTypeface, 29.0f)),
      notoRegular12_1 (fontWithHeight (notoSansRegularTypeface, 12.1f)),
      impact77 (fontWithHeight (impactTypeface, 77.0f)),
      notoRegular18_6 (fontWithHeight (notoSansRegularTypeface, 18.6f)),
      notoBold26 (fontWithHeight (notoSansBoldTypeface, 26.0f)),
      notoBold18_6 (fontWithHeight (notoSansBoldTypeface, 18.6f)),
      notoBold15_4 (fontWithHeight (notoSansBoldTypeface, 15.4f)),
      sofiaRegular10_8 (makeFont (sofiaProRegularTypeface, 10.8f)),
      sofiaBold11_8 (makeFont (sofiaProBoldTypeface, 11.8f)),
      sofiaBold10_8 (makeFont (sofiaProBoldTypeface, 10.8f)),
      sofiaBold13_95 (makeFont (sofiaProBoldTypeface, 13.95f)),
      sofiaBold12_7 (makeFont (sofiaProBoldTypeface, 12.7f)),
      notoRegular13_2 (fontWithHeight (notoSansRegularTypeface, 13.2f)),
      notoRegular15_65 (fontWithHeight (notoSansRegularTypeface, 15.65f)),
      notoRegular16 (fontWithHeight (notoSansRegularTypeface, 16.0f)),
      notoBold19 (fontWithHeight (notoSansBoldTypeface, 19.0f)),
      notoRegular20 (fontWithHeight (notoSansRegularTypeface, 20.0f)),
      codeLight21_3 (fontWithHeight (codeLightTypeface, 21.3f)),
      codeLight14_65 (fontWithHeight (codeLightTypeface, 14.65f))
{
}

QZLookAndFeel::~QZLookAndFeel() = default;

juce::Font QZLookAndFeel::makeFont (const juce::Typeface::Ptr& typeface, float pointHeight)
{
    return juce::Font (typeface).withPointHeight (pointHeight);
}

juce::Typeface::Ptr QZLookAndFeel::getTypefaceForFont (const juce::Font&)
{
    // The requested name and style are ignored, so a request for a bold font gets the regular
    // typeface as well.
    return notoSansRegularTypeface;
}

void QZLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar& scrollbar, int x, int y, int width, int height,
                                   bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool, bool)
{
    g.setColour (scrollbar.findColour (juce::ScrollBar::backgroundColourId));
    g.fillRect (x, y, width, height);
    g.setColour (scrollbarTrackColour);

    // With no thumb the method stops here, so the bar shows its plain background without the track
    // line.
    if (thumbSize <= 0)
        return;

    const auto innerWidth = width - 2;

    // The track is a narrow strip near the middle of a vertical bar. For a width of 20, innerWidth
    // is 18: the strip starts at x + 6 (6.3 rounded) and is 5 pixels wide (5.4 rounded). A
    // horizontal bar gets no strip.
    if (isScrollbarVertical)
        g.fillRect (x + roundHalfToEven (0.35f * (float) innerWidth), y,
                    roundHalfToEven (0.3f * (float) innerWidth), height);

    // The gradient is tied to the start of the thumb and spans only 6 pixels each way, so it moves
    // with the thumb. Beyond its end point the rest of the thumb has the bottom colour.
    g.setGradientFill (juce::ColourGradient (scrollbarThumbTopColour, (float) x, (float) (thumbStartPosition - 1),
                                             scrollbarThumbBottomColour, (float) (x + 6), (float) (thumbStartPosition + 5),
                                             false));

    // The thumb runs along the vertical axis whichever way the bar lies.
    const auto thumbWidth = isScrollbarVertical ? innerWidth - 2 : width - 2;
    g.fillRoundedRectangle ((float) (x + 1), (float) thumbStartPosition, (float) thumbWidth, (float) thumbSize, 2.0f);
}

void QZLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool isMouseOverButton, bool isButtonDown)
{
    const auto height = button.getHeight();
    // Text and tick box both scale from this size. A button 16 high gets a 12 pixel font and a box
    // of 13.2, placed at y = 1.4; from a height of 20 upwards the font stays at 15 and the box at
    // 16.5.
    const auto fontSize = juce::jmin (0.75f * (float) height, maxToggleFontHeight);
    const auto tickWidth = 1.1f * fontSize;

    drawTickBox (g, button, 4.0f, ((float) height - tickWidth) / 2.0f, tickWidth, tickWidth,
                 button.getToggleState(), button.isEnabled(), isMouseOverButton, isButtonDown);

    g.setColour (button.findColour (juce::ToggleButton::textColourId));
    g.setFont (notoRegular13_2.withHeight (fontSize));

    // setOpacity() changes the alpha of the current colour, so it has to come after setColour(),
    // which would otherwise replace it.
    if (! button.isEnabled())
        g.setOpacity (0.5f);

    // The text starts 5 pixels after the truncated box width and ends 2 pixels before the button's
    // right edge. With a 16.5 box in a button 100 wide, it starts at 21 and has a width of 77.
    g.drawFittedText (button.getButtonText(), (int) tickWidth + 5, 0, button.getWidth() - (int) tickWidth - 7, height,
                      juce::Justification::centredLeft, 10);
}

void QZLookAndFeel::changeToggleButtonWidthToFitText (juce::ToggleButton& button)
{
    const auto height = button.getHeight();
    const auto font = notoRegular13_2.withHeight (juce::jmin (0.6f * (float) height, maxToggleFontHeight));
    const auto textWidth = (int) std::ceil (font.getStringWidthFloat (button.getButtonText()));

    // Only the width changes. The share reserved for the box grows with the height up to 24, plus
    // 8 for the gaps: at a height of 20 the button becomes 28 pixels wider than its text, rounded
    // up.
    button.setSize (textWidth + juce::jmin (height, 24) + 8, height);
}

juce::Font QZLookAndFeel::getPopupMenuFont()
{
    return notoRegular15_65;
}

// The slider style is ignored: the line is always vertical and sliderPos is read as a y
// coordinate.
void QZLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                      float sliderPos, float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    g.fillAll (slider.findColour (juce::Slider::backgroundColourId));

    g.setColour (sliderLineColour);
    g.fillRect (x + (width - 1) / 2, y, 1, height);

    g.setColour (sliderDotColour);
    // sliderPos is the centre of the dot, hence the half diameter taken off both coordinates. For
    // a width of 20 the line covers x + 9 to x + 10 and the dot is centred on x + 9.5, the middle
    // of the line.
    g.fillEllipse ((float) (width - 1) * 0.5f + (float) x - sliderDotDiameter / 2.0f, sliderPos - sliderDotDiameter / 2.0f,
                   sliderDotDiameter, sliderDotDiameter);
}

void QZLookAndFeel::fillTabButtonShape (juce::TabBarButton& button, juce::Graphics& g, const juce::Path& path, bool, bool)
{
    const auto isFrontTab = button.getToggleState();
    const auto tabColour = button.getTabBackgroundColour();

    // Tabs behind the front one keep their own colour at 0.4 of its alpha. A disabled button fades
    // only its outline, not this fill.
    g.setColour (isFrontTab ? tabColour : tabColour.withMultipliedAlpha (inactiveTabAlpha));
    g.fillPath (path);

    const auto outlineColourId = isFrontTab ? juce::TabbedButtonBar::frontOutlineColourId
                                            : juce::TabbedButtonBar::tabOutlineColourId;
    g.setColour (button.findColour (outlineColourId).withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));
    g.strokePath (path, juce::PathStrokeType (isFrontTab ? 1.0f : 0.5f));
}

void QZLookAndFeel::drawCallOutBoxBackground (juce::CallOutBox& box, juce::Graphics& g, const juce::Path& path,
                                              juce::Image& cachedImage)
{
    // A null image means that the shadow has yet to be rendered. Later paints reuse the caller's
    // image, so the blur is not computed each time; a changed path shows in the shadow only once
    // the image has been reset to null.
    if (cachedImage.isNull())
    {
        cachedImage = juce::Image (juce::Image::ARGB, box.getWidth(), box.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics shadowGraphics (cachedImage);
        juce::DropShadow (juce::Colours::black.withAlpha (0.7f), 8, { 0, 2 }).drawForPath (shadowGraphics, path);
    }

    // Images are drawn with the opacity of the current colour, so an opaque colour is set first to
    // show the shadow at full strength.
    g.setColour (juce::Colours::black);
    g.drawImageAt (cachedImage, 0, 0);

    // The box is recognised by its component name alone, so whoever opens the controller chooser
    // must give its box exactly this name to get the alpha of 0.35 instead of 0.9.
    const auto alpha = box.getName() == controllerChooserName ? controllerChooserAlpha : callOutAlpha;
    g.setColour (juce::Colour::greyLevel (callOutGreyLevel).withAlpha (alpha));
    g.fillPath (path);

    g.setColour (juce::Colours::white.withAlpha (0.8f));
    g.strokePath (path, juce::PathStrokeType (2.0f));
}
