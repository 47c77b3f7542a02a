/*
 * Supplies the built-in names and colours of the table and looks entries up by name. The
 * constructor copies each row of a constant table into the entry its id selects, setting the
 * current, saved and default colours alike. From then on the name is the link to the settings
 * file, whose reader finds entries through findEntry, while drawing code goes by id. Compile-time
 * checks tie the rows to the ids, so no entry can be left without a name and colour.
 */
#include "look/ColourTable.h"

namespace
{
    // The components are bytes in a braced table, so a literal above 255 does not compile.
    struct DefaultColour
    {
        ColourTable::Id id;
        const char* name;
        juce::uint8 red, green, blue;
    };

    // The names are also the keys written to the settings file. Changing one means that colours
    // stored under the old name no longer find their entry and the default shows instead.
    constexpr DefaultColour defaultColours[] =
    {
        { ColourTable::mainBackground,     "Main-GUI background",                  64,  64,  64 },
        { ColourTable::groupingBackground, "Main-GUI grouping background",         72,  72,  72 },
        { ColourTable::drawerBackground,   "Modulation-drawer background",         68,  68,  68 },
        { ColourTable::drawerHandle,       "Modulation-drawer open/close",         32,  32,  32 },
        { ColourTable::animal,             "Animal",                              212, 188,  91 },
        { ColourTable::symbolUnselected,   "Modulation symbol, unselected",       233, 125, 125 },
        { ColourTable::symbolSelected,     "Modulation symbol, selected",         255, 255, 255 },
        { ColourTable::dragDrop,           "Modulator drag/drop",                  73, 153, 194 },
        { ColourTable::mirrorMark,         "Modulation-drawer mirror-value mark", 238, 133, 242 },
        { ColourTable::productLabel,       "Quorvane label",                      212, 188,  91 },
        { ColourTable::sectionLabel,       "Section labels",                      137, 182, 198 },
        { ColourTable::switchValueLabel,   "Switch-value labels",                 138, 120, 104 },
        { ColourTable::toggleTrack,        "Toggle-switch tracks",                 32,  32,  32 },
        { ColourTable::modulatorText,      "Modulator text",                       73, 153, 194 },
        { ColourTable::bypass,             "Modulation bypass",                   241, 213, 103 },
        { ColourTable::drawerRowLabel,     "Modulation-drawer row labels",        168, 102, 182 },
        { ColourTable::knobValueLabel,     "Knob-value labels",                   177, 177, 177 },
        { ColourTable::knobLabel,          "Knob labels",                         152, 158, 173 },
        { ColourTable::knobBody,           "Knob body",                           108, 108, 108 },
        { ColourTable::oscSetLabel,        "Oscillator knob-set labels",          182, 182, 182 },
        { ColourTable::oscSetValueLabel,   "Oscillator knob-set value labels",    182, 182, 182 },
        { ColourTable::knobValueMark,      "Knob value mark",                     134, 134, 134 },
        { ColourTable::knobValueTick,      "Knob value ticks",                    194, 194, 194 },
        { ColourTable::lWedge,             "L wedge",                             223, 182, 144 },
        { ColourTable::hWedge,             "H wedge",                              70, 227, 130 },
        { ColourTable::aWedge,             "A wedge",                             222,  79, 197 },
        { ColourTable::oWedge,             "O wedge",                              40, 209, 227 },
        { ColourTable::lhaoText,           "LHAO text",                            81,  81,  81 },
        { ColourTable::buttonUp,           "Unpressed-button background",          81,  81,  81 },
        { ColourTable::buttonDown,         "Pressed-button background",           191,  89, 117 },
        { ColourTable::buttonTextInactive, "Inactive-button text",                149, 149, 149 },
        { ColourTable::buttonTextActive,   "Active-button text",                  210, 210, 210 },
    };

    // Catches an id added without a row, or a row without an id. It cannot see two rows swapped,
    // which the next check does.
    static_assert (std::size (defaultColours) == ColourTable::numColours);

    // Row i must carry id i. With the rows of drawerHandle (3) and animal (4) swapped, the loop
    // stops at i = 3, where it finds id 4. Together with the count check this gives each id
    // exactly one row.
    constexpr bool rowsFollowIds()
    {
        for (size_t i = 0; i < std::size (defaultColours); ++i)
            if (defaultColours[i].id != (ColourTable::Id) i)
                return false;

        return true;
    }

    static_assert (rowsFollowIds(), "the rows must be in the order of ColourTable::Id");
}

// Overwrites the default as well, so this is for setting up an entry; a user's change belongs in
// current alone.
void ColourEntry::set (const juce::String& newName, juce::uint8 red, juce::uint8 green, juce::uint8 blue)
{
    name = newName;
    current = saved = defaultColour = juce::Colour (red, green, blue);
}

ColourTable::ColourTable()
{
    for (const auto& row : defaultColours)
        entries[(size_t) row.id].set (row.name, row.red, row.green, row.blue);
}

// Compares case-sensitively, in table order. The pointer leads into the table itself, so writing
// through it changes the colour that drawing code reads, and it stays valid as long as the table
// does.
ColourEntry* ColourTable::findEntry (const juce::String& name)
{
    for (auto& entry : entries)
        if (entry.name == name)
            return &entry;

    return nullptr;
}
