#pragma once
// The level editor's play-test button: it puts the editor objects back into their editing state, writes the
// level being edited into the current level record (LevelRecordStore) and starts the play scene one frame
// later (once at a time). A click without a level record does nothing. It keeps its own cached content
// root, found by name again after a scene change destroyed it. Main thread.
#include "Game/Menus/ButtonClickHandler.h"
#include "ScriptAPI/Core/GameObject.h"

namespace Ostrevan
{
class RoutineHandle;
}

namespace Brenvik
{
class PlayableEntry;

class PlayTestButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(PlayTestButton, ButtonClickHandler)

public:
    void OnClick() override;
    Ref<System::Collections::IEnumerator> PlayTest();
    static Ref<QuarnEngine::GameObject> ContentRoot();

    Ref<PlayableEntry> levelRecord;
    Ref<Ostrevan::RoutineHandle> playTestRoutine;

private:
    SCRIPT_HIDDEN static inline Ref<QuarnEngine::GameObject> s_ContentRoot;
};
} // namespace Brenvik
