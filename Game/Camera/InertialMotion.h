#pragma once
// InertialMotion: a 2D position that follows a drag, tracking the drag's velocity, and after the drag
// glides on with a speed that decays by the damping each second (to 5 % with the default), stopping
// below one unit per second. A frame of no time while dragging leaves the tracked velocity as it was, so
// the state stays finite. Main thread.
#include "ScriptAPI/Core/Vector2.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik
{
class InertialMotion final : public System::Object
{
    SCRIPT_CLASS(InertialMotion, System::Object)

public:
    QuarnEngine::Vector2 get_Position() const { return position; }
    // Sets the position and the last position alike.
    void set_Position(QuarnEngine::Vector2 value);
    void BeginDrag();
    void MoveBy(QuarnEngine::Vector2 delta);
    void EndDrag() { dragging = false; }
    // One frame of the engine's unscaled time; whether the position changed since the previous update.
    bool Update();
    bool Update(float deltaTime);

    QuarnEngine::Vector2 position{0.0f, 0.0f};
    QuarnEngine::Vector2 lastPosition{0.0f, 0.0f};
    float damping = 0.95f;
    QuarnEngine::Vector2 velocity{0.0f, 0.0f};
    bool dragging = false;
};
} // namespace Brenvik
