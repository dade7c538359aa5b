#pragma once
// OwnedPointWithValue: a point in the local space of its owner component, with one number attached, kept
// in a level object's saved fields. Plain data, main thread.
#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/Vector2.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik
{
class OwnedPointWithValue final : public System::Object
{
    SCRIPT_CLASS(OwnedPointWithValue, System::Object)

public:
    void Ctor(ScriptRuntime::Ref<QuarnEngine::Component> owner_, QuarnEngine::Vector2 point_, float value_)
    {
        System::Object::Ctor();
        owner = owner_;
        point = point_;
        value = value_;
    }

    QuarnEngine::Vector2 point{};
    float value = 0.0f;
    ScriptRuntime::Ref<QuarnEngine::Component> owner;
};
} // namespace Brenvik
