#pragma once
// What a timeline's property gathering reports to: the game object the properties that follow belong to
// (pushed around a bound track and popped after it), and the objects and clips whose animated properties
// a preview would save before it plays and restore after. The timeline only walks its tracks into a
// collector; the collector that saves and restores belongs to an editor. Main thread.
#include "ScriptAPI/Animation/AnimationClip.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace QuarnEngine
{
class GameObject;
class Object;
} // namespace QuarnEngine

namespace QuarnEngine::Timeline
{
class PropertyCollector
{
    SCRIPT_INTERFACE(PropertyCollector)

public:
    virtual void PushActiveGameObject(ScriptRuntime::Ref<GameObject> gameObject) = 0;
    virtual void PopActiveGameObject() = 0;
    // The properties the clip animates on the object (the clip's curves bind on the object itself).
    virtual void AddObjectProperties(ScriptRuntime::Ref<QuarnEngine::Object> target,
                                     ScriptRuntime::Ref<AnimationClip> clip) = 0;
    // The properties the clip animates under the active game object.
    virtual void AddFromClip(ScriptRuntime::Ref<AnimationClip> clip) = 0;
};
} // namespace QuarnEngine::Timeline
