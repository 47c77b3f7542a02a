#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <memory>
#include <optional>

/** One user-editable colour: the colour in use, the one last read from or written to
    the settings file, and the built-in default. All three are opaque. */
struct ColourEntry
{
    juce::String name;
    juce::Colour current, saved, defaultColour;

    /** Sets the name, and all three colours to the opaque colour (r, g, b). */
    void set (const juce::String& newName, juce::uint8 red, juce::uint8 green, juce::uint8 blue);
};

/** The editor's 32 named colours in their fixed order, and the per-user settings file
    ("settings.xml") that stores the colours in use.

    Drawing code keeps pointers to the current colours (currentColour), so it sees a
    change at its next drawing; the entries never move while the table exists.
*/
class ColourTable
{
public:
    /** The entries in table order; the names follow the editor's colour members. */
    enum Id
    {
        mainBackground, groupingBackground, drawerBackground, drawerHandle, animal,
        symbolUnselected, symbolSelected, dragDrop, mirrorMark, productLabel, sectionLabel,
        switchValueLabel, toggleTrack, modulatorText, bypass, drawerRowLabel, knobValueLabel,
        knobLabel, knobBody, oscSetLabel, oscSetValueLabel, knobValueMark, knobValueTick,
        lWedge, hWedge, aWedge, oWedge, lhaoText, buttonUp, buttonDown, buttonTextInactive,
        buttonTextActive,
        numColours
    };

    /** Results of saveColourSettings. */
    enum SaveResult
    {
        saveSucceeded = 0,
        saveTargetUnusable = -107,  ///< the settings file is a folder or read-only; nothing changed
        saveBackupFailed = -108,    ///< copying the file to "settings.xml.prev" failed; nothing changed
        saveWriteFailed = -109      ///< writing failed; the previous file is still in place
    };

    static constexpr const char* backupFileName = "settings.xml.prev";

    /** Longer settings files are not read. */
    static constexpr size_t maxSettingsFileBytes = (size_t) 1 << 20;

    /** All entries at their defaults. */
    ColourTable();

    ColourEntry& operator[] (int index)                    { return entries[(size_t) index]; }
    const ColourEntry& operator[] (int index) const        { return entries[(size_t) index]; }
    static constexpr int size() noexcept                   { return numColours; }

    /** Where the entry's current colour is kept, for the drawing code to read. */
    const juce::Colour* currentColour (Id id) const        { return &entries[(size_t) id].current; }

    /** The first entry with exactly this name, or null. */
    ColourEntry* findEntry (const juce::String& name);

    //==============================================================================
    /** Reads the settings file into the current and saved colours of the entries it
        names. A missing, oversized or unusable file changes nothing. */
    void loadColourSettings (const juce::File& settingsFile);

    /** Applies a parsed settings document: its "GUIColors" element's children, in
        document order, each naming an entry and its colour. */
    void applyColourSettings (const juce::XmlElement& document);

    /** The current colours as a settings document. */
    std::unique_ptr<juce::XmlElement> createColourSettingsXml() const;

    /** Writes the current colours to the settings file, creating its folder when
        needed; the file it replaces is copied to "settings.xml.prev" first. */
    SaveResult saveColourSettings (const juce::File& settingsFile) const;

    /** The colour of an "RGBvalue" text: its first three tokens (split at each blank,
        tab, carriage return or newline; an empty token reads as 0) as red, green and
        blue, each all digits with a value of at most 255; nothing otherwise. */
    static std::optional<juce::Colour> parseRgbValue (const juce::String& text);

private:
    std::array<ColourEntry, numColours> entries;

    JUCE_DECLARE_NON_COPYABLE (ColourTable)
};
