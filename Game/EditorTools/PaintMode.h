#pragma once
// PaintMode: one way a grid tool paints: its kind (0 erase, 1 draw; the area painter also knows 2), the
// colour its stroke is shown in, and one object the tool associates with the kind (a prefab or a grid
// item), none until a tool fills it. Plain record; main thread.
#include "ScriptAPI/Core/Color.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

namespace PaintKinds
{
constexpr int32_t kErase = 0;
constexpr int32_t kDraw = 1;
} // namespace PaintKinds

class PaintMode final : public System::Object
{
    SCRIPT_CLASS(PaintMode, System::Object)

public:
    Ref<System::Object> get_Target() const { return target; }
    void set_Target(Ref<System::Object> value) { target = value; }

    int32_t kind = PaintKinds::kErase;
    QuarnEngine::Color color{};
    Ref<System::Object> target;
};
} // namespace Brenvik
