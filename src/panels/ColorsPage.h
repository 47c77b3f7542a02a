#pragma once

#include "look/ColourTable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class guiGUIComponent;

/** One colour of the colour panel's list: a marker that shows whether the row is
    selected, the colour's name, and a swatch of its current colour. A press on the
    name selects the row; a double-click on the swatch copies its colour to the
    selected row. */
class ColorRow : public juce::Component
{
public:
    ColorRow (guiGUIComponent& owner, ColourEntry& entry, int index, int rowHeight, const juce::Font& nameFont);
    ~ColorRow() override;

    /** Fills the swatch with the entry's current colour and repaints it. */
    void redrawSwatch();

    /** Marks the row selected or not. */
    void setSelected (bool shouldBeSelected);

    bool isSelected() const noexcept                    { return selected; }
    ColourEntry& getEntry() noexcept                    { return entry; }
    juce::Colour getShownColour() const noexcept        { return shownColour; }
    juce::Label& getNameLabel() noexcept                { return nameLabel; }
    juce::Component& getSwatch() noexcept               { return swatch; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    static constexpr int width = 240;
    static const juce::Colour markerBackground, markerArrow;

private:
    guiGUIComponent& owner;
    ColourEntry& entry;
    const int index;
    juce::Colour shownColour;
    bool selected = false;

    juce::Label nameLabel;
    juce::ImageComponent swatch, marker;
    juce::Image swatchImage, selectedMarker, unselectedMarker;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColorRow)
};

/** The colour panel's scrolling list: one ColorRow per colour of the table, in table
    order, in a viewport with a vertical scrollbar. */
class ColorsPage : public juce::Component
{
public:
    ColorsPage (guiGUIComponent& owner, ColourTable& colours, int rowHeight, const juce::Font& nameFont);
    ~ColorsPage() override;

    int getNumRows() const noexcept                     { return (int) rows.size(); }
    ColorRow& getRow (int index)                        { return *rows[(size_t) index]; }
    juce::Viewport& getViewport() noexcept              { return viewport; }

    void resized() override;

    static constexpr int width = 260, scrollbarThickness = 20;

private:
    juce::Component content;
    std::vector<std::unique_ptr<ColorRow>> rows;
    juce::Viewport viewport;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColorsPage)
};
