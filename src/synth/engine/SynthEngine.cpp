#include "synth/engine/SynthEngine.h"

// The engine's processor-facing entry points; notes, voices and routing are being
// connected behind them.

SynthEngine::SynthEngine (int) {}
SynthEngine::~SynthEngine() = default;

void SynthEngine::setParameterIds (const std::array<int, numTrackedParameters>&) {}
void SynthEngine::setStateFlags (std::uint32_t) {}
float SynthEngine::getSampleRate() const noexcept { return 44100.0f; }
void SynthEngine::setSampleRate (float, float, float, float, float, float, int) {}
void SynthEngine::setTempo (float, float, float) {}
void SynthEngine::setPitchBend (bool, float) {}
void SynthEngine::noteOn (int, int, float) {}
void SynthEngine::noteOff (int) {}
void SynthEngine::allNotesOff() {}
void SynthEngine::render (float*, int) {}
void SynthEngine::setParameter (int, float, bool, bool) {}
void SynthEngine::setTargetAssignment (int, float) {}
void SynthEngine::setRouteMuted (int, int, bool) {}
void SynthEngine::restartHeldNotes() {}
void SynthEngine::applyStoredSourceList (int, const std::vector<int>&) {}
void SynthEngine::setModderOrder (int, const std::array<int, numModSources>&) {}
void SynthEngine::finishProgramSwitch() {}
