#pragma once
// QuarnEngine.SendMouseEvents: the engine's per-frame mouse dispatch to scene objects. For every camera
// under the mouse (onto which the engine mirrors touches) it finds the nearest object of three kinds (the
// legacy GUI element, the 3D and the 2D physics hit), later cameras overriding earlier ones, and sends
// the left button's messages to them by name (Runtime/BaseClasses/MessageIdentifiers.h: pressed, dragged,
// clicked, released, entered, hovering, exited), comparing with the previous frame's hits. The engine
// calls DoSendMouseEvents once a frame and SetMouseMoved when its immediate-mode GUI used the mouse,
// which makes the next dispatch find no hits. Main thread.
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/GameObject.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine
{
// One mouse hit: the object and the camera that saw it.
struct HitInfo
{
    SCRIPT_STRUCT(HitInfo)
    ScriptRuntime::Ref<GameObject> target;
    ScriptRuntime::Ref<Camera> camera;

    // Sends the message to the target, which needs no receiver.
    void SendMessage(ScriptRuntime::Ref<System::String> name);
    // Both set and alive (a destroyed object counts as null).
    static bool op_Implicit(HitInfo exists);
    // Target and camera each equal under the engine-object comparison.
    static bool Compare(HitInfo lhs, HitInfo rhs);
};

class SendMouseEvents : public System::Object
{
    SCRIPT_CLASS(SendMouseEvents, System::Object)

public:
    // Index of each hit kind in the hit arrays.
    static constexpr int32_t kGUIElementHit = 0;
    static constexpr int32_t kPhysicsHit = 1;
    static constexpr int32_t kPhysics2DHit = 2;
    static constexpr int32_t kHitKindCount = 3;

    // Finds this frame's hits (none while mouseUsed is set, which it clears) and sends their messages;
    // with skipRTCameras not 0 cameras rendering into a texture are skipped.
    static void DoSendMouseEvents(int32_t skipRTCameras);
    static void SetMouseMoved();

    // The runtime has no static constructors: the hit arrays are made on the first dispatch.
    static inline bool mouseUsed = false;
    static inline ScriptRuntime::Ref<System::Array<HitInfo>> lastHits;      // the previous frame's
    static inline ScriptRuntime::Ref<System::Array<HitInfo>> mouseDownHits; // where the button went down
    static inline ScriptRuntime::Ref<System::Array<HitInfo>> currentHits;   // this frame's
    static inline ScriptRuntime::Ref<System::Array<Camera>> cameras;        // reused while the count holds

private:
    static void EnsureState();
    // The camera's hits at the mouse position into currentHits (a camera not seeing the point adds none).
    static void FindHits(const ScriptRuntime::Ref<Camera>& camera, Vector3 mousePosition, int32_t skipRTCameras);
    static void SendEvents(int32_t kind, HitInfo hit);
};
} // namespace QuarnEngine
