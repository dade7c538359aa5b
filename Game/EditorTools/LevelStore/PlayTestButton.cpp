/*
 * Stores the edited level and then loads the play scene, both from a routine that a click starts;
 * the handle kept in the button blocks a second start while the first routine runs.
 */
#include "Game/EditorTools/LevelStore/PlayTestButton.h"

#include "Game/EditorTools/LevelStore/LevelRecordStore.h"
#include "Game/EditorTools/LevelStore/LevelStoreButtonsDetail.h"
#include "Game/Menus/LevelStartTexts.h"
#include "Game/SceneTransitions/SceneLoader.h"
#include "Libraries/StandardScripts/Routines/RoutineHandle.h"

#include <cstdint>

namespace Brenvik
{
namespace
{
// The play-test routine's status while it runs.
constexpr int32_t kPlayTestRunning = 1;
} // namespace

Ref<QuarnEngine::GameObject> PlayTestButton::ContentRoot()
{
    return LevelStoreButtonsDetail::FindContentRoot(s_ContentRoot);
}

void PlayTestButton::OnClick()
{
    // The handle of a finished run is kept but no longer has the running status, so it does not
    // hold up the next click.
    if (!levelRecord || (playTestRoutine && playTestRoutine->get_Status() == kPlayTestRunning))
        return;
    playTestRoutine = StartRoutine(PlayTest());
}

Ref<System::Collections::IEnumerator> PlayTestButton::PlayTest()
{
    LevelStoreButtonsDetail::ResetEditorObjects();
    LevelRecordStore::Store(levelRecord, ContentRoot());
    co_yield nullptr;
    if (SceneLoader::DoesInstanceExist())
        SceneLoader::get_Instance()->LoadScene(System::String::FromUtf8(LevelStartTexts::kLevelScene));
}
} // namespace Brenvik
