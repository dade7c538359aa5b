#include "Game/LevelEditor/EditorObjectRegistry.h"

#include "ScriptAPI/Component.h"
#include "ScriptAPI/Object.h"
#include "ScriptAPI/Transform.h"

namespace Brenvik
{
void LevelEditorObject::OnEnable()
{
    if (Ref<EditorObjectRegistry> set = QuarnEngine::Object::FindObjectOfType<EditorObjectRegistry>())
        set->Add(Ref<LevelEditorObject>(this));
}

void LevelEditorObject::OnDisable()
{
    if (Ref<EditorObjectRegistry> set = QuarnEngine::Object::FindObjectOfType<EditorObjectRegistry>())
        set->Remove(Ref<LevelEditorObject>(this));
}

QuarnEngine::Vector3 LevelEditorObject::get_Position()
{
    return body ? body->get_transform()->get_position() : get_transform()->get_position();
}

void EditorObjectRegistry::Ctor()
{
    Ostrevan::ExtendedBehaviour::Ctor();
    objects = ScriptRuntime::New<System::Collections::Generic::List<LevelEditorObject>>();
}

void EditorObjectRegistry::Add(Ref<LevelEditorObject> placed)
{
    if (placed && !objects->Contains(placed))
        objects->Add(placed);
}

void EditorObjectRegistry::Remove(Ref<LevelEditorObject> placed)
{
    objects->Remove(placed);
}
} // namespace Brenvik
