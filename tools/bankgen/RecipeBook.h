#pragma once

#include "bankgen/ProgramRecipe.h"

#include <string>
#include <vector>

/** Reads the recipes of one bank: a text file of programs, in bank order, and of bases
    that programs build on; it may include files of shared bases.

        # a comment runs to the end of its line
        include Bases.txt

        base pluck from clean             a base may build on other bases
            Env1 Decay = 400 ms           a value: parameter name = value text (see ValueText)
        end

        program Harp Pluck from pluck, vibrato
            category Plucks
            Osc1 Wavetype = TriSaw
            Env2 -> LPF Fc: low = 300 Hz, high = 6 kHz, amount = 0.8
            cc 1 -> LPF Fc
        end

        defaults init19 .. init69         programs with every value at its default

    A route names its source ("UniDet", "Rand", "Key", "Vel", "Lfo1" .. "Lfo3", "Env1" ..
    "Env4", "Osc1", "Osc2") and its target; it takes the source's next free route, so the
    first Env1 route of a program is "Env1 Target1". Its maps are optional (low, high,
    amount and, for LFO routes, phase); low and high are values of the target and may use
    its units. A program takes its bases' statements first, in the order named, and then
    its own; a later value of the same parameter, or a later route of the same source to
    the same target, replaces the earlier one in its place.

    Every error throws std::runtime_error naming the file and line. */
namespace RecipeBook
{
    /** The programs of the bank file at bankFilePath, in bank order. */
    std::vector<ProgramRecipe> readBank (const std::string& bankFilePath);
}
