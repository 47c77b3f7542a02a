/*
 * Builds the scrolling colour list and turns mouse events on its rows into calls to the owning
 * panel. Each ColorRow listens to its own name label and swatch, because the row itself takes no
 * clicks. A press on the name ends in owner.selectRow(), a double-click on the swatch in
 * owner.editRow(). Rows hold references to the table's entries, so the table must outlive the
 * page, and a changed entry shows only after redrawSwatch().
 */
#include "ColorsPage.h"

#include "panels/guiGUIComponent.h"

const juce::Colour ColorRow::markerBackground (0xffe6e6e6);
const juce::Colour ColorRow::markerArrow (0xff1e1e1e);

namespace
{
    juce::Image makeMarker (int rowHeight, bool withArrow)
    {
        // A row height of 20 gives a marker 10 wide, with an arrow through (2, 5), (2, 15) and its
        // tip at (8, 10).
        const int markerWidth = rowHeight / 2;
        // The image starts with undefined pixels; fillAll() below sets every one of them.
        juce::Image image (juce::Image::ARGB, markerWidth, rowHeight, false);
        juce::Graphics g (image);
        g.fillAll (ColorRow::markerBackground);

        if (withArrow)
        {
            juce::Path arrow;
            arrow.addTriangle (2.0f, (float) (rowHeight / 4), 2.0f, 0.75f * (float) rowHeight,
                               (float) (markerWidth - 2), (float) (rowHeight / 2));
            g.setColour (ColorRow::markerArrow);
            g.fillPath (arrow);
        }

        return image;
    }
}

ColorRow::ColorRow (guiGUIComponent& ownerPanel, ColourEntry& entryToShow, int rowIndex, int rowHeight,
                    const juce::Font& nameFont)
    : owner (ownerPanel), entry (entryToShow), index (rowIndex),
      swatchImage (juce::Image::ARGB, rowHeight, rowHeight, false),
      selectedMarker (makeMarker (rowHeight, true)),
      unselectedMarker (makeMarker (rowHeight, false))
{
    // The row ignores the mouse but its children do not. Their events arrive through the listeners
    // added below.
    setInterceptsMouseClicks (false, true);

    nameLabel.setText (entry.name, juce::dontSendNotification);
    nameLabel.setFont (nameFont);
    nameLabel.setColour (juce::Label::backgroundColourId, markerBackground);
    nameLabel.setMinimumHorizontalScale (1.0f);
    nameLabel.addMouseListener (this, true);
    swatch.addMouseListener (this, true);
    marker.setImage (unselectedMarker);

    const int markerWidth = rowHeight / 2;
    marker.setBounds (0, 0, markerWidth, rowHeight);
    // With a row height of 20 the name covers x 10 to 220 and the swatch 219 to 239. The swatch is
    // added last, so it wins the shared pixel column.
    nameLabel.setBounds (markerWidth, 0, width - markerWidth - rowHeight, rowHeight);
    swatch.setBounds (width - 1 - rowHeight, 0, rowHeight, rowHeight);

    for (auto* child : std::initializer_list<juce::Component*> { &marker, &nameLabel, &swatch })
        addAndMakeVisible (child);

    redrawSwatch();
}

ColorRow::~ColorRow()
{
    nameLabel.removeMouseListener (this);
    swatch.removeMouseListener (this);
}

void ColorRow::redrawSwatch()
{
    shownColour = entry.current;
    swatchImage.clear (swatchImage.getBounds(), shownColour);
    swatch.setImage (swatchImage);
    // The swatch shares its pixels with swatchImage, so from the second call on setImage() sees
    // the same image and does not repaint. This call makes the new colour appear.
    swatch.repaint();
}

// Changes this row's flag and marker only; neither the owner nor the other rows are told.
void ColorRow::setSelected (bool shouldBeSelected)
{
    selected = shouldBeSelected;
    marker.setImage (selected ? selectedMarker : unselectedMarker);
}

void ColorRow::mouseDown (const juce::MouseEvent& e)
{
    // Events of the swatch also arrive here and must not select the row. The isParentOf() test
    // accepts components inside the label, and a row that is already selected does not notify the
    // owner again.
    if (! selected && (e.eventComponent == &nameLabel || nameLabel.isParentOf (e.eventComponent)))
    {
        setSelected (true);
        owner.selectRow (index);
    }
}

void ColorRow::mouseDoubleClick (const juce::MouseEvent& e)
{
    // The colour is read from the entry itself, not from shownColour, which may lag behind it.
    if (e.eventComponent == &swatch)
        owner.editRow (entry.current);
}

//==============================================================================
ColorsPage::ColorsPage (guiGUIComponent& owner, ColourTable& colours, int rowHeight, const juce::Font& nameFont)
{
    for (int i = 0; i < ColourTable::size(); ++i)
    {
        // The index passed to the row is its place in the table, and it also sets the position:
        // with a row height of 20, row 3 starts at y = 60.
        rows.push_back (std::make_unique<ColorRow> (owner, colours[i], i, rowHeight, nameFont));
        rows.back()->setBounds (0, rowHeight * i, ColorRow::width, rowHeight);
        content.addAndMakeVisible (*rows.back());
    }

    content.setSize (ColorRow::width, rowHeight * ColourTable::size());
    // False leaves ownership with the page: content is a member, so the viewport must not delete
    // it.
    viewport.setViewedComponent (&content, false);
    viewport.setScrollBarsShown (true, false);
    viewport.setScrollBarThickness (scrollbarThickness);
    addAndMakeVisible (viewport);
}

ColorsPage::~ColorsPage()
{
    viewport.setViewedComponent (nullptr, false);
}

void ColorsPage::resized()
{
    // The 260 pixels are the 240 of a row plus the 20 of the scrollbar, so the bar covers no
    // swatch.
    viewport.setBounds (0, 0, width, getHeight());
}
