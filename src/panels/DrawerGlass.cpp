/*
 * Turns off mouse clicks for the component and its children alike.
 */
#include "panels/DrawerGlass.h"

DrawerGlass::DrawerGlass()
{
    setInterceptsMouseClicks (false, false);
}

DrawerGlass::~DrawerGlass() = default;
