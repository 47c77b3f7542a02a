#pragma once

#include "PluginHost.h"

#include <string>
#include <vector>

/** Builds a performance from a note script: items "NOTE:START:LENGTH[:VELOCITY]"
    separated by commas, with times in seconds, MIDI note numbers 0..127 and
    velocities 1..127 (100 when left out), all on channel 1. Returns false and a
    message for a malformed script. The messages come out sorted by position. */
bool parseNoteScript (const std::string& script, double sampleRate,
                      std::vector<TimedMidiMessage>& messages, std::string& error);

/** Reads every track of a standard MIDI file into one performance, sorted by position. */
bool readMidiFile (const std::string& path, double sampleRate,
                   std::vector<TimedMidiMessage>& messages, std::string& error);

/** Writes the audio as a 32-bit float stereo WAV file. */
bool writeWavFile (const std::string& path, const RenderedAudio& audio, std::string& error);
