/*
 * Objects look up the scene's set each time they are enabled or disabled and enter or leave its
 * list; with no set in the scene, nothing happens.
 */
#include "Game/LevelEditor/PlacedObjectSet.h"

#include "ScriptAPI/Component.h"
#include "ScriptAPI/Object.h"
#include "ScriptAPI/Transform.h"

namespace Brenvik
{
void PlacedObject::OnEnable()
{
    if (Ref<PlacedObjectSet> set = QuarnEngine::Object::FindObjectOfType<PlacedObjectSet>())
        set->Add(Ref<PlacedObject>(this));
}

void PlacedObject::OnDisable()
{
    if (Ref<PlacedObjectSet> set = QuarnEngine::Object::FindObjectOfType<PlacedObjectSet>())
        set->Remove(Ref<PlacedObject>(this));
}

QuarnEngine::Vector3 PlacedObject::get_Position()
{
    return body ? body->get_transform()->get_position() : get_transform()->get_position();
}

void PlacedObjectSet::Ctor()
{
    Ostrevan::ExtendedBehaviour::Ctor();
    objects = ScriptRuntime::New<System::Collections::Generic::List<PlacedObject>>();
}

void PlacedObjectSet::Add(Ref<PlacedObject> placed)
{
    // Null and already listed objects are skipped, so an object enabled again keeps its place and
    // one removal is enough to drop it.
    if (placed && !objects->Contains(placed))
        objects->Add(placed);
}

void PlacedObjectSet::Remove(Ref<PlacedObject> placed)
{
    objects->Remove(placed);
}
} // namespace Brenvik
