#pragma once
// The level editor's store button: it puts the editor objects back into their editing state and writes the
// level being edited into the current level record (LevelRecordStore). A click without a level record does
// nothing. It keeps its own cached content root, found by name again after a scene change destroyed it.
// Main thread.
#include "Game/Menus/ButtonClickHandler.h"
#include "ScriptAPI/Core/GameObject.h"

namespace Brenvik
{
class PlayableEntry;

class StoreLevelButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(StoreLevelButton, ButtonClickHandler)

public:
    void OnClick() override;
    static Ref<QuarnEngine::GameObject> ContentRoot();

    Ref<PlayableEntry> levelRecord;

private:
    SCRIPT_HIDDEN static inline Ref<QuarnEngine::GameObject> s_ContentRoot;
};
} // namespace Brenvik
