#include "Game/LevelEditor/EditorObjectFactory.h"

#include "Game/LevelData/LevelFolderMarker.h"
#include "Game/LevelData/LevelObjectKey.h"
#include "Game/LevelEditor/EditorObjectKind.h"
#include "Game/LevelEditor/LevelEditor.h"
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Game/Session/NamedCloneFactory.h"
#include "ScriptAPI/Object.h"

namespace Brenvik
{
using Prefabs = System::Collections::Generic::Dictionary<System::String, QuarnEngine::GameObject>;

void EditorObjectFactory::Ctor()
{
    Ostrevan::Singleton<EditorObjectFactory>::Ctor();
    prefabs = ScriptRuntime::New<Prefabs>();
}

Ref<QuarnEngine::Transform> EditorObjectFactory::GetContentRoot()
{
    if (!s_ContentRoot)
    {
        Ref<QuarnEngine::GameObject> found = QuarnEngine::GameObject::Find(System::String::FromUtf8(kContentRootName));
        if (!found)
            found = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8(kContentRootName));
        s_ContentRoot = found->get_transform();
    }
    return s_ContentRoot;
}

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
    // The copy carries its prefab's id; every object needs its own for the undo records to find it.
    if (object)
        object->objectId = LevelEditorObject::TakeObjectId();
    Ref<System::String> container;
    if (object && LevelEditor::DoesInstanceExist())
        if (Ref<EditorObjectKind> kind = LevelEditor::get_Instance()->FindObjectKind(object->kind))
            container = kind->containerName;
    clone->get_transform()->SetParent(GetContainer(container), true);
    return object;
}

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

void EditorObjectFactory::RemoveObject(Ref<QuarnEngine::Component> object)
{
    Destroy(object ? object->GetComponent<LevelEditorObject>() : Ref<LevelEditorObject>());
}
} // namespace Brenvik
