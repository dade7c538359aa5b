#pragma once
// PathFollower: walks its object through a list of world points, leg after leg, hovering 0.5 above each
// point, and tells its listener when the walk starts and when it has ended. Each frame covers a share of
// the remaining leg, so the object slows near a point; a leg ends once the object is within 0.01 of the
// point in x and z (height is never compared). Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Vector3.h"
#include "StandIns/ScriptRuntime/List.h"

#include <cstdint>

namespace OstrevanPlugins
{
using ScriptRuntime::Ref;

class IPathFollowerListener
{
    SCRIPT_INTERFACE(IPathFollowerListener)

public:
    virtual void OnPathStarted() = 0;
    virtual void OnPathFinished() = 0;
};

class PathFollower final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(PathFollower, QuarnEngine::MonoBehaviour)

public:
    // How far above each point the object walks.
    SCRIPT_HIDDEN static constexpr float kHover = 0.5f;

    // Takes the caller's list itself and reverses it in place (routes come from the goal back to the
    // mover); a walk under way restarts on the new list.
    void StartPath(Ref<System::Collections::Generic::List<QuarnEngine::Vector3>> points,
                   Ref<IPathFollowerListener> newListener);
    void Begin();
    void Finish();
    void Update();

    Ref<IPathFollowerListener> listener;
    int32_t moving = 0;
    Ref<System::Collections::Generic::List<QuarnEngine::Vector3>> path;
    int32_t index = 0;
    float speed = 8.0f;
    QuarnEngine::Vector3 legStart{};
};
} // namespace OstrevanPlugins
