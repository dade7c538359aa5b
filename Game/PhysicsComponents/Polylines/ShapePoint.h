#pragma once
// A point of a shape: its local position, the component that owns it, its length along the shape and
// its width (0.5 in a new point).
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class ShapePoint final : public System::Object
{
    SCRIPT_CLASS(ShapePoint, System::Object)

public:
    void Ctor(Ref<QuarnEngine::Component> owner_, QuarnEngine::Vector2 position_)
    {
        System::Object::Ctor();
        owner = owner_;
        position = position_;
    }

    QuarnEngine::Vector2 position{};
    float pathLength = 0.0f;
    float width = 0.5f;
    Ref<QuarnEngine::Component> owner;
};
} // namespace Brenvik
