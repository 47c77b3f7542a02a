/*
 * Holds the tag, attribute and truth-value texts of the stored documents, each spelled in one
 * place. The texts are part of the file format: changing one leaves that field of documents
 * already saved unrecognised. DocumentReader's vocabulary copies the tags and attributes from
 * here, so a new name must also be listed in Vocabulary::documents(), or documents using it are
 * refused when checked against it. Tags are matched without regard to letter case, attributes
 * exactly.
 */
#pragma once

#include <juce_core/juce_core.h>

/** The element and attribute names of the program, bank and state documents. */
namespace DocumentNames
{
    // Program documents
    inline const juce::Identifier programTag { "QuorvaneProgram" };
    // Differs from programTag in more than letter case, so isNamed can tell the two apart.
    inline const juce::Identifier clipboardProgramTag { "ClipboardQuorvaneProgram" };
    inline const juce::Identifier programBodyTag { "Program" };
    inline const juce::Identifier parametersTag { "Parameters" };
    inline const juce::Identifier settingTag { "Setting" };
    inline const juce::Identifier drawerOrderTag { "DrawerOrder" };
    inline const juce::Identifier drawerElementTag { "DrawerElement" };
    inline const juce::Identifier modderMutesTag { "ModderMutes" };
    inline const juce::Identifier modderMuteTag { "ModderMute" };
    inline const juce::Identifier modderOrdersTag { "ModderOrders" };
    // Shares its text with modderOrderAttribute below; one names an element, the other an
    // attribute, and the reader checks the two kinds against separate lists.
    inline const juce::Identifier modderOrderTag { "ModderOrder" };

    inline const juce::Identifier versionAttribute { "Version" };
    inline const juce::Identifier programNameAttribute { "ProgramName" };
    inline const juce::Identifier numParametersAttribute { "NumParameters" };
    // Attribute lookup is case-sensitive: "Id" or "id" would count as absent.
    inline const juce::Identifier idAttribute { "ID" };
    inline const juce::Identifier valueAttribute { "Value" };
    inline const juce::Identifier controllerAttribute { "CC" };
    inline const juce::Identifier targetIdAttribute { "TargetID" };
    inline const juce::Identifier targetValueAttribute { "TargetVal" };
    inline const juce::Identifier orderAttribute { "Order" };
    inline const juce::Identifier paramIndexAttribute { "ParamIndex" };
    inline const juce::Identifier modderIndexAttribute { "ModderIndex" };
    inline const juce::Identifier modderOrderAttribute { "ModderOrder" };

    // Bank documents
    inline const juce::Identifier bankDocumentTag { "QuorvaneBank" };
    // Also the stem of the numbered tags: documents() appends 1 to 9, giving "Bank1" to "Bank9",
    // so renaming it renames those too.
    inline const juce::Identifier bankBodyTag { "Bank" };
    inline const juce::Identifier numProgramsAttribute { "NumPrograms" };

    // Host state
    inline const juce::Identifier stateTag { "QuorvaneState" };
    inline const juce::Identifier copiedControllersTag { "CopiedCC" };
    inline const juce::Identifier pairTag { "Pair" };
    inline const juce::Identifier revertStatesTag { "RevertStates" };
    inline const juce::Identifier drawerScrollTag { "DrawerScroll" };
    inline const juce::Identifier revertNamesTag { "RevertProgNames" };
    inline const juce::Identifier nameTag { "Name" };
    inline const juce::Identifier revertValuesTag { "RevertProgValues" };
    // The tag says "RevertVal", its near namesake revertValueAttribute "RevertValue"; each must
    // keep its own spelling to match saved states.
    inline const juce::Identifier revertValueTag { "RevertVal" };
    inline const juce::Identifier revertMutesTag { "RevertModderMutes" };
    inline const juce::Identifier revertMuteTag { "RevertModderMute" };
    inline const juce::Identifier revertOrdersTag { "RevertModderOrders" };
    inline const juce::Identifier revertOrderTag { "RevertModderOrder" };
    inline const juce::Identifier selectedKnobsTag { "SelectedKnobs" };
    inline const juce::Identifier selectedKnobTag { "SelectedKnob" };
    inline const juce::Identifier revertDrawerListTag { "RevertProgDrawer" };
    inline const juce::Identifier revertDrawerTag { "RevertDrawer" };

    inline const juce::Identifier currentProgramAttribute { "CurrentProgram" };
    inline const juce::Identifier currentBankAttribute { "CurrentBank" };
    inline const juce::Identifier drawerOpenAttribute { "DrawerOpen" };
    inline const juce::Identifier browseDirectoryAttribute { "LastBrowseDirectory" };
    inline const juce::Identifier bankNameAttribute { "BankName" };
    // Same text as controllerAttribute, so the vocabulary holds "CC" twice, which does no harm to
    // a lookup that stops at the first match.
    inline const juce::Identifier pairControllerAttribute { "CC" };
    inline const juce::Identifier pairParameterAttribute { "PIDX" };
    inline const juce::Identifier progIndexAttribute { "ProgIndex" };
    inline const juce::Identifier scrollOffsetAttribute { "ScrollOffset" };
    inline const juce::Identifier revertNameAttribute { "RevertName" };
    inline const juce::Identifier revertValueAttribute { "RevertValue" };
    inline const juce::Identifier indexAttribute { "Index" };

    inline const char* const trueText = "TRUE";
    inline const char* const falseText = "FALSE";
}
