#pragma once

#include <array>
#include <string>
#include <vector>

/*  The catalogue of the instrument's 781 parameters. Their order is part of the
    stored-data format: a parameter's position is its id in programs, banks, host
    automation and every per-parameter table. The host-side groups and the engine's
    value builders both build from the descriptions here, so the two always agree.
*/

constexpr int numParameters = 781;
constexpr int numModSources = 13;
constexpr int routesPerSource = 12;

constexpr int numOscillatorParameters = 12;
constexpr int numSoundParameters = 15;    // SPM, filters and portamento, ids 24-38
constexpr int numLeadingMasterSettings = 8;
constexpr int numMasterSettings = 14;
constexpr int numLfoSettings = 8;
constexpr int numEnvelopeSettings = 11;

/** What a parameter is; only modulatable values and route maps can be route targets. */
namespace ParamKind
{
    enum
    {
        none = -1,              // linked copies carry no kind
        assignment = 0,         // a route's target selector
        plainSetting = 1,
        modulatable = 2,
        routeMap = 3            // Low Map, High Map, Amount or Phase Offset of a route
    };
}

namespace ParamSection
{
    enum
    {
        none = -1,
        oscillator = 0,
        envelope = 1,
        spmAndFilters = 2,
        lfo = 3,
        master = 4,
        portamento = 6
    };
}

/** The kind of a route's source, as route parameters record it. */
namespace ModderKind
{
    enum
    {
        none = -1,
        key = 0,
        vel = 1,
        adsr = 2,
        lfo = 3,
        rand = 4,
        unDet = 5,
        osc = 6
    };
}

/** The modulation slots; every per-slot array uses this order. */
namespace ModSource
{
    enum
    {
        unDet = 0,
        rand = 1,
        key = 2,
        vel = 3,
        lfo1 = 4,
        env1 = 7,
        osc1 = 11
    };

    constexpr int numLfos = 3;
    constexpr int numEnvelopes = 4;
    constexpr int numOscillators = 2;

    constexpr bool isLfoSlot (int slot) noexcept    { return slot >= lfo1 && slot < lfo1 + numLfos; }
}

/** How a parameter's value is shown as text. */
namespace DisplayType
{
    enum
    {
        valueUnits = 0,
        semitones = 1,
        octave = 2,
        bipolar = 3,
        choice2 = 4,
        cents = 5,
        squared = 6,
        choice3 = 7,
        target = 8,
        choice4 = 9,
        frequency = 10,
        choice9 = 11,
        lfoRate = 12,
        swing = 13,
        plainValue = 14,
        voiceCount = 15,
        halfSteps12 = 16,
        halfSteps24 = 17,
        bipolarPlain = 18,
        portaTime = 19,
        choice8 = 20,
        envTime = 21,
        choice5 = 22,
        amount = 23
    };
}

/** The parameters of one route, in the order of their runs of 12 ids. */
namespace RoutePart
{
    enum
    {
        assignment = 0,
        lowMap = 1,
        highMap = 2,
        amount = 3,
        phaseOffset = 4         // LFO routes only
    };
}

/** When a change of a setting restarts the held notes, as the processor decides it. */
namespace NoteRestart
{
    enum
    {
        never = 0,
        always,
        whilePortamentoOn,          // the portamento switch is on
        whileLfoFreerunAndRouted,   // its LFO runs free and a route of it has a target
        whileEnvelopeRouted,        // a route of its envelope has a target
        freerunSwitch               // an LFO's Freerun: refused when the routing cannot take it
    };
}

/** The settings the engine follows by id besides their values, in the order it takes their ids. */
namespace EngineTracked
{
    enum
    {
        none = -1,
        filterSmoothness, velocityCurve, keytrackCurve, unisonAsymmetry, maxPolyphony,
        unisonVoices, noteMode, portamentoOrigin, portamentoOnOff,
        count
    };
}

/** Choice texts of a setting; they point into constant tables. */
struct ChoiceList
{
    const char* const* texts = nullptr;
    int size = 0;
};

/** Everything the host side and the engine need to build one parameter. */
struct ParameterDescription
{
    std::string name;
    int kind = ParamKind::plainSetting;
    int section = ParamSection::none;
    int displayType = DisplayType::valueUnits;
    int mappingType = 0;                // a ModValue::MappingType number
    double defaultValue = 0.0;
    std::string units, groupLabel, itemLabel;
    ChoiceList choices;

    bool notApplicable = false;
    bool restartsNotes = false;
    int noteRestart = NoteRestart::never;
    bool resetsGlide = false;           // a restart it makes also forgets the glide's origin
    int engineTracked = EngineTracked::none;
    bool hasDependents = false;
    int waveDisplay = 0;                // 1 or 2: the oscillator whose wave display shows it

    int modderKind = ModderKind::none;
    int routeIndex = -1;
    int routeAssignmentId = -1;
    int sourceInstance = -1;
    int sourceSlot = -1;

    // Tags of the engine-side value; the engine's restart set differs from the host's.
    bool engineRestartsNotes = false;
    bool isSyncSwitch = false;
    bool isSyncRange = false;
    bool isFreerunSwitch = false;
    bool isUnisonVoices = false;
    int envelopeStage = 0;              // 10 Delay ... 15 Release, -1 Initial, 0 for other values
};

/** A modulation source as its parameter set is built: name prefix, kind, slot, index within its kind. */
struct ModSourceIdentity
{
    std::string prefix;
    int modderKind = ModderKind::none;
    int slot = -1;
    int instance = -1;
};

/** The identity of the source in a ModSource slot ("Lfo2", LFO, slot 5, instance 1, ...). */
ModSourceIdentity modSourceIdentity (int slot);

/** Number of route parameters per route: 5 for an LFO (with Phase Offset), else 4. */
int numRouteParts (int modderKind) noexcept;

ParameterDescription describeOscillatorParameter (const std::string& prefix, int position);
ParameterDescription describeSoundParameter (int position);
ParameterDescription describeMasterSetting (int position);
ParameterDescription describeLfoSetting (const ModSourceIdentity& lfo, int position);
ParameterDescription describeEnvelopeSetting (const ModSourceIdentity& envelope, int position);
ParameterDescription describeRouteParameter (const ModSourceIdentity& source, int part, int route, int firstAssignmentId);

/** All 781 descriptions; the position in the list is the parameter id. */
const std::vector<ParameterDescription>& parameterCatalogue();

/** The id of the parameter whose name is exactly the text, or -1. */
int findParameterId (const std::string& name);

/** The ids of the settings the engine tracks, in EngineTracked order. */
std::array<int, EngineTracked::count> engineTrackedIds();
