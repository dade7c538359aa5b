#pragma once
// What the level editor's store and play-test buttons share: the level content root found by name into a
// button's cache, and the editor objects put back into their editing state. Main thread.
#include "Game/LevelEditor/EditorObjectFactory.h"
#include "Game/LevelEditor/LevelEditor.h"
#include "ScriptAPI/Core/GameObject.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

namespace LevelStoreButtonsDetail
{
// The cached root, found by name again when the cache is empty or its object was destroyed.
inline Ref<QuarnEngine::GameObject> FindContentRoot(Ref<QuarnEngine::GameObject>& cache)
{
    if (!cache)
        cache = QuarnEngine::GameObject::Find(System::String::FromUtf8(EditorObjectFactory::kContentRootName));
    return cache;
}

inline void ResetEditorObjects()
{
    if (LevelEditor::DoesInstanceExist())
        LevelEditor::get_Instance()->ResetObjects();
}
} // namespace LevelStoreButtonsDetail
} // namespace Brenvik
