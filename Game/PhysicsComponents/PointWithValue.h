#pragma once
// PointWithValue: a 2D point of a body's shape with one number attached (a level object keeps a list of
// them in its saved fields). Plain data, main thread.
#include "ScriptAPI/Core/Vector2.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik
{
class PointWithValue final : public System::Object
{
    SCRIPT_CLASS(PointWithValue, System::Object)

public:
    void Ctor(QuarnEngine::Vector2 point_, float value_)
    {
        System::Object::Ctor();
        point = point_;
        value = value_;
    }

    QuarnEngine::Vector2 point{};
    float value = 0.0f;
};
} // namespace Brenvik
