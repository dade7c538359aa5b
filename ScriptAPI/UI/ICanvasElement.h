#pragma once
// What the canvas asks of an element it rebuilds: one rebuild per update stage, the two completion
// notices, its transform and whether it is gone. Main thread.
#include "ScriptAPI/Core/Transform.h"

namespace QuarnEngine::UI
{
// The stages of a canvas update, in order.
enum class CanvasUpdate : int32_t
{
    Prelayout = 0,
    Layout = 1,
    PostLayout = 2,
    PreRender = 3,
    LatePreRender = 4,
    MaxUpdateValue = 5,
};

class ICanvasElement
{
    SCRIPT_INTERFACE(ICanvasElement)

public:
    virtual void Rebuild(CanvasUpdate executing) = 0;
    virtual ScriptRuntime::Ref<Transform> get_transform() = 0;
    virtual void LayoutComplete() = 0;
    virtual void GraphicUpdateComplete() = 0;
    virtual bool IsDestroyed() = 0;
};
} // namespace QuarnEngine::UI

SCRIPT_ENUM(QuarnEngine::UI::CanvasUpdate)
