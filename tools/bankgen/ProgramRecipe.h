#pragma once

#include <string>
#include <vector>

/** One value a program sets: a parameter id and its normalised value. */
struct RecipeSetting
{
    int parameterId = -1;
    double value = 0.0;
};

/** One modulation route: the source's selector for it and the parameter it acts on. */
struct RecipeRoute
{
    int sourceSlot = -1;
    int assignmentId = -1;
    int targetId = -1;
};

/** A parameter the program gives to a MIDI controller. */
struct RecipeController
{
    int controller = -1;
    int parameterId = -1;
};

/** A program as the recipes describe it once its bases are merged in, in the order the
    processor must take it: plain settings and values first, then the routes in drawer
    order (each assignment resets its maps), then the values of the route maps, then the
    controller map. */
struct ProgramRecipe
{
    std::string name, category;
    std::vector<RecipeSetting> settings;
    std::vector<RecipeRoute> routes;
    std::vector<RecipeSetting> mapSettings;
    std::vector<RecipeController> controllers;

    /** Where the program is written, for messages: "FactoryBank1.txt:12". */
    std::string location;
};
