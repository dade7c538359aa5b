#pragma once
// The base of the kit's recognizers: a behaviour that the gesture driver steps once a frame, after the
// finger events, with the fingers down in that frame, in the order the recognizers woke (creation
// order). A recognizer's name is its game object's. Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Vector2.h"

#include <cstdint>

namespace GestureKit
{
using QuarnEngine::Vector2;
using ScriptRuntime::Ref;

// Where a gesture is (the numbers the game's gesture source reads: 4 is recognised or ended).
enum class GestureState : int32_t
{
    Ready = 0,
    Started = 1,
    InProgress = 2,
    Failed = 3,
    Recognized = 4,
};

// One finger down in this frame: a touch, or the mouse's primary button as finger 0.
struct FingerSample
{
    int32_t finger;
    Vector2 position;
};

class GestureRecognizer : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(GestureRecognizer, QuarnEngine::MonoBehaviour)

public:
    void Awake();
    void OnDestroy();

    GestureState get_State() const { return State; }
    Vector2 get_Position() const { return Position; }

    // One frame of input: the fingers down, the frame's time.
    SCRIPT_HIDDEN virtual void Step(const FingerSample* fingers, int32_t count, float now) {}

    // The recognizers awake, in the order they woke.
    static inline Ref<System::Collections::Generic::List<GestureRecognizer>> recognizers;

    GestureState State = GestureState::Ready;
    Vector2 Position{};

protected:
    // The centroid of the fingers.
    SCRIPT_HIDDEN static Vector2 CentreOf(const FingerSample* fingers, int32_t count);
};
} // namespace GestureKit

SCRIPT_ENUM(GestureKit::GestureState)
