#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class ccGUIComponent;
class ccGUIRow;

/** A group of a controller page: an optional header, then the rows of the parameters
    named prefix + suffix, in order. */
struct ControllerPageGroup
{
    const char* header;             // null: no header line
    juce::String prefix;
    juce::StringArray suffixes;
};

/** What a fixed controller page lists, and where its "CC" header stands. */
struct ControllerPageLayout
{
    const char* tab;
    int ccHeaderX;
    std::vector<ControllerPageGroup> groups;
};

constexpr int numFixedControllerPages = 8;

/** The fixed pages in tab order. */
const ControllerPageLayout& fixedControllerPageLayout (int index);

//==============================================================================
/** A page of the controller panel: the "Parameter" and "CC" headers over a viewport
    that scrolls vertically through a container of 20-pixel lines. */
class ControllerPage : public juce::Component
{
public:
    ControllerPage (ccGUIComponent& panel, int ccHeaderX);
    ~ControllerPage() override;

    static constexpr int lineHeight = 20;
    static constexpr int defaultCcHeaderX = 247, masterCcHeaderX = 267;

    juce::Component container;
    juce::Viewport viewport;
    juce::Label parameterHeader, ccHeader;

protected:
    /** A header line in the container at line y. */
    std::unique_ptr<juce::Label> makeGroupHeader (const juce::String& text, int line);

    ccGUIComponent& panel;
};

//==============================================================================
/** A page of rows from the panel's row table, built from a layout. */
class FixedControllerPage : public ControllerPage
{
public:
    FixedControllerPage (ccGUIComponent& panel, const ControllerPageLayout& layout);

    /** The rows in the order they are shown, top to bottom. */
    const std::vector<ccGUIRow*>& getRows() const noexcept     { return pageRows; }

    const juce::OwnedArray<juce::Label>& getGroupHeaders() const noexcept   { return groupHeaders; }

private:
    juce::OwnedArray<juce::Label> groupHeaders;
    std::vector<ccGUIRow*> pageRows;
};
