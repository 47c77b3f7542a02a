#pragma once

#include "processor/ProgramStorage.h"

#include <cstddef>
#include <vector>

class ParameterModel;

/** The editing of the current program's routing lists: the modulation-drawer list (the
    Assignment selectors of its routes with their values, in display order) and the mute
    list, reached through views that a program switch points at the program it applies.
    The views are empty until the first program selection. The processor's locks guard
    it as they guard the programs. */
class RouteEditing
{
public:
    explicit RouteEditing (const ParameterModel& model) noexcept : model (model)  {}

    void showDrawerOf (StoredProgram& program) noexcept;
    void showMutesOf (StoredProgram& program) noexcept;

    bool hasDrawer() const noexcept                         { return currentDrawerIds != nullptr; }
    const std::vector<int>& drawerIds() const noexcept      { return *currentDrawerIds; }
    const std::vector<float>& drawerValues() const noexcept { return *currentDrawerValues; }
    bool hasMutes() const noexcept                          { return currentMutes != nullptr; }
    const std::vector<ModderMute>& mutes() const noexcept   { return *currentMutes; }

    /** The position of a route in the drawer, or -1. */
    int findDrawerElement (int assignmentId) const;

    /** Enters a route: after the last route onto a value when its target is one, at the
        end when it is a map of another route. */
    void insertDrawerElement (int assignmentId, float value, int target);
    void removeDrawerElementAt (int position);
    void removeDrawerElementOf (int assignmentId);

    /** Swaps two drawer rows; false, changing nothing, when either is beyond the drawer. */
    bool swapDrawerElements (int a, int b);

    void removeMute (const ModderMute& mute);

private:
    const ParameterModel& model;

    // Views of the current program.
    std::vector<int>* currentDrawerIds = nullptr;
    std::vector<float>* currentDrawerValues = nullptr;
    std::vector<ModderMute>* currentMutes = nullptr;
};
