// The independent reference header lives in its own translation unit, since it
// declares the same names as our interface headers.
#include "VstReferenceValues.h"
#include "VstSharedConstantNames.h"

#include <pluginterfaces/fst/fst.h>

std::map<std::string, long> referenceVstConstantValues()
{
   #define QUORVANE_ENTRY(name) { #name, (long) (name) },
    return { QUORVANE_SHARED_VST_CONSTANTS (QUORVANE_ENTRY) };
   #undef QUORVANE_ENTRY
}
