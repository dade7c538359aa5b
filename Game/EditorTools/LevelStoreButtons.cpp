/*
 * Turns a click on either button into the same two steps, resetting the editor objects and then
 * capturing the content root into the record's layout; the play-test button does this inside a
 * routine that goes on to load the play scene. The cached roots are static, so each one is shared
 * by the instances of its class and outlives them.
 */
#include "Game/EditorTools/LevelStoreButtons.h"

#include "Game/LevelCatalog/PlayableEntry.h"
#include "Game/LevelData/Capture/LevelObjectCapture.h"
#include "Game/LevelEditor/EditorObjectFactory.h"
#include "Game/LevelEditor/LevelEditor.h"
#include "Game/Menus/LevelStartTexts.h"
#include "Game/SceneTransitions/SceneLoader.h"
#include "Libraries/StandardScripts/Routines/RoutineHandle.h"
#include "ScriptAPI/Core/Transform.h"

namespace Brenvik
{
namespace
{
// The cache comes in by reference, so a root found here stays in the calling class's static field
// for the next click.
Ref<QuarnEngine::GameObject> FindContentRoot(Ref<QuarnEngine::GameObject>& cache)
{
    if (!cache)
        cache = QuarnEngine::GameObject::Find(System::String::FromUtf8(EditorObjectFactory::kContentRootName));
    return cache;
}

void ResetEditorObjects()
{
    if (LevelEditor::DoesInstanceExist())
        LevelEditor::get_Instance()->ResetObjects();
}

constexpr int32_t kRunning = 1;
} // namespace

bool LevelRecordStore::Store(Ref<PlayableEntry> record, Ref<QuarnEngine::GameObject> root)
{
    if (!record || !root)
        return false;
    Ref<KolvaneProtocolBuffersModel::LevelDocumentMessage> layout = record->get_Layout();
    if (!layout)
        layout = ScriptRuntime::New<KolvaneProtocolBuffersModel::LevelDocumentMessage>();
    if (!LevelObjectCapture::Capture(layout, root))
        return false;
    // Set last: a record that had no layout still has none after a failed capture.
    record->SetLayout(layout);
    return true;
}

Ref<QuarnEngine::GameObject> StoreLevelButton::ContentRoot()
{
    return FindContentRoot(s_ContentRoot);
}

void StoreLevelButton::OnClick()
{
    if (!levelRecord)
        return;
    ResetEditorObjects();
    LevelRecordStore::Store(levelRecord, ContentRoot());
}

Ref<QuarnEngine::GameObject> PlayTestButton::ContentRoot()
{
    return FindContentRoot(s_ContentRoot);
}

void PlayTestButton::OnClick()
{
    // A handle that is empty or has any other status lets a new run start.
    if (!levelRecord || (playTestRoutine && playTestRoutine->get_Status() == kRunning))
        return;
    playTestRoutine = StartRoutine(PlayTest());
}

Ref<System::Collections::IEnumerator> PlayTestButton::PlayTest()
{
    ResetEditorObjects();
    LevelRecordStore::Store(levelRecord, ContentRoot());
    co_yield nullptr;
    if (SceneLoader::DoesInstanceExist())
        SceneLoader::get_Instance()->LoadScene(System::String::FromUtf8(LevelStartTexts::kLevelScene));
}
} // namespace Brenvik
