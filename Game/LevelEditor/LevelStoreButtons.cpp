/*
 * Writes the edited scene's children into the level record's layout, from a store button and from
 * a play-test button that then loads the level scene. Both reset the editor's objects before
 * storing, so the layout captures them after the reset.
 */
#include "Game/LevelEditor/LevelStoreButtons.h"

#include "Game/LevelData/LayoutPackaging.h"
#include "Game/LevelEditor/EditorObjectFactory.h"
#include "Game/LevelEditor/LevelEditor.h"
#include "Game/LevelState/PlayableEntry.h"
#include "Game/Menus/LevelStartTexts.h"
#include "Game/Menus/SceneLoader.h"
#include "Game/Session/CloneOrigin.h"
#include "Libraries/StandardScripts/Routines/RoutineHandle.h"
#include "ScriptAPI/Transform.h"

namespace Brenvik
{
namespace
{
Ref<QuarnEngine::GameObject> FindContentRoot(Ref<QuarnEngine::GameObject>& cache)
{
    // The name search runs only while the cache is empty; a search that finds nothing leaves it
    // empty, so the next call searches again.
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
    Ref<QuarnEngine::Transform> content = root->get_transform();
    Ref<KolvaneProtocolBuffersModel::LevelDocumentMessage> layout = LayoutPackaging::CaptureChildren(content, record->get_Layout());
    // Node i is paired with child i, so the layout must keep the children's order. The shorter of
    // the two counts ends the loop, and a child without a CloneOrigin keeps the path it was
    // captured with.
    for (int32_t i = 0; i < layout->Nodes->Count() && i < content->get_childCount(); ++i)
        if (Ref<CloneOrigin> origin = content->GetChild(i)->GetComponent<CloneOrigin>())
            (*layout->Nodes)[i]->Path = origin->originName;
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
    // A click while the earlier routine still runs is ignored, so one test start is not doubled.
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
        SceneLoader::get_Instance()->LoadScene(System::String::FromUtf8(LevelStartTexts::kLevelScene), true, -1.0f);
}
} // namespace Brenvik
