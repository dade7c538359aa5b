#pragma once
// The level editor's two store buttons: both put the editor objects back into their editing state and
// write the level being edited into the current level record (one node per object under the level
// content root: its prefab's name from its clone origin, its name and its placement); the play-test
// button then starts the play scene one frame later (once at a time). A click without a level record
// does nothing. Each class keeps its own cached content root, found by name again after a scene change
// destroyed it. Main thread.
#include "Game/Menus/ButtonClickHandler.h"
#include "ScriptAPI/Core/GameObject.h"

namespace Ostrevan
{
class RoutineHandle;
}

namespace Brenvik
{
class PlayableEntry;

class LevelRecordStore final : public System::Object
{
    SCRIPT_CLASS(LevelRecordStore, System::Object)

public:
    // The record's layout (a new one when it has none) takes the level objects under root
    // (LevelObjectCapture.Capture); false, the layout as it was, without a record or a root or when the
    // capture fails.
    static bool Store(Ref<PlayableEntry> record, Ref<QuarnEngine::GameObject> root);
};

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
