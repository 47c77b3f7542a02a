#pragma once

#include "params/ParameterCatalogue.h"

#include <functional>
#include <string>

/** Turns the value texts of the recipes into normalised parameter values.

    A text is a value in the parameter's own terms or a plain number 0..1. A setting with
    choices takes one of its choice texts first (Oscillator Mode "1" is its first choice):
      choices by their text         "Pulse", "Mono(Legato)", "On", "1/2", "4x"
      voice counts                  "4 voices"
      octaves, semitones, cents     "+1 oct", "-5 st", "+7 ct"
      bend ranges                   "2 st"
      cutoffs, unsynced LFO rates   "800 Hz", "4.5 kHz", "6 Hz"
      synced LFO rates              "1/2 ppb" (a label of the row the LFO's Sync Range picks)
      unsynced times                "40 ms", "1.5 s"
      synced times                  "3/2 beats" (envelopes: the row of their Sync; portamento: of its Sync Range)
      oscillator gains              "-6 dB"
      noise                         "pink 0.3", "smooth 0.3" (the blend amount before squaring)
      pans                          "left 0.4", "right 0.25"
      other bipolar values          "bipolar -0.2"
      swing                         "ratio 2"

    Values that come from logarithms and powers are rounded to six decimals, so that a
    recipe gives the same document on every system. */
namespace ValueText
{
    /** The merged value of another parameter of the same program (its default when the
        program does not set it); synced rates and times read their Sync and Sync Range. */
    using ValueOf = std::function<double (int parameterId)>;

    /** The normalised value of the text for the parameter; throws std::invalid_argument
        with the reason when the text is not a value of that parameter. */
    double parse (int parameterId, const std::string& text, const ValueOf& valueOf);

    /** Rounds a value to six decimals. */
    double roundToMicro (double value);
}
