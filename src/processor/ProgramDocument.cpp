/*
 * Turns copied program data into XML trees. A program document is a root with the version text and
 * one body element, which holds four sections in turn: parameters, drawer, mutes and orders. A
 * bank document nests a complete program document, root and version text included, for each
 * program of the bank. Lists are walked from their last entry to their first, so that putting each
 * element in front leaves the children in the snapshot's own order.
 */
#include "processor/ProgramDocument.h"

#include "processor/DocumentFields.h"
#include "processor/DocumentNames.h"
#include "processor/ProcessorLock.h"

namespace
{
    using namespace DocumentNames;

    /** The text of a parameter id, made once: every program document writes them all. */
    const juce::String& idText (int id)
    {
        // Initialising a function's static is thread-safe and happens once. The vector is const
        // from then on, so the references handed out stay valid.
        static const auto texts = []
        {
            std::vector<juce::String> made;

            for (int i = 0; i < numParameters; ++i)
                made.push_back (juce::String (i));

            return made;
        }();

        return texts[(size_t) id];
    }
}

std::unique_ptr<juce::XmlElement> buildProgramDocument (const ProgramSnapshot& snapshot, const juce::String& versionText,
                                                        bool forClipboard)
{
    ProcessorLock::markWorkOutsideLocks();
    auto root = std::make_unique<juce::XmlElement> (forClipboard ? clipboardProgramTag : programTag);
    root->setAttribute (versionAttribute, versionText);

    auto* programElement = root->createNewChildElement (programBodyTag);
    programElement->setAttribute (programNameAttribute, snapshot.name);
    programElement->setAttribute (numParametersAttribute, numParameters);

    // Children are put in front of each other, as appending walks the whole list.
    auto* parameters = programElement->createNewChildElement (parametersTag);

    // Walks backwards in step with the ids below, which works only while the entries ascend with
    // one per id. With (3, 7) and (10, 1), the walk waits at (10, 1) until id 10, then moves on to
    // id 3. An entry out of order would never match and would hold back all entries before it.
    auto controller = snapshot.controllers.rbegin();

    for (int id = numParameters; --id >= 0;)
    {
        auto* setting = new juce::XmlElement (settingTag);
        setting->setAttribute (idAttribute, idText (id));
        DocumentFields::setNumber (*setting, valueAttribute, DocumentFields::clampToUnit (snapshot.values[(size_t) id]));

        if (controller != snapshot.controllers.rend() && controller->first == id)
            setting->setAttribute (controllerAttribute, (controller++)->second);

        // The parent takes ownership of the raw pointer here.
        parameters->prependChildElement (setting);
    }

    auto* drawer = programElement->createNewChildElement (drawerOrderTag);

    // The test decrements before the body runs, so the unsigned index never wraps there: three
    // entries give 2, 1, 0, and an empty list gives none. The values are indexed alike and must be
    // as many as the ids.
    for (size_t i = snapshot.drawerIds.size(); i-- > 0;)
    {
        auto* element = new juce::XmlElement (drawerElementTag);
        element->setAttribute (targetIdAttribute, snapshot.drawerIds[i]);
        DocumentFields::setNumber (*element, targetValueAttribute, DocumentFields::clampToUnit ((double) snapshot.drawerValues[i]));
        // ProgramReader goes by the sequence of the elements and does not read this number.
        element->setAttribute (orderAttribute, (int) i);
        drawer->prependChildElement (element);
    }

    auto* mutes = programElement->createNewChildElement (modderMutesTag);

    for (size_t i = snapshot.mutes.size(); i-- > 0;)
    {
        auto* element = new juce::XmlElement (modderMuteTag);
        element->setAttribute (paramIndexAttribute, snapshot.mutes[i].parameterId);
        element->setAttribute (modderIndexAttribute, snapshot.mutes[i].slot);
        mutes->prependChildElement (element);
    }

    auto* orders = programElement->createNewChildElement (modderOrdersTag);

    for (auto order = snapshot.orders.rbegin(); order != snapshot.orders.rend(); ++order)
    {
        auto* element = new juce::XmlElement (modderOrderTag);
        element->setAttribute (paramIndexAttribute, order->first);
        element->setAttribute (modderOrderAttribute, DocumentFields::formatSlotList (order->second));
        orders->prependChildElement (element);
    }

    return root;
}

std::unique_ptr<juce::XmlElement> buildBankDocument (const BankSnapshot& snapshot, const juce::String& versionText)
{
    ProcessorLock::markWorkOutsideLocks();

    auto root = std::make_unique<juce::XmlElement> (bankDocumentTag);
    root->setAttribute (versionAttribute, versionText);

    auto* bankElement = root->createNewChildElement (bankBodyTag);
    bankElement->setAttribute (numProgramsAttribute, ProcessorLimits::programsPerBank);

    // Each of the bank's snapshot pointers is dereferenced, so none may be null. The programs
    // carry the plain tag, not the clipboard one, as readBank skips elements with other tags.
    for (int program = ProcessorLimits::programsPerBank; --program >= 0;)
        bankElement->prependChildElement (buildProgramDocument (*snapshot.programs[(size_t) program], versionText, false).release());

    return root;
}
