#pragma once

/** Makes X errors of this process be ignored instead of ending it, as hosts' toolkits
    do. A plug-in's framework leaves the error handler to its host and meets errors a
    window manager would spare it: under Xvfb, which runs none, atoms such as WM_STATE
    do not exist when the plug-in looks them up. Does nothing on other systems. */
void ignoreXErrors();
