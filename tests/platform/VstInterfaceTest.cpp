/*
 * Checks that the interface headers match the binary contract between hosts and plug-ins. Record
 * layouts are checked while compiling, so a wrong offset stops the build, and constants are
 * checked when the tests run. One shared list of names is expanded here and again in the
 * reference's translation unit, and the two resulting maps are compared by name; constants outside
 * that comparison have their values written out.
 */
#include "VstReferenceValues.h"
#include "VstSharedConstantNames.h"

#include <pluginterfaces/vst2.x/aeffectx.h>

#include <gtest/gtest.h>

#include <cstddef>

// The shared list applies the entry macro to each of its names, giving pairs of the name as text
// and its value. The cast to long lets constants of different types share one map. A name listed
// twice would take up a single entry.
std::map<std::string, long> ourVstConstantValues()
{
   #define QUORVANE_ENTRY(name) { #name, (long) (name) },
    return { QUORVANE_SHARED_VST_CONSTANTS (QUORVANE_ENTRY) };
   #undef QUORVANE_ENTRY
}

// Sizes and field offsets of the records hosts and plug-ins exchange, 64-bit layout.
#if defined (__x86_64__)
static_assert (sizeof (AEffect) == 192);
static_assert (offsetof (AEffect, dispatcher) == 8);
// The dispatcher pointer ends at 16, so exactly one more pointer-sized slot lies before this
// field.
static_assert (offsetof (AEffect, setParameter) == 24);
static_assert (offsetof (AEffect, numPrograms) == 40);
static_assert (offsetof (AEffect, flags) == 56);
static_assert (offsetof (AEffect, resvd1) == 64);
static_assert (offsetof (AEffect, initialDelay) == 80);
static_assert (offsetof (AEffect, ioRatio) == 92);
static_assert (offsetof (AEffect, object) == 96);
static_assert (offsetof (AEffect, user) == 104);
static_assert (offsetof (AEffect, uniqueID) == 112);
static_assert (offsetof (AEffect, version) == 116);
static_assert (offsetof (AEffect, processReplacing) == 120);
static_assert (offsetof (AEffect, processDoubleReplacing) == 128);
// The reserved tail runs from 136 to 192, which is 56 bytes. A new field has to come out of that
// space, or the record's size changes.
static_assert (offsetof (AEffect, future) == 136);

static_assert (sizeof (VstEvent) == 32);
// The record itself has room for two event pointers, (32 - 16) / 8. A longer list needs a larger
// block of memory, with the pointers still starting at 16.
static_assert (sizeof (VstEvents) == 32);
static_assert (offsetof (VstEvents, events) == 16);
// The same size as VstEvent, whose pointers the event list holds, so a MIDI event can travel in
// that list.
static_assert (sizeof (VstMidiEvent) == 32);
static_assert (offsetof (VstMidiEvent, midiData) == 24);
static_assert (offsetof (VstMidiEvent, detune) == 28);
static_assert (offsetof (VstMidiEvent, noteOffVelocity) == 29);
static_assert (sizeof (VstMidiSysexEvent) == 48);
static_assert (offsetof (VstMidiSysexEvent, dumpBytes) == 16);
static_assert (offsetof (VstMidiSysexEvent, sysexDump) == 32);

static_assert (sizeof (VstTimeInfo) == 88);
static_assert (offsetof (VstTimeInfo, ppqPos) == 24);
static_assert (offsetof (VstTimeInfo, tempo) == 32);
static_assert (offsetof (VstTimeInfo, timeSigNumerator) == 64);
static_assert (offsetof (VstTimeInfo, smpteOffset) == 72);
static_assert (offsetof (VstTimeInfo, smpteFrameRate) == 76);
static_assert (offsetof (VstTimeInfo, samplesToNextClock) == 80);
// The flags fill the last four bytes, 84 to 88, so the record ends without padding.
static_assert (offsetof (VstTimeInfo, flags) == 84);

static_assert (sizeof (VstPinProperties) == 128);
static_assert (offsetof (VstPinProperties, flags) == 64);
static_assert (offsetof (VstPinProperties, arrangementType) == 68);
static_assert (offsetof (VstPinProperties, shortLabel) == 72);
// The short label takes the eight bytes from 72 to 80, and the remaining 48 bytes are reserved.
static_assert (offsetof (VstPinProperties, future) == 80);

static_assert (sizeof (VstSpeakerProperties) == 112);
static_assert (offsetof (VstSpeakerProperties, name) == 16);
static_assert (offsetof (VstSpeakerProperties, type) == 80);
// An eight-byte header is followed by eight speakers of 112 bytes, 904 bytes in all.
static_assert (sizeof (VstSpeakerArrangement) == 8 + 8 * 112);
static_assert (offsetof (VstSpeakerArrangement, speakers) == 8);

static_assert (sizeof (ERect) == 8);
// Four two-byte fields with right as the last one, at 6; wider integers would move it.
static_assert (offsetof (ERect, right) == 6);
#endif

TEST (VstInterface, StringLengthsAreTheInterfaces)
{
    EXPECT_EQ (24, kVstMaxProgNameLen);
    EXPECT_EQ (8, kVstMaxParamStrLen);
    EXPECT_EQ (64, kVstMaxVendorStrLen);
    EXPECT_EQ (64, kVstMaxProductStrLen);
    EXPECT_EQ (32, kVstMaxEffectNameLen);
    EXPECT_EQ (64, kVstMaxLabelLen);
    EXPECT_EQ (8, kVstMaxShortLabelLen);
    EXPECT_EQ (2400, kVstVersion);
    EXPECT_EQ (0x56737450, kEffectMagic);
}

TEST (VstInterface, ConstantsAgreeWithAnIndependentHeader)
{
    const auto ours = ourVstConstantValues();
    const auto reference = referenceVstConstantValues();

    ASSERT_EQ (ours.size(), reference.size());
    // Both maps come from the same list, so equal sizes alone would also hold for an empty one.
    // This bound keeps the loop below from passing without comparing anything.
    ASSERT_GT (ours.size(), 100u);

    // Looking up with at throws on a name that is missing from our map, so a gap fails the test
    // instead of reading as zero.
    for (const auto& [name, value] : reference)
        EXPECT_EQ (value, ours.at (name)) << name;
}

TEST (VstInterface, OpcodesTheReferenceLeavesOpenHaveTheirInterfaceValues)
{
    struct Case { const char* name; long value; long expected; };

    // The expected numbers are written by hand because the reference header cannot supply them, so
    // a change to one needs another source to back it.
    const Case cases[] =
    {
        { "effSetBypass",                effSetBypass,                44 },
        { "effGetTailSize",              effGetTailSize,              52 },
        { "effKeysRequired",             effKeysRequired,             57 },
        { "effGetNumMidiInputChannels",  effGetNumMidiInputChannels,  78 },
        { "effGetNumMidiOutputChannels", effGetNumMidiOutputChannels, 79 },
        { "audioMasterIOChanged",        audioMasterIOChanged,        13 },
        { "audioMasterUpdateDisplay",    audioMasterUpdateDisplay,    42 },
        { "audioMasterVendorSpecific",   audioMasterVendorSpecific,   35 },
        { "kVstPinIsActive",             kVstPinIsActive,             1 },
        { "kVstPinIsStereo",             kVstPinIsStereo,             2 },
        { "kVstPinUseSpeaker",           kVstPinUseSpeaker,           4 },
        { "kVstSmpte239fps",             kVstSmpte239fps,             10 },
        { "kVstSmpte60fps",              kVstSmpte60fps,              13 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.expected, c.value) << c.name;
}
