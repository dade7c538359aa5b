#pragma once
// OwnedFlaggedPoint: a point in the local space of its owner component (whose transform converts it to
// and from world space), with a flag, a number (0.5 unless given) and the points derived from it (empty
// at construction). Plain data, main thread.
#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/Vector2.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik
{
class OwnedFlaggedPoint final : public System::Object
{
    SCRIPT_CLASS(OwnedFlaggedPoint, System::Object)

public:
    void Ctor(bool flag_, ScriptRuntime::Ref<QuarnEngine::Component> owner_, float value_, QuarnEngine::Vector2 point_)
    {
        System::Object::Ctor();
        flag = flag_;
        owner = owner_;
        value = value_;
        point = point_;
        derived = System::Array<QuarnEngine::Vector2>::New(0);
    }

    bool flag = false;
    float value = 0.5f;
    QuarnEngine::Vector2 point{};
    ScriptRuntime::Ref<System::Array<QuarnEngine::Vector2>> derived;
    ScriptRuntime::Ref<QuarnEngine::Component> owner;
};
} // namespace Brenvik
