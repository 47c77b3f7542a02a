#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The plug-in's look-and-feel: six typefaces made from the font files compiled into
    the library, the nineteen fonts of fixed size that all self-drawn text uses, Noto
    Sans Regular for every font the framework draws with, and its own drawing of
    scrollbars, toggle buttons, linear sliders, tab shapes and call-out boxes.

    The fonts are built once by the constructor and never change. Users copy them
    (copies share the font data). Sizes written as a plain number are heights in
    pixels; the Sofia fonts are point heights (see makeFont).
*/
class QZLookAndFeel : public juce::LookAndFeel_V1
{
public:
    QZLookAndFeel();
    ~QZLookAndFeel() override;

    /** The typeface's font converted to the given point height. */
    static juce::Font makeFont (const juce::Typeface::Ptr& typeface, float pointHeight);

    //==============================================================================
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                        bool isMouseOver, bool isMouseDown) override;

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isMouseOverButton, bool isButtonDown) override;
    void changeToggleButtonWidthToFitText (juce::ToggleButton&) override;

    juce::Font getPopupMenuFont() override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;

    void fillTabButtonShape (juce::TabBarButton&, juce::Graphics&, const juce::Path&,
                             bool isMouseOver, bool isMouseDown) override;

    void drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path&,
                                   juce::Image& cachedImage) override;

    /** The controller chooser's call-out, drawn more transparent than the others. */
    static constexpr const char* controllerChooserName = "pick a cc";

    // Declared before the fonts, which are made from them.
    const juce::Typeface::Ptr sofiaProRegularTypeface, sofiaProBoldTypeface, impactTypeface,
                              notoSansRegularTypeface, notoSansBoldTypeface, codeLightTypeface;

    const juce::Font impact29, notoRegular12_1, impact77, notoRegular18_6, notoBold26, notoBold18_6,
                     notoBold15_4, sofiaRegular10_8, sofiaBold11_8, sofiaBold10_8, sofiaBold13_95,
                     sofiaBold12_7, notoRegular13_2, notoRegular15_65, notoRegular16, notoBold19,
                     notoRegular20, codeLight21_3, codeLight14_65;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QZLookAndFeel)
};
