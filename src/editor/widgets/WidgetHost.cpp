#include "editor/widgets/WidgetHost.h"

void WidgetHost::openGesture (int parameterId)
{
    if (gestureParameter >= 0)
        return;

    gestureParameter = parameterId;
    getProcessor().beginParameterChangeGesture (parameterId);
}

void WidgetHost::closeGesture()
{
    if (gestureParameter < 0)
        return;

    getProcessor().endParameterChangeGesture (gestureParameter);
    gestureParameter = -1;
}
