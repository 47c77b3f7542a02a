/*
    The extended VST 2.4 interface: the extended dispatcher and host opcodes, MIDI
    events, transport information, pin and speaker descriptions and plug-in
    categories.

    Written from the binary interface that VST 2.4 hosts and plug-ins share. Like
    aeffect.h it includes nothing but aeffect.h and can be included inside a
    namespace.
*/
#pragma once

#include "aeffect.h"

#if defined (_WIN32) || defined (__MINGW32__)
 #pragma pack (push, 8)
 // aeffect.h undefines this marker at its end, so it can be defined afresh here; it makes the
 // closing pop match this push.
 #define QUORVANE_VST_PACKED 1
#endif

#define kVstVersion 2400

// kVstMaxNameLen, kVstMaxLabelLen and kVstMaxShortLabelLen size character arrays in the structs
// below, so changing one moves the fields behind it and breaks the layout shared with the other
// side.
enum Vst2StringConstants
{
    kVstMaxNameLen       = 64,
    kVstMaxLabelLen      = 64,
    kVstMaxShortLabelLen = 8,
    kVstMaxCategLabelLen = 24,
    kVstMaxFileNameLen   = 100
};

//==============================================================================
// Events

struct VstEvent
{
    // Tells which struct the record really is: kVstMidiType means it is to be read as a
    // VstMidiEvent, kVstSysExType as a VstMidiSysexEvent.
    VstInt32 type;
    VstInt32 byteSize;
    // Position in sample frames from the start of the block the events belong to.
    VstInt32 deltaFrames;
    VstInt32 flags;
    // Spans the same 16 bytes as noteLength to reserved2 in VstMidiEvent, which makes both structs
    // 32 bytes long.
    char data[16];
};

enum VstEventTypes
{
    kVstMidiType      = 1,
    kVstAudioType     = 2,
    kVstVideoType     = 3,
    kVstParameterType = 4,
    kVstTriggerType   = 5,
    kVstSysExType     = 6
};

struct VstEvents
{
    VstInt32 numEvents;
    VstIntPtr reserved;
    // With 8-byte pointers the struct as declared takes 32 bytes; five events need 32 + 3 * 8 =
    // 56. Loops must go by numEvents, not by the declared bound.
    VstEvent* events[2];     // the host allocates as many as numEvents
};

// The first four fields must stay identical to those of VstEvent, since events travel as VstEvent
// pointers and are cast after a look at type.
struct VstMidiEvent
{
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    VstInt32 noteLength;
    VstInt32 noteOffset;
    // The status byte comes first, then up to two data bytes; a short MIDI message never fills the
    // fourth.
    char midiData[4];
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};

enum VstMidiEventFlags
{
    kVstMidiEventIsRealtime = 1 << 0
};

// Starts like VstEvent, but takes 48 bytes with 8-byte pointers, so copying one as a 32-byte
// VstEvent would cut off sysexDump.
struct VstMidiSysexEvent
{
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    VstInt32 dumpBytes;
    VstIntPtr resvd1;
    // Points to dumpBytes bytes held outside the record; copying the struct copies the pointer,
    // not the data.
    char* sysexDump;
    VstIntPtr resvd2;
};

//==============================================================================
// Transport

struct VstTimeInfo
{
    // The eight doubles come first, so no padding arises: their 64 bytes and six 4-byte integers
    // make 88.
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    double ppqPos;
    double tempo;
    double barStartPos;
    double cycleStartPos;
    double cycleEndPos;
    VstInt32 timeSigNumerator;
    VstInt32 timeSigDenominator;
    VstInt32 smpteOffset;
    VstInt32 smpteFrameRate;
    VstInt32 samplesToNextClock;
    // A field with a Valid bit has a meaningful value only while that bit is set here; samplePos
    // and sampleRate have none. For example, 0x602 means playing (0x2) with ppqPos (0x200) and
    // tempo (0x400) filled in.
    VstInt32 flags;
};

enum VstTimeInfoFlags
{
    kVstTransportChanged     = 1,
    kVstTransportPlaying     = 1 << 1,
    kVstTransportCycleActive = 1 << 2,
    kVstTransportRecording   = 1 << 3,
    // Bits 4 and 5 have no name here, so the numbering jumps from 3 to 6.
    kVstAutomationWriting    = 1 << 6,
    kVstAutomationReading    = 1 << 7,
    kVstNanosValid           = 1 << 8,
    kVstPpqPosValid          = 1 << 9,
    kVstTempoValid           = 1 << 10,
    kVstBarsValid            = 1 << 11,
    kVstCyclePosValid        = 1 << 12,
    kVstTimeSigValid         = 1 << 13,
    kVstSmpteValid           = 1 << 14,
    kVstClockValid           = 1 << 15
};

// These are codes, not rates: 29.97 fps is 2, so a value has to be translated before any time
// arithmetic.
enum VstSmpteFrameRate
{
    kVstSmpte24fps    = 0,
    kVstSmpte25fps    = 1,
    kVstSmpte2997fps  = 2,
    kVstSmpte30fps    = 3,
    kVstSmpte2997dfps = 4,
    kVstSmpte30dfps   = 5,
    kVstSmpteFilm16mm = 6,
    kVstSmpteFilm35mm = 7,
    // 8 and 9 are left out, so a table indexed by these codes needs gaps there.
    kVstSmpte239fps   = 10,
    kVstSmpte249fps   = 11,
    kVstSmpte599fps   = 12,
    kVstSmpte60fps    = 13
};

//==============================================================================
// Opcodes

enum AudioMasterOpcodesX
{
    // audioMasterPinConnected is 4, so this is 6 and 5 stays without a name. The rest count up by
    // one to 49; inserting or removing a name would renumber all those after it.
    audioMasterWantMidi = audioMasterPinConnected + 2,
    audioMasterGetTime,
    audioMasterProcessEvents,
    audioMasterSetTime,
    audioMasterTempoAt,
    audioMasterGetNumAutomatableParameters,
    audioMasterGetParameterQuantization,
    audioMasterIOChanged,
    audioMasterNeedIdle,
    audioMasterSizeWindow,
    audioMasterGetSampleRate,
    audioMasterGetBlockSize,
    audioMasterGetInputLatency,
    audioMasterGetOutputLatency,
    audioMasterGetPreviousPlug,
    audioMasterGetNextPlug,
    audioMasterWillReplaceOrAccumulate,
    // Answered with a VstProcessLevels value.
    audioMasterGetCurrentProcessLevel,
    // Answered with a VstAutomationStates value.
    audioMasterGetAutomationState,
    audioMasterOfflineStart,
    audioMasterOfflineRead,
    audioMasterOfflineWrite,
    audioMasterOfflineGetCurrentPass,
    audioMasterOfflineGetCurrentMetaPass,
    audioMasterSetOutputSampleRate,
    audioMasterGetOutputSpeakerArrangement,
    audioMasterGetVendorString,
    audioMasterGetProductString,
    audioMasterGetVendorVersion,
    audioMasterVendorSpecific,
    audioMasterSetIcon,
    audioMasterCanDo,
    audioMasterGetLanguage,
    audioMasterOpenWindow,
    audioMasterCloseWindow,
    audioMasterGetDirectory,
    audioMasterUpdateDisplay,
    audioMasterBeginEdit,
    audioMasterEndEdit,
    audioMasterOpenFileSelector,
    audioMasterCloseFileSelector,
    audioMasterEditFile,
    audioMasterGetChunkFile,
    audioMasterGetInputSpeakerArrangement
};

enum AEffectXOpcodes
{
    // effNumOpcodes is 25, so the extended set follows the core set without a gap and runs to 79.
    // As with the host opcodes, the order of the names is the binary contract.
    effProcessEvents = effNumOpcodes,
    effCanBeAutomated,
    effString2Parameter,
    effGetNumProgramCategories,
    effGetProgramNameIndexed,
    effCopyProgram,
    effConnectInput,
    effConnectOutput,
    effGetInputProperties,
    effGetOutputProperties,
    // Answered with a VstPlugCategory value.
    effGetPlugCategory,
    effGetCurrentPosition,
    effGetDestinationBuffer,
    effOfflineNotify,
    effOfflinePrepare,
    effOfflineRun,
    effProcessVarIo,
    effSetSpeakerArrangement,
    effSetBlockSizeAndSampleRate,
    effSetBypass,
    effGetEffectName,
    effGetErrorText,
    effGetVendorString,
    effGetProductString,
    effGetVendorVersion,
    effVendorSpecific,
    effCanDo,
    effGetTailSize,
    effIdle,
    effGetIcon,
    effSetViewPosition,
    effGetParameterProperties,
    effKeysRequired,
    effGetVstVersion,
    effEditKeyDown,
    effEditKeyUp,
    effSetEditKnob,
    effGetMidiProgramName,
    effGetCurrentMidiProgram,
    effGetMidiProgramCategory,
    effHasMidiProgramsChanged,
    effGetMidiKeyName,
    effBeginSetProgram,
    effEndSetProgram,
    effGetSpeakerArrangement,
    effShellGetNextPlugin,
    effStartProcess,
    effStopProcess,
    effSetTotalSampleToProcess,
    effSetPanLaw,
    effBeginLoadBank,
    effBeginLoadProgram,
    // Passes a VstProcessPrecision value; the 64-bit choice goes with processDoubleReplacing and
    // effFlagsCanDoubleReplacing in the effect record.
    effSetProcessPrecision,
    effGetNumMidiInputChannels,
    effGetNumMidiOutputChannels
};

enum VstProcessPrecision
{
    kVstProcessPrecision32 = 0,
    kVstProcessPrecision64
};

enum VstProcessLevels
{
    kVstProcessLevelUnknown = 0,
    kVstProcessLevelUser,
    kVstProcessLevelRealtime,
    kVstProcessLevelPrefetch,
    kVstProcessLevelOffline
};

enum VstAutomationStates
{
    kVstAutomationUnsupported = 0,
    kVstAutomationOff,
    kVstAutomationRead,
    kVstAutomationWrite,
    kVstAutomationReadWrite
};

//==============================================================================
// Plug-in description

enum VstPlugCategory
{
    kPlugCategUnknown = 0,
    kPlugCategEffect,
    kPlugCategSynth,
    kPlugCategAnalysis,
    kPlugCategMastering,
    kPlugCategSpacializer,
    kPlugCategRoomFx,
    kPlugSurroundFx,
    kPlugCategRestoration,
    kPlugCategOfflineProcess,
    kPlugCategShell,
    kPlugCategGenerator,
    // Not a category but the number of those above, 12.
    kPlugCategMaxCount
};

// 64 + 4 + 4 + 8 + 48 bytes make 128; future holds the size fixed, so a new field would have to be
// taken out of it.
struct VstPinProperties
{
    char label[kVstMaxLabelLen];
    VstInt32 flags;
    VstInt32 arrangementType;
    char shortLabel[kVstMaxShortLabelLen];
    char future[48];
};

enum VstPinPropertiesFlags
{
    kVstPinIsActive   = 1 << 0,
    kVstPinIsStereo   = 1 << 1,
    kVstPinUseSpeaker = 1 << 2
};

// Top comes before left, unlike in the Win32 RECT, so the two cannot be cast to each other. Width
// is right - left, height bottom - top.
struct ERect
{
    VstInt16 top;
    VstInt16 left;
    VstInt16 bottom;
    VstInt16 right;
};

//==============================================================================
// Speakers

struct VstSpeakerProperties
{
    float azimuth;
    float elevation;
    float radius;
    float reserved;
    char name[kVstMaxNameLen];
    VstInt32 type;
    char future[28];
};

struct VstSpeakerArrangement
{
    VstInt32 type;
    VstInt32 numChannels;
    // One speaker takes 112 bytes and the struct 904; ten speakers need 904 + 2 * 112 = 1128.
    VstSpeakerProperties speakers[8];   // a larger arrangement is allocated longer
};

enum VstSpeakerType
{
    kSpeakerUndefined = 0x7fffffff,
    // Numbering restarts at 0 here, after the large value of kSpeakerUndefined.
    kSpeakerM = 0,
    kSpeakerL,
    kSpeakerR,
    kSpeakerC,
    kSpeakerLfe,
    kSpeakerLs,
    kSpeakerRs,
    kSpeakerLc,
    kSpeakerRc,
    kSpeakerS,
    // A second name for kSpeakerS, both 9, so kSpeakerSl goes on at 10.
    kSpeakerCs = kSpeakerS,
    kSpeakerSl,
    kSpeakerSr,
    kSpeakerTm,
    kSpeakerTfl,
    kSpeakerTfc,
    kSpeakerTfr,
    kSpeakerTrl,
    kSpeakerTrc,
    kSpeakerTrr,
    kSpeakerLfe2
};

enum VstSpeakerArrangementType
{
    kSpeakerArrUserDefined = -2,
    kSpeakerArrEmpty = -1,
    kSpeakerArrMono = 0,
    kSpeakerArrStereo,
    kSpeakerArrStereoSurround,
    kSpeakerArrStereoCenter,
    kSpeakerArrStereoSide,
    kSpeakerArrStereoCLfe,
    kSpeakerArr30Cine,
    kSpeakerArr30Music,
    kSpeakerArr31Cine,
    kSpeakerArr31Music,
    kSpeakerArr40Cine,
    kSpeakerArr40Music,
    kSpeakerArr41Cine,
    kSpeakerArr41Music,
    kSpeakerArr50,
    kSpeakerArr51,
    kSpeakerArr60Cine,
    kSpeakerArr60Music,
    kSpeakerArr61Cine,
    kSpeakerArr61Music,
    kSpeakerArr70Cine,
    kSpeakerArr70Music,
    kSpeakerArr71Cine,
    kSpeakerArr71Music,
    kSpeakerArr80Cine,
    kSpeakerArr80Music,
    kSpeakerArr81Cine,
    kSpeakerArr81Music,
    kSpeakerArr102,
    // Comes to 29, the arrangements from mono (0) to 10.2 (28); the two negative values are not
    // counted.
    kNumSpeakerArr
};

#ifdef QUORVANE_VST_PACKED
 #pragma pack (pop)
 #undef QUORVANE_VST_PACKED
#endif
