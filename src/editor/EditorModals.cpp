// The editor's modal components and menus: when it closes, or a program change ends
// what was open, only its own are dismissed; those of other instances stay. Callbacks
// that arrive after the editor is gone do nothing.
#include "editor/ZphsynthAAudioProcessorEditor.h"

bool ZphsynthAAudioProcessorEditor::ownsModal (const juce::Component& component) const
{
    if (&component == this || isParentOf (&component))
        return true;

    for (const auto& adopted : adoptedModals)
        if (adopted != nullptr && (adopted.getComponent() == &component || adopted->isParentOf (&component)))
            return true;

    return false;
}

void ZphsynthAAudioProcessorEditor::adoptModal (juce::Component& component)
{
    adoptedModals.erase (std::remove_if (adoptedModals.begin(), adoptedModals.end(),
                                         [] (const auto& adopted) { return adopted == nullptr; }),
                         adoptedModals.end());
    adoptedModals.emplace_back (&component);
}

void ZphsynthAAudioProcessorEditor::dismissOwnModals()
{
    auto& manager = *juce::ModalComponentManager::getInstance();

    // Each pass ends the topmost modal component of this editor; one that stays modal
    // would be met again, so the passes are bounded by the count at the start.
    for (int pass = manager.getNumModalComponents(); pass > 0; --pass)
    {
        juce::Component* own = nullptr;

        for (int i = 0; i < manager.getNumModalComponents() && own == nullptr; ++i)
            if (auto* modal = manager.getModalComponent (i); modal != nullptr && ownsModal (*modal))
                own = modal;

        if (own == nullptr)
            return;

        own->exitModalState (0);
    }
}

void ZphsynthAAudioProcessorEditor::releaseOwnModals()
{
    dismissOwnModals();
    adoptedModals.clear();

    // The framework does not delete a dismissed modal component whose parent goes
    // first: the program popup lies inside the editor, so it is deleted here.
    programPopup.deleteAndZero();
}

juce::ModalComponentManager::Callback* ZphsynthAAudioProcessorEditor::makeModalCallback (
    std::function<void (ZphsynthAAudioProcessorEditor&, int)> callback)
{
    return juce::ModalCallbackFunction::create (
        [editor = juce::Component::SafePointer<ZphsynthAAudioProcessorEditor> (this), callback] (int result)
        {
            if (editor != nullptr && ! editor->closing)
                callback (*editor, result);
        });
}
