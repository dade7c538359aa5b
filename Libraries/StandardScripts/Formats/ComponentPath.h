#pragma once
// Scene paths of transforms, game objects and components for messages: "Level/Car" for the object Car
// under Level, "Level/Car.Mover" for its component Mover. Main thread (they read engine objects).
#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"

namespace Ostrevan
{
using ScriptRuntime::Ref;

class ComponentPath : public System::Object
{
    SCRIPT_CLASS(ComponentPath, System::Object)

public:
    // The names from the root down to the transform, joined by "/". A null argument raises
    // NullReferenceException, as in each operation here.
    static Ref<System::String> OfTransform(Ref<QuarnEngine::Transform> transform);
    static Ref<System::String> OfGameObject(Ref<QuarnEngine::GameObject> gameObject);
    // OfTransform of the component's transform, ".", and its runtime type's name without namespace.
    static Ref<System::String> Describe(Ref<QuarnEngine::Component> component);
};
} // namespace Ostrevan
