/*
 * Builds live editor objects from prefabs kept by key, and destroys them again. LoadPrefabs is a
 * routine: it resolves the scene references, picks the keys for the level, requests each one and
 * then waits frame by frame until pendingLoads is back at zero. OnPrefabLoaded fills the
 * dictionary from the source's callbacks, which may run inside the request or frames later, and
 * leaves reporting a repeated key to the routine. Create reads that dictionary and parents the
 * copy below the static content root, so a key is usable only once its answer has arrived.
 */
#include "Game/LevelEditor/EditorObjectFactory.h"

#include "Game/LevelData/LevelFolderMarker.h"
#include "Game/LevelData/LevelObjectKey.h"
#include "Game/LevelEditor/EditorObjectKind.h"
#include "Game/LevelEditor/EditorObjectVariant.h"
#include "Game/LevelEditor/LevelEditor.h"
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Game/LevelLoading/NamedCloneFactory.h"
#include "Game/LevelState/ILevelProvider.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/YieldInstruction.h"

#include <string>

namespace Brenvik
{
using Prefabs = System::Collections::Generic::Dictionary<System::String, QuarnEngine::GameObject>;
using Keys = System::Collections::Generic::List<System::String>;

void EditorObjectFactory::Ctor()
{
    Ostrevan::Singleton<EditorObjectFactory>::Ctor();
    prefabs = ScriptRuntime::New<Prefabs>();
}

Ref<System::Object> EditorObjectFactory::OnInitialize()
{
    return LoadPrefabs();
}

Ref<System::Collections::IEnumerator> EditorObjectFactory::LoadPrefabs()
{
    // Each may be absent: a scene without a prefab source keeps the prefabs it was given.
    Ostrevan::ExtendedBehaviour::ResolveOptions optional;
    optional.logError = false;
    const Ref<System::String> any;
    Ref<Ostrevan::RoutineSet> steps = Ostrevan::RoutineSet::From(Ostrevan::Singleton<EditorObjectFactory>::OnInitialize());
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<IPrefabSource>(this, assetLoader, any, optional));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<LevelEditor>(this, levelEditor, any, optional));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<ILevelProvider>(this, levelProvider, any, optional));
    // The three lookups run as steps of one set, and the references are read only after the whole
    // set has completed.
    co_yield Ostrevan::RoutineSet::Complete(steps);
    // A missing level provider does not end the routine: ChoosePrefabKeys then treats the level as
    // one not made with the editor.
    if (!assetLoader || !levelEditor)
        co_return;
    co_yield Ref<System::Object>(ScriptRuntime::New<QuarnEngine::WaitForEndOfFrame>());
    Ref<Keys> keys = ChoosePrefabKeys();
    pendingLoads = 0;
    for (int32_t i = 0; i < keys->Count(); ++i)
    {
        // Counted before the call, because an answer given inside Load already decrements the
        // number, which would otherwise dip below zero.
        ++pendingLoads;
        Request((*keys)[i]);
    }
    // Covers answers that arrived during the requests: if all did, pendingLoads is 0 and the loop
    // below never runs its own check.
    FailOnRepeatedKey();
    while (pendingLoads > 0)
    {
        co_yield nullptr;
        // Checked after each wait, so a repeat brought by the very last answer still fails the
        // routine before the loop ends.
        FailOnRepeatedKey();
    }
}

// Keys are not made unique here; that is what lets a repeat be noticed. Keys A, B, A give three
// requests, and the third answer finds A already stored. Null kinds, null variants and variants
// without a key are skipped, while hidden variants are included.
Ref<Keys> EditorObjectFactory::ChoosePrefabKeys()
{
    const bool editorLevel = levelProvider && levelProvider->get_CurrentLevelType() == LevelTypes::kEditorMade;
    Ref<Keys> keys = ScriptRuntime::New<Keys>();
    for (int32_t k = 0; k < levelEditor->objectKinds->Count(); ++k)
    {
        Ref<EditorObjectKind> kind = (*levelEditor->objectKinds)[k];
        if (!kind || (!editorLevel && kind->id != EditorObjectKindId::Portal))
            continue;
        for (int32_t v = 0; v < kind->variants->Count(); ++v)
            if (Ref<EditorObjectVariant> variant = (*kind->variants)[v]; variant && variant->prefabKey)
                keys->Add(variant->prefabKey);
    }
    return keys;
}

// The answer delivers only the prefab, so the callback carries the key it was asked for.
void EditorObjectFactory::Request(Ref<System::String> key)
{
    Ref<EditorObjectFactory> self(this);
    assetLoader->Load(key, PrefabCallback::FromLambda([self, key](Ref<QuarnEngine::GameObject> prefab) {
                          self->OnPrefabLoaded(key, prefab);
                      }));
}

void EditorObjectFactory::OnPrefabLoaded(Ref<System::String> key, Ref<QuarnEngine::GameObject> prefab)
{
    // A repeated key is an answer too, so the count drops before the early return.
    --pendingLoads;
    if (prefabs->ContainsKey(key))
    {
        // The first prefab stored under the key stays, and only the first repeated key is
        // remembered. The exception is left to FailOnRepeatedKey, so that it is raised in the
        // initialisation routine and not inside the source's callback.
        if (!repeatedKey)
            repeatedKey = key;
        return;
    }
    prefabs->Add(key, prefab);
}

void EditorObjectFactory::FailOnRepeatedKey()
{
    if (repeatedKey)
        ScriptRuntime::ThrowArgument("EditorObjectFactory: two object kinds share the prefab key \"" + repeatedKey->ToUtf8() +
                                         "\".",
                                     "prefabKey");
}

Ref<QuarnEngine::Transform> EditorObjectFactory::GetContentRoot()
{
    // The root is static and so shared beyond one factory. Searching by name before creating
    // avoids a second root beside one the scene already has.
    if (!s_ContentRoot)
    {
        Ref<QuarnEngine::GameObject> found = QuarnEngine::GameObject::Find(System::String::FromUtf8(kContentRootName));
        if (!found)
            found = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8(kContentRootName));
        s_ContentRoot = found->get_transform();
    }
    return s_ContentRoot;
}

// False for a null key and, while loading, for a key still unanswered. Create throws in both
// cases, so ask here first when a key may be unknown.
bool EditorObjectFactory::HasPrefab(Ref<System::String> prefabKey)
{
    return prefabKey && prefabs->ContainsKey(prefabKey);
}

Ref<LevelEditorObject> EditorObjectFactory::Create(Ref<System::String> prefabKey)
{
    if (!prefabKey)
        ScriptRuntime::ThrowArgumentNull("prefabKey");
    Ref<QuarnEngine::GameObject> clone = NamedCloneFactory::Spawn(prefabs->get_Item(prefabKey));
    LevelObjectKey::Attach(clone, clone->get_name());
    Ref<LevelEditorObject> object = clone->GetComponent<LevelEditorObject>();
    // A copy the editor cannot hold would stay in the scene unowned.
    if (!object)
    {
        QuarnEngine::Object::DestroyImmediate(clone);
        return nullptr;
    }
    // The copy carries its prefab's id; every object needs its own for the undo records to find it.
    object->objectId = LevelEditorObject::TakeObjectId();
    Ref<System::String> container;
    // Without a level editor, or with a kind its catalogue lacks, container stays null and the
    // copy goes directly under the content root.
    if (LevelEditor::DoesInstanceExist())
        if (Ref<EditorObjectKind> kind = LevelEditor::get_Instance()->FindObjectKind(object->kind))
            container = kind->containerName;
    clone->get_transform()->SetParent(GetContainer(container), true);
    return object;
}

// A folder made here is found by name on the next call, so kinds with the same containerName share
// one folder.
Ref<QuarnEngine::Transform> EditorObjectFactory::GetContainer(Ref<System::String> name)
{
    Ref<QuarnEngine::Transform> root = GetContentRoot();
    if (!name || name->GetLength() == 0)
        return root;
    if (Ref<QuarnEngine::Transform> found = root->Find(name))
        return found;
    Ref<QuarnEngine::GameObject> folder = ScriptRuntime::New<QuarnEngine::GameObject>(name);
    folder->AddComponent<LevelFolderMarker>();
    Ref<QuarnEngine::Transform> made = folder->get_transform();
    made->SetParent(root, false);
    return made;
}

void EditorObjectFactory::Destroy(Ref<LevelEditorObject> object)
{
    if (object)
        QuarnEngine::Object::DestroyImmediate(object->get_gameObject());
}

// Accepts any component on the editor object's scene object. A null component, or one with no
// LevelEditorObject beside it, ends in Destroy's null check and nothing happens.
void EditorObjectFactory::RemoveObject(Ref<QuarnEngine::Component> object)
{
    Destroy(object ? object->GetComponent<LevelEditorObject>() : Ref<LevelEditorObject>());
}
} // namespace Brenvik
