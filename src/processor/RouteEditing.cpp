/*
 * Edits the drawer and mute lists of whichever stored program the views point at. showDrawerOf and
 * showMutesOf set the views, and every later edit writes straight into that program's own vectors.
 * A drawer row is split over two lists, ids and values, so each change is made to both at the same
 * position. The edits leave documentRevision and differsBits as they are.
 */
#include "processor/RouteEditing.h"

#include "params/ParameterModel.h"

#include <algorithm>

void RouteEditing::showDrawerOf (StoredProgram& program) noexcept
{
    // These point at the vector objects themselves, so they stay valid when storeProgramTables
    // assigns new contents, but not if the program itself were moved or destroyed.
    currentDrawerIds = &program.drawerIds;
    currentDrawerValues = &program.drawerValues;
}

void RouteEditing::showMutesOf (StoredProgram& program) noexcept
{
    currentMutes = &program.modderMutes;
}

int RouteEditing::findDrawerElement (int assignmentId) const
{
    if (currentDrawerIds == nullptr)
        return -1;

    const auto found = std::find (currentDrawerIds->begin(), currentDrawerIds->end(), assignmentId);
    return found != currentDrawerIds->end() ? (int) (found - currentDrawerIds->begin()) : -1;
}

void RouteEditing::insertDrawerElement (int assignmentId, float value, int target)
{
    if (currentDrawerIds == nullptr)
        return;

    auto& ids = *currentDrawerIds;
    auto& values = *currentDrawerValues;
    size_t position = ids.size();

    // Routes onto values come before routes onto other routes' maps.
    if (model.parameterTable[(size_t) target]->kind != ParamKind::routeMap)
    {
        for (size_t i = ids.size(); i-- > 0;)
        {
            const auto elementTarget = model.parameterTable[(size_t) ids[i]]->getTargetIndex();

            // An entry whose selector gives a negative target counts as a value route; testing
            // that first keeps the negative number from being used as an index.
            if (elementTarget < 0 || model.parameterTable[(size_t) elementTarget]->kind != ParamKind::routeMap)
            {
                position = i + 1;
                break;
            }
        }
    }

    ids.insert (ids.begin() + (std::ptrdiff_t) position, assignmentId);
    values.insert (values.begin() + (std::ptrdiff_t) position, value);
}

// Checks neither the view nor the position: callers need a drawer in view and a position inside
// it, as findDrawerElement returns when it finds a route.
void RouteEditing::removeDrawerElementAt (int position)
{
    currentDrawerIds->erase (currentDrawerIds->begin() + position);
    currentDrawerValues->erase (currentDrawerValues->begin() + position);
}

void RouteEditing::removeDrawerElementOf (int assignmentId)
{
    const auto position = findDrawerElement (assignmentId);

    if (position >= 0)
        removeDrawerElementAt (position);
}

bool RouteEditing::swapDrawerElements (int a, int b)
{
    if (currentDrawerIds == nullptr || a < 0 || b < 0
         || (size_t) a >= currentDrawerIds->size() || (size_t) b >= currentDrawerIds->size())
        return false;

    std::swap ((*currentDrawerIds)[(size_t) a], (*currentDrawerIds)[(size_t) b]);
    std::swap ((*currentDrawerValues)[(size_t) a], (*currentDrawerValues)[(size_t) b]);
    return true;
}

void RouteEditing::removeMute (const ModderMute& mute)
{
    if (currentMutes == nullptr)
        return;

    // Removes the first equal entry only, and a mute that is not listed changes nothing.
    const auto found = std::find (currentMutes->begin(), currentMutes->end(), mute);

    if (found != currentMutes->end())
        currentMutes->erase (found);
}
