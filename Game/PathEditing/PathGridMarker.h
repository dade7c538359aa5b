#pragma once
// PathGridMarker: a marker of the path grid: the object whose connector cell it stands on (none for an
// open end of the painted path), its spawned marker object (none while the grid shows nothing) and its
// cell. Plain record; main thread.
#include "ScriptAPI/Core/GameObject.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class PathGridMarker final : public System::Object
{
    SCRIPT_CLASS(PathGridMarker, System::Object)

public:
    void Ctor(Ref<QuarnEngine::GameObject> owner, Ref<QuarnEngine::GameObject> instance, int32_t column, int32_t row)
    {
        System::Object::Ctor();
        this->owner = owner;
        this->instance = instance;
        this->column = column;
        this->row = row;
    }

    Ref<QuarnEngine::GameObject> owner;
    Ref<QuarnEngine::GameObject> instance;
    int32_t column = 0;
    int32_t row = 0;
};
} // namespace Brenvik
