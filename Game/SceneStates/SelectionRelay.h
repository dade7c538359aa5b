#pragma once
// SelectionRelay: exposes the scene's level selection (looked up at start, an error when missing) to
// what is bound to it: the selected entry, and a change notification on Refresh once the selection has
// initialised. Main thread.
#include "Game/LevelCatalog/LevelSelection.h"
#include "Libraries/StandardScripts/Threading/FrameCallbackBehaviour.h"

namespace Brenvik
{
class SelectionRelay final : public Ostrevan::FrameCallbackBehaviour
{
    SCRIPT_CLASS(SelectionRelay, Ostrevan::FrameCallbackBehaviour)

public:
    void Start();
    Ref<System::Object> get_SelectedEntry();
    void Refresh();
    void OnFirstCallback() override {}
    void OnSecondCallback() override {}
    void OnThirdCallback() override {}

    Ref<LevelSelection> selection;
    SCRIPT_EVENT(Changed, System::Action<>)
};
} // namespace Brenvik
