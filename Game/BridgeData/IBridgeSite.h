#pragma once
// IBridgeSite: the bridge being built as the building cursor searches it, in bridge coordinates (world
// coordinates halved): the nearest joint and the nearest point on any link, each with the element, none
// when the bridge has no such element. Implemented by the bridge controller. Main thread.
#include "ScriptAPI/Core/Vector2.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik
{
class IBridgeSite
{
    SCRIPT_INTERFACE(IBridgeSite)

public:
    virtual ScriptRuntime::Ref<System::Object> FindNearestJointPart(QuarnEngine::Vector2 bridgePoint,
                                                                    ScriptRuntime::Out<QuarnEngine::Vector2> jointPoint) = 0;
    virtual ScriptRuntime::Ref<System::Object> FindNearestLinkPoint(QuarnEngine::Vector2 bridgePoint,
                                                                    ScriptRuntime::Out<QuarnEngine::Vector2> linkPoint) = 0;
};
} // namespace Brenvik
