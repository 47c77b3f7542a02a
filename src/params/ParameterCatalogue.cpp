/*
 * Builds the ordered list of parameter descriptions from constant tables: per-setting rows for
 * oscillators, sound, master, LFOs and envelopes, plus rows for the parts of a modulation route.
 * The describe functions turn a table row into a ParameterDescription, adding what depends on the
 * owner, such as the name prefix, source slot or oscillator number. parameterCatalogue() calls
 * them in a fixed sequence on first use and keeps the result, and an entry's index in that list
 * becomes its id. The name lookup and the engine-tracked id table are scans of that same list, so
 * neither holds ids of its own. Inserting, removing or moving a table row therefore shifts the ids
 * of what follows.
 */
#include "params/ParameterCatalogue.h"

#include "params/ModValue.h"

#include <cassert>
#include <iterator>

namespace
{
    using Map = ModValue::MappingType;

    // These numbers are copied unchanged into ParameterDescription::envelopeStage. Zero is left
    // out because rows without a stage, including the envelope's Shape, Sync, Clamp Mode and
    // Repeat, keep 0 there.
    enum EnvelopeStage
    {
        initialStage = -1, delayStage = 10, attackStage = 11, holdStage = 12,
        decayStage = 13, sustainStage = 14, releaseStage = 15
    };

    // Bits 0 to 14 are independent switches that a table row combines with |. The bits from 16 up
    // hold a number, not switches, so a new flag must stay below trackedShift or it would be read
    // as part of an engine-tracked position.
    enum Flag : unsigned
    {
        // The host and engine halves are separate because they do not always go together: Start
        // Type and SPM Osc2 Lock carry only this one, so their descriptions get restartsNotes true
        // but engineRestartsNotes false.
        restartsOnHost  = 1u << 0,  // the processor examines a change for a note restart
        restartsEngine  = 1u << 1,  // the engine-side value is tagged to restart notes
        restarts        = restartsOnHost | restartsEngine,
        dependents      = 1u << 2,  // changes how other parameters are shown
        wave            = 1u << 3,  // drawn by its oscillator's wave display
        // This and recordsSlot act only in describeSourceSetting. A setting without them keeps -1
        // in sourceInstance or sourceSlot even though it belongs to a source; LFO Direction has
        // neither, and Swing records its instance but not its slot.
        recordsInstance = 1u << 4,  // records its group's index
        recordsSlot     = 1u << 5,  // records its LFO's modulation slot
        syncSwitch      = 1u << 6,
        syncRange       = 1u << 7,
        freerunSwitch   = 1u << 8,
        unisonVoices    = 1u << 9,
        // When the processor restarts notes (restartsOnHost examines the change).
        restartAlways   = 1u << 10,
        // Only passed on as a mark here; Note Mode and Portamento OnOff carry it, both together
        // with restartAlways.
        resetsGlide     = 1u << 11,
        restartWithPortamento = 1u << 12,
        restartWhenLfoFreerunRouted = 1u << 13,
        restartWhenEnvelopeRouted = 1u << 14
    };

    // The engine-tracked position of a setting, kept above the flags.
    constexpr int trackedShift = 16;
    // Stores position + 1 so that untouched upper bits, which are 0, can mean "not tracked".
    // Position 0 (filterSmoothness) becomes 1 << 16 = 65536, and position 8 (portamentoOnOff)
    // becomes 9 << 16.
    constexpr unsigned trackedAs (int position)     { return (unsigned) (position + 1) << trackedShift; }
    // Undoes trackedAs: the shift drops the switches and the subtraction removes the offset. Flags
    // with nothing above bit 15 give 0 - 1 = -1, which equals EngineTracked::none, so rows that
    // are not tracked need no special case.
    constexpr int trackedPosition (unsigned flags)  { return (int) (flags >> trackedShift) - 1; }

    // Takes the array by reference so that its length is deduced, which keeps ChoiceList::size in
    // step when a text is added: offOn gives 2, lfoWaves gives 9. The list only points at the
    // array, so the array has to outlive every description made from it; the tables below have
    // static storage and do.
    template <int size>
    constexpr ChoiceList choices (const char* const (&texts)[size])   { return { texts, size }; }

    constexpr const char* offOn[]         = { "Off", "On" };
    constexpr const char* oscWaves[]      = { "TriSaw", "Pulse", "Trapezoid" };
    constexpr const char* polarities[]    = { "Positive", "Negative" };
    constexpr const char* startTypes[]    = { "Start", "0Xing", "Rand" };
    constexpr const char* lockRatios[]    = { "Free", "1/4", "1/3", "1/2", "1", "2", "3", "4" };
    constexpr const char* origins[]       = { "Last Destination", "Current Pitch" };
    constexpr const char* timeRanges[]    = { "Full Note Range", "Whole-Step" };
    constexpr const char* syncRanges[]    = { "1x", "2x", "4x", "8x" };
    constexpr const char* noteModes[]     = { "Poly", "Mono", "Mono(Legato)" };
    constexpr const char* oscModes[]      = { "1", "B", "2" };
    constexpr const char* lfoWaves[]      = { "ZPH1", "Sine", "Square", "Ramp", "Exp", "Triangle", "SmNoise", "S/H", "ZPH2" };
    constexpr const char* directions[]    = { "Forward", "Reverse" };
    constexpr const char* phaseStarts[]   = { "0", "Rand" };
    constexpr const char* envShapes[]     = { "Exp", "Lin" };
    constexpr const char* envSyncs[]      = { "Off", "1x", "2x", "4x", "8x" };
    constexpr const char* clampModes[]    = { "ControlValue", "Clamp" };
    constexpr const char* noYes[]         = { "No", "Yes" };

    // A null pointer with size 0, for rows whose value is not picked from a list of texts.
    constexpr ChoiceList noChoices {};

    /** One setting or value. In prefixed groups the name is the suffix after "prefix ", and a
        row with an item label takes the group's label as its group label. */
    struct SettingRow
    {
        // For oscillator, LFO and envelope rows this is only the suffix; sound and master rows use
        // it as the whole name. Since findParameterId compares full names, changing a suffix
        // changes the lookup name of that setting for every prefix it is used with.
        const char* name;
        int kind;
        int section;
        int display;
        Map mapping;
        double defaultValue;
        ChoiceList choices;
        const char* units;
        // Also decides whether a group label is filled in at all: with nullptr here, describeRow
        // leaves both labels empty.
        const char* itemLabel;          // nullptr: no short labels
        unsigned flags;
        // Rows are initialised by position, so a row that needs one of the later members must also
        // spell out this one. That is why envelope rows pass nullptr here before giving their
        // instance and stage.
        const char* groupLabel = nullptr;   // sound group rows only
        // Counts from 0 within the envelopes, so 2 means Env3; -1 puts no restriction on the
        // setting.
        int onlyOnInstance = -1;            // envelopes: the one envelope the setting acts on
        int envelopeStage = 0;
    };

    using namespace ParamKind;
    using namespace ParamSection;
    using namespace DisplayType;

    // The table is used once for each oscillator, so row r has id r for Osc1 and 12 + r for Osc2;
    // Gain in row 9 is ids 9 and 21. The bare words in the kind, section and display columns come
    // from the namespaces imported above.
    constexpr SettingRow oscillatorRows[] =
    {
        // name           kind          section     display       mapping         default  choices               units              item label  flags
        { "Wavetype",     plainSetting, oscillator, choice3,      Map::Choice3,   0.0,     choices (oscWaves),   "Type",            nullptr,    restarts | restartAlways | dependents | wave },
        { "SPM DC",       modulatable,  oscillator, bipolar,      Map::SpmDc,     0.5,     noChoices,            "",                "SPM DC",   0 },
        { "Symmetry",     modulatable,  oscillator, valueUnits,   Map::Plain,     0.5,     noChoices,            "",                "Symmetry", wave },
        { "Phase Offset", modulatable,  oscillator, valueUnits,   Map::Plain,     0.0,     noChoices,            "Period",          "Phase",    0 },
        { "Noise",        modulatable,  oscillator, bipolar,      Map::Bipolar,   0.5,     noChoices,            "Amount",          "Noise",    wave },
        { "Polarity",     plainSetting, oscillator, choice2,      Map::Switch,    0.0,     choices (polarities), "NegativeIf1",     "Polarity", restarts | restartAlways | wave },
        { "Semitones",    modulatable,  oscillator, semitones,    Map::Semitones, 0.5,     noChoices,            "Semitones",       "Semi",     0 },
        { "Start Type",   plainSetting, oscillator, choice3,      Map::Choice3,   0.0,     choices (startTypes), "Type",            nullptr,    restartsOnHost },
        { "Cents",        modulatable,  oscillator, cents,        Map::Cents,     0.5,     noChoices,            "Cents",           "Cents",    0 },
        { "Gain",         modulatable,  oscillator, squared,      Map::Gain,      1.0,     noChoices,            "dB",              "Gain",     0 },
        { "Octave",       modulatable,  oscillator, octave,       Map::Octave,    0.5,     noChoices,            "Octave",          "Octave",   0 },
        { "Pan",          modulatable,  oscillator, bipolarPlain, Map::Pan,       0.5,     noChoices,            "RadiansFromLeft", "Pan",      0 },
    };

    // Row r has id 24 + r, so LPF Fc in row 4 is id 28. These names have no prefix to supply a
    // group label, so a row with an item label has to name its group in the last column, as the
    // SPM, LPF, HPF and Porta rows do.
    constexpr SettingRow soundRows[] =
    {
        // name                    kind          section        display     mapping         default  choices               units            item label  flags                              group label
        { "SPM Center",            modulatable,  spmAndFilters, valueUnits, Map::Plain,     0.0,     noChoices,            "Value",         "Center",   0,                                 "SPM" },
        { "SPM Radius",            modulatable,  spmAndFilters, valueUnits, Map::Plain,     1.0,     noChoices,            "Value",         "Radius",   0,                                 "SPM" },
        { "SPM Osc1",              modulatable,  spmAndFilters, valueUnits, Map::Plain,     0.0,     noChoices,            "Value",         "Osc1 Mix", 0,                                 "SPM" },
        { "SPM Osc2 Lock",         plainSetting, spmAndFilters, choice8,    Map::LockRatio, 0.0,     choices (lockRatios), "FreqRatio",     nullptr,    restartsOnHost | restartAlways },
        { "LPF Fc",                modulatable,  spmAndFilters, frequency,  Map::Cutoff,    1.0,     noChoices,            "Hz",            "Fc",       0,                                 "LPF" },
        { "LPF Q",                 modulatable,  spmAndFilters, plainValue, Map::FilterQ,   0.0,     noChoices,            "",              "Q",        0,                                 "LPF" },
        { "HPF Fc",                modulatable,  spmAndFilters, frequency,  Map::Cutoff,    0.0,     noChoices,            "Hz",            "Fc",       0,                                 "HPF" },
        { "HPF Q",                 modulatable,  spmAndFilters, plainValue, Map::FilterQ,   0.0,     noChoices,            "",              "Q",        0,                                 "HPF" },
        { "Portamento OnOff",      plainSetting, portamento,    choice2,    Map::Switch,    0.0,     choices (offOn),      "OnIf1",         nullptr,    restarts | restartAlways | resetsGlide | trackedAs (EngineTracked::portamentoOnOff) },
        { "Portamento Sync",       plainSetting, portamento,    choice2,    Map::Switch,    0.0,     choices (offOn),      "OnIf1",         nullptr,    restarts | restartWithPortamento | dependents | syncSwitch },
        { "Portamento Shape",      modulatable,  portamento,    valueUnits, Map::Plain,     0.5,     noChoices,            "Value",         "Shape",    0,                                 "Porta" },
        { "Portamento Origin",     plainSetting, portamento,    choice2,    Map::Switch,    0.0,     choices (origins),    "LastDestIf0",   nullptr,    trackedAs (EngineTracked::portamentoOrigin) },
        { "Portamento Time Range", plainSetting, portamento,    choice2,    Map::Switch,    0.0,     choices (timeRanges), "FullRangeIf0",  nullptr,    0 },
        { "Portamento Time",       modulatable,  portamento,    portaTime,  Map::PortaTime, 0.0,     noChoices,            "Seconds/Beats", "Time",     0,                                 "Porta" },
        { "Portamento Sync Range", plainSetting, portamento,    choice4,    Map::Choice4,   0.0,     choices (syncRanges), "",              nullptr,    dependents | syncRange },
    };

    // Ids 39-46, then 775-780.
    constexpr SettingRow masterRows[] =
    {
        // name                kind          section        display      mapping          default  choices              units         item label  flags
        { "Master Gain",       plainSetting, master,        squared,     Map::Gain,       0.5,     noChoices,           "dB",         nullptr,    0 },
        { "Note Mode",         plainSetting, master,        choice3,     Map::Choice3,    0.0,     choices (noteModes), "Mode",       nullptr,    restarts | restartAlways | resetsGlide | trackedAs (EngineTracked::noteMode) },
        { "Unison Voices",     plainSetting, master,        voiceCount,  Map::VoiceCount, 0.0,     noChoices,           "Voices",     nullptr,    restarts | restartAlways | unisonVoices | trackedAs (EngineTracked::unisonVoices) },
        { "Up Bend Range",     plainSetting, master,        halfSteps12, Map::Identity,   1.0,     noChoices,           "Half-Steps", nullptr,    0 },
        { "LPF OnOff",         plainSetting, master,        choice2,     Map::Switch,     1.0,     choices (offOn),     "1IfOn",      nullptr,    0 },
        { "HPF OnOff",         plainSetting, master,        choice2,     Map::Switch,     0.0,     choices (offOn),     "1IfOn",      nullptr,    0 },
        { "Oscillator Mode",   plainSetting, master,        choice3,     Map::Choice3,    0.5,     choices (oscModes),  "Mode",       nullptr,    restarts | restartAlways },
        { "SPM OnOff",         plainSetting, spmAndFilters, choice2,     Map::Switch,     0.0,     choices (offOn),     "1IfOn",      nullptr,    restarts | restartAlways },
        { "Down Bend Range",   plainSetting, master,        halfSteps24, Map::Double,     1.0,     noChoices,           "Half-Steps", nullptr,    0 },
        { "Max Polyphony",     plainSetting, master,        voiceCount,  Map::VoiceCount, 1.0,     noChoices,           "Voices",     nullptr,    restarts | restartAlways | trackedAs (EngineTracked::maxPolyphony) },
        { "Unison Asymmetry",  plainSetting, master,        valueUnits,  Map::Plain,      0.0,     noChoices,           "Range",      nullptr,    trackedAs (EngineTracked::unisonAsymmetry) },
        { "Keytrack Curve",    plainSetting, master,        bipolar,     Map::Bipolar,    0.5,     noChoices,           "Shape",      nullptr,    trackedAs (EngineTracked::keytrackCurve) },
        { "Velocity Curve",    plainSetting, master,        bipolar,     Map::Bipolar,    0.5,     noChoices,           "Shape",      nullptr,    trackedAs (EngineTracked::velocityCurve) },
        { "Filter Smoothness", plainSetting, master,        amount,      Map::Smoothness, 0.0,     noChoices,           "Amount",     nullptr,    trackedAs (EngineTracked::filterSmoothness) },
    };

    // Used for the three LFOs in turn, with the eight settings placed directly before that LFO's
    // route parameters. Sync and Freerun both restart notes but under different rules, which their
    // flags select in noteRestartOf.
    constexpr SettingRow lfoRows[] =
    {
        // name          kind          section  display  mapping       default  choices                units         item label  flags
        { "Wavetype",    modulatable,  lfo,     choice9, Map::Choice9, 0.0,     choices (lfoWaves),    "Shape",      "Wave",     recordsInstance | recordsSlot },
        { "Sync",        plainSetting, lfo,     choice2, Map::Switch,  0.0,     choices (offOn),       "SyncOnIf1",  nullptr,    recordsInstance | recordsSlot | restarts | restartWhenLfoFreerunRouted | dependents | syncSwitch },
        { "Direction",   plainSetting, lfo,     choice2, Map::Switch,  0.0,     choices (directions),  "ForwardIf0", nullptr,    dependents },
        { "Rate",        modulatable,  lfo,     lfoRate, Map::LfoRate, 0.5,     noChoices,             "Hz/Ppb",     "Rate",     recordsInstance | recordsSlot },
        { "Swing",       modulatable,  lfo,     swing,   Map::Swing,   0.0,     noChoices,             "Ratio",      "Swing",    recordsInstance },
        { "Freerun",     plainSetting, lfo,     choice2, Map::Switch,  0.0,     choices (offOn),       "OnIf1",      nullptr,    recordsInstance | recordsSlot | restarts | freerunSwitch },
        { "Phase Start", plainSetting, lfo,     choice2, Map::Switch,  0.0,     choices (phaseStarts), "RandomIf1",  nullptr,    recordsInstance | recordsSlot },
        { "Sync Range",  plainSetting, lfo,     choice4, Map::Choice4, 0.0,     choices (syncRanges),  "",           nullptr,    recordsInstance | recordsSlot | dependents | syncRange },
    };

    // Every envelope gets all eleven rows, including those that act on just one envelope: Delay on
    // Env1, Hold and Repeat on Env2, Initial on Env3, Sync on Env4. On the others the entry stays
    // in place marked notApplicable, which keeps the id layout the same for each envelope.
    constexpr SettingRow envelopeRows[] =
    {
        // name         kind          section   display     mapping       default  choices               units        item label  flags                                   group    only on  stage
        { "Delay",      modulatable,  envelope, envTime,    Map::EnvTime, 0.0,     noChoices,            "Seconds",   "Delay",    recordsInstance,                        nullptr, 0,       delayStage },
        { "Initial",    modulatable,  envelope, valueUnits, Map::Plain,   0.0,     noChoices,            "Fraction",  "Initial",  recordsInstance,                        nullptr, 2,       initialStage },
        { "Attack",     modulatable,  envelope, envTime,    Map::EnvTime, 0.0,     noChoices,            "Seconds",   "Attack",   recordsInstance,                        nullptr, -1,      attackStage },
        { "Hold",       modulatable,  envelope, envTime,    Map::EnvTime, 0.0,     noChoices,            "Seconds",   "Hold",     recordsInstance,                        nullptr, 1,       holdStage },
        { "Decay",      modulatable,  envelope, envTime,    Map::EnvTime, 0.0,     noChoices,            "Seconds",   "Decay",    recordsInstance,                        nullptr, -1,      decayStage },
        { "Sustain",    modulatable,  envelope, valueUnits, Map::Plain,   1.0,     noChoices,            "Fraction",  "Sustain",  recordsInstance,                        nullptr, -1,      sustainStage },
        { "Release",    modulatable,  envelope, envTime,    Map::EnvTime, 0.0,     noChoices,            "Seconds",   "Release",  recordsInstance,                        nullptr, -1,      releaseStage },
        { "Shape",      plainSetting, envelope, choice2,    Map::Switch,  0.0,     choices (envShapes),  "LinearIf1", nullptr,    restarts | restartAlways },
        { "Sync",       plainSetting, envelope, choice5,    Map::Choice5, 0.0,     choices (envSyncs),   "",          nullptr,    dependents | syncSwitch,                nullptr, 3 },
        { "Clamp Mode", plainSetting, envelope, choice2,    Map::Switch,  0.0,     choices (clampModes), "ClampIf1",  nullptr,    recordsInstance | restarts | restartAlways | dependents },
        { "Repeat",     plainSetting, envelope, choice2,    Map::Switch,  0.0,     choices (noYes),      "RepeatIf1", nullptr,    recordsInstance | restarts | restartWhenEnvelopeRouted, nullptr, 1 },
    };

    // These checks stop the build when a table and its count in the header disagree, since the
    // count bounds the loop that reads the table. They see only the number of rows, so two swapped
    // rows would pass and exchange their ids.
    static_assert (std::size (oscillatorRows) == numOscillatorParameters);
    static_assert (std::size (soundRows) == numSoundParameters);
    static_assert (std::size (masterRows) == numMasterSettings);
    static_assert (std::size (lfoRows) == numLfoSettings);
    static_assert (std::size (envelopeRows) == numEnvelopeSettings);

    // One row describes a part of a route, and describeRouteParameter reuses it for every source
    // and route, adding the source's prefix and the target number.
    struct RoutePartRow
    {
        const char* suffix;             // after "prefix Target<n>"
        int kind;
        int display;
        Map mapping;
        double defaultValue;
        const char* units;
        const char* envelopeUnits;      // envelope routes word their units differently
    };

    // Indexed by RoutePart, so the rows must follow that enum. Phase Offset has to stay last:
    // sources with four parts simply stop before it.
    constexpr RoutePartRow routePartRows[] =
    {
        { "",              assignment, target,     Map::Target, 0.0, "Assignment",                   "Assignment" },
        { " Low Map",      routeMap,   valueUnits, Map::Plain,  0.0, "Value When Modder At 0",       "Value When Modulator At 0" },
        { " High Map",     routeMap,   valueUnits, Map::Plain,  1.0, "Value When Modder At 1",       "Value When Modulator At 1" },
        { " Amount",       routeMap,   valueUnits, Map::Plain,  1.0, "Amnt To Override Input Value", "Amount To Override Input Value" },
        { " Phase Offset", routeMap,   valueUnits, Map::Plain,  0.0, "Period Fraction",              "Period Fraction" },
    };

    struct ModSourceRow
    {
        const char* prefix;
        // A ModderKind number, which is not the slot: Key sits in slot 2 but has kind 0.
        int modderKind;
        int instance;
    };

    // In ModSource slot order.
    constexpr ModSourceRow modSourceRows[] =
    {
        { "UniDet", ModderKind::unDet, 0 },
        { "Rand",   ModderKind::rand,  0 },
        { "Key",    ModderKind::key,   0 },
        { "Vel",    ModderKind::vel,   0 },
        { "Lfo1",   ModderKind::lfo,   0 },
        { "Lfo2",   ModderKind::lfo,   1 },
        { "Lfo3",   ModderKind::lfo,   2 },
        { "Env1",   ModderKind::adsr,  0 },
        { "Env2",   ModderKind::adsr,  1 },
        { "Env3",   ModderKind::adsr,  2 },
        { "Env4",   ModderKind::adsr,  3 },
        { "Osc1",   ModderKind::osc,   0 },
        { "Osc2",   ModderKind::osc,   1 },
    };

    // Checks the count only. The row order must also match the ModSource constants, with Lfo1 in
    // row 4, Env1 in row 7 and Osc1 in row 11, because the row index is handed out as the slot.
    static_assert (std::size (modSourceRows) == numModSources);

    // Reduces the condition flags to a single NoteRestart value, the first match winning; no
    // current row sets more than one of them. The restartsOnHost bit is not consulted, so a row
    // with that bit and no condition flag, such as Start Type, gets never.
    int noteRestartOf (unsigned flags)
    {
        // The name on the left is the Flag bit and the qualified one is the NoteRestart value. The
        // same bit also sets isFreerunSwitch in describeRow, so Freerun needs no separate
        // condition flag.
        if ((flags & freerunSwitch) != 0)               return NoteRestart::freerunSwitch;
        if ((flags & restartAlways) != 0)               return NoteRestart::always;
        if ((flags & restartWithPortamento) != 0)       return NoteRestart::whilePortamentoOn;
        if ((flags & restartWhenLfoFreerunRouted) != 0) return NoteRestart::whileLfoFreerunAndRouted;
        if ((flags & restartWhenEnvelopeRouted) != 0)   return NoteRestart::whileEnvelopeRouted;

        return NoteRestart::never;
    }

    /** The description of a row; groupLabel is used when the row has short labels. */
    ParameterDescription describeRow (const SettingRow& row, std::string name, const std::string& groupLabel)
    {
        // Members not assigned below keep their defaults, so the source, route and wave display
        // fields read as "none" until a caller fills them in.
        ParameterDescription d;
        d.name = std::move (name);
        d.kind = row.kind;
        d.section = row.section;
        d.displayType = row.display;
        d.mappingType = static_cast<int> (row.mapping);
        d.defaultValue = row.defaultValue;
        d.choices = row.choices;
        d.units = row.units;

        if (row.itemLabel != nullptr)
        {
            // The row's own label wins over the caller's. Sound rows rely on this, as their caller
            // passes an empty label, while oscillator, LFO and envelope rows leave theirs null and
            // take the one passed in.
            d.groupLabel = row.groupLabel != nullptr ? row.groupLabel : groupLabel;
            d.itemLabel = row.itemLabel;
        }

        // Unpacks the flags into separate fields. For an LFO's Sync this gives restartsNotes and
        // engineRestartsNotes true, noteRestart whileLfoFreerunAndRouted, hasDependents and
        // isSyncSwitch true, and engineTracked -1.
        d.restartsNotes = (row.flags & restartsOnHost) != 0;
        d.noteRestart = noteRestartOf (row.flags);
        d.resetsGlide = (row.flags & resetsGlide) != 0;
        d.engineTracked = trackedPosition (row.flags);
        // A row with the combined restarts value sets both this and restartsNotes, as restarts is
        // the two bits together.
        d.engineRestartsNotes = (row.flags & restartsEngine) != 0;
        d.hasDependents = (row.flags & dependents) != 0;
        d.isSyncSwitch = (row.flags & syncSwitch) != 0;
        d.isSyncRange = (row.flags & syncRange) != 0;
        d.isFreerunSwitch = (row.flags & freerunSwitch) != 0;
        d.isUnisonVoices = (row.flags & unisonVoices) != 0;
        d.envelopeStage = row.envelopeStage;
        return d;
    }

    /** A setting of an LFO or envelope: named "prefix suffix", labelled by the prefix. */
    ParameterDescription describeSourceSetting (const SettingRow& row, const ModSourceIdentity& source)
    {
        // For the Rate row and Lfo2 this yields the name "Lfo2 Rate" with group label "Lfo2" and
        // item label "Rate".
        auto d = describeRow (row, source.prefix + " " + row.name, source.prefix);

        if ((row.flags & recordsInstance) != 0)
            d.sourceInstance = source.instance;

        if ((row.flags & recordsSlot) != 0)
            d.sourceSlot = source.slot;

        // The first test lets unrestricted rows through, since -1 would otherwise differ from
        // every instance and mark them all. For Hold (1), Env2 has instance 1 and gives false,
        // while Env1 has instance 0 and gives true.
        d.notApplicable = row.onlyOnInstance >= 0 && row.onlyOnInstance != source.instance;
        return d;
    }

    // The comparison is exact, and any other prefix is handled as the second oscillator by
    // describeOscillatorParameter.
    bool isOscillatorOne (const std::string& prefix)    { return prefix == "Osc1"; }
}

// Takes a slot from 0 to 12 and returns a copy that the caller owns. Slot 8 gives prefix "Env2",
// kind adsr and instance 1; the slot itself is stored too, as it cannot be told from the kind or
// instance alone.
ModSourceIdentity modSourceIdentity (int slot)
{
    assert (slot >= 0 && slot < numModSources);
    const auto& row = modSourceRows[slot];
    return { row.prefix, row.modderKind, slot, row.instance };
}

int numRouteParts (int modderKind) noexcept
{
    // With 12 routes per source this makes 60 route parameters for an LFO and 48 for any other
    // source.
    return modderKind == ModderKind::lfo ? 5 : 4;
}

// The position is a row index from 0 to 11, not an id; the prefix alone tells the oscillators
// apart.
ParameterDescription describeOscillatorParameter (const std::string& prefix, int position)
{
    const auto& row = oscillatorRows[position];
    auto d = describeRow (row, prefix + " " + row.name, isOscillatorOne (prefix) ? "Osc1" : "Osc2");

    // The wave flag says only that the setting is drawn; which display draws it depends on the
    // prefix, so it is settled here and not in describeRow. Wavetype, Symmetry, Noise and Polarity
    // carry the flag, and the rest keep 0.
    if ((row.flags & wave) != 0)
        d.waveDisplay = isOscillatorOne (prefix) ? 1 : 2;

    return d;
}

ParameterDescription describeSoundParameter (int position)
{
    const auto& row = soundRows[position];
    return describeRow (row, row.name, {});
}

// The position counts through the table from 0 to 13, but the ids are not contiguous: positions 0
// to 7 are ids 39 to 46 and positions 8 to 13 are ids 775 to 780.
ParameterDescription describeMasterSetting (int position)
{
    const auto& row = masterRows[position];
    return describeRow (row, row.name, {});
}

ParameterDescription describeLfoSetting (const ModSourceIdentity& lfo, int position)
{
    return describeSourceSetting (lfoRows[position], lfo);
}

ParameterDescription describeEnvelopeSetting (const ModSourceIdentity& envelope, int position)
{
    return describeSourceSetting (envelopeRows[position], envelope);
}

// Describes one part of one route, with part and route counted from 0. The caller must pass the id
// of the source's first assignment parameter, since the function cannot know where the source's
// block begins in the list.
ParameterDescription describeRouteParameter (const ModSourceIdentity& source, int part, int route, int firstAssignmentId)
{
    const auto& row = routePartRows[part];
    const bool isEnvelope = source.modderKind == ModderKind::adsr;
    const bool isLfo = source.modderKind == ModderKind::lfo;

    ParameterDescription d;
    // Targets are numbered from 1 in names but from 0 in routeIndex: Lfo2, part 2, route 3 is
    // "Lfo2 Target4 High Map" with routeIndex 3. The assignment part has an empty suffix, so its
    // name ends with the number.
    d.name = source.prefix + " Target" + std::to_string (route + 1) + row.suffix;
    d.kind = row.kind;
    // Among route parameters, only the first four parts of an LFO's routes get a section. An LFO's
    // Phase Offset and the route parts of all other sources get none.
    d.section = isLfo && part != RoutePart::phaseOffset ? ParamSection::lfo : ParamSection::none;
    d.displayType = row.display;
    d.mappingType = static_cast<int> (row.mapping);
    d.defaultValue = row.defaultValue;
    d.units = isEnvelope ? row.envelopeUnits : row.units;
    d.modderKind = source.modderKind;
    d.routeIndex = route;
    // Lets any part find the target selector of its own route. This holds because assignment is
    // part 0 and its 12 entries come first: with Lfo2's block starting at 315, route 3 gives 318
    // for its assignment, maps, amount and phase offset alike.
    d.routeAssignmentId = firstAssignmentId + route;
    d.sourceInstance = source.instance;
    d.sourceSlot = source.slot;
    return d;
}

// The returned reference stays valid for the rest of the program's run, and the const list is not
// changed after it is built, so ids can be used as indices into it throughout.
const std::vector<ParameterDescription>& parameterCatalogue()
{
    // A function-local static runs the lambda once, on the first call, and the language makes
    // other threads arriving meanwhile wait until the list is complete.
    static const auto catalogue = []
    {
        std::vector<ParameterDescription> list;
        list.reserve (numParameters);

        // The order of the blocks from here to the end of the lambda fixes the ids: oscillators 0
        // to 23, sound 24 to 38, leading master settings 39 to 46, sources 47 to 774, remaining
        // master settings 775 to 780.
        for (const auto* prefix : { "Osc1", "Osc2" })
            for (int i = 0; i < numOscillatorParameters; ++i)
                list.push_back (describeOscillatorParameter (prefix, i));

        for (int i = 0; i < numSoundParameters; ++i)
            list.push_back (describeSoundParameter (i));

        for (int i = 0; i < numLeadingMasterSettings; ++i)
            list.push_back (describeMasterSetting (i));

        // Blocks differ in length: 48 entries for a plain source, 8 + 60 = 68 for an LFO and 11 +
        // 48 = 59 for an envelope. Lfo1 starts at 239, Env1 at 443 and Osc1's modulation block at
        // 679.
        for (int slot = 0; slot < numModSources; ++slot)
        {
            const auto source = modSourceIdentity (slot);

            if (source.modderKind == ModderKind::lfo)
                for (int i = 0; i < numLfoSettings; ++i)
                    list.push_back (describeLfoSetting (source, i));

            if (source.modderKind == ModderKind::adsr)
                for (int i = 0; i < numEnvelopeSettings; ++i)
                    list.push_back (describeEnvelopeSetting (source, i));

            // Must be read after the source's own settings are added and before its routes, as the
            // list size is then the id of the next entry. For Lfo1 the settings take 239 to 246,
            // so this is 247.
            const auto firstAssignmentId = static_cast<int> (list.size());

            // Parts form the outer loop, so the 12 assignments come first, then 12 low maps and so
            // on. A route parameter's id is firstAssignmentId + part * 12 + route; swapping the
            // loops would break that and the routeAssignmentId derived from it.
            for (int part = 0; part < numRouteParts (source.modderKind); ++part)
                for (int route = 0; route < routesPerSource; ++route)
                    list.push_back (describeRouteParameter (source, part, route, firstAssignmentId));
        }

        // Continues the master table where the earlier loop stopped, so these six settings follow
        // the modulation blocks without moving any lower id.
        for (int i = numLeadingMasterSettings; i < numMasterSettings; ++i)
            list.push_back (describeMasterSetting (i));

        // The total depends on several counts and loops that the compile-time checks do not cover
        // together: 24 + 15 + 8 + 728 + 6 = 781. Like any assert it is dropped when NDEBUG is
        // defined.
        assert (list.size() == numParameters);
        return list;
    }();

    return catalogue;
}

// Walks the list from the start and compares whole names, case included, so the cost grows with
// the id found; a miss goes through all 781 entries. It builds the catalogue if nothing has yet.
int findParameterId (const std::string& name)
{
    const auto& catalogue = parameterCatalogue();

    for (size_t id = 0; id < catalogue.size(); ++id)
        if (catalogue[id].name == name)
            return static_cast<int> (id);

    return -1;
}

// Inverts the engineTracked field: from a tracked position to the parameter id. With the present
// tables the result is 780, 779, 778, 777, 776, 41, 40, 35, 32.
std::array<int, EngineTracked::count> engineTrackedIds()
{
    std::array<int, EngineTracked::count> ids {};
    // Zero-initialised entries would look like id 0, which is a real parameter (Osc1 Wavetype), so
    // a position that no row claims has to read as -1.
    ids.fill (-1);

    const auto& catalogue = parameterCatalogue();

    for (size_t id = 0; id < catalogue.size(); ++id)
        if (catalogue[id].engineTracked != EngineTracked::none)
            ids[(size_t) catalogue[id].engineTracked] = static_cast<int> (id);

    return ids;
}
