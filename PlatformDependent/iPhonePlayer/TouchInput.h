#pragma once
// The platform's touch table and the frame's touch snapshot. The host records touch changes as
// they arrive (RecordTouch); once per frame the snapshot is built from them (BuildTouchSnapshot),
// and the input manager and the script API read the snapshot. A touch that ended or was cancelled
// is in one snapshot with that phase, then its slot is free again.
//
// Threads: main thread (the host delivers touches on it).
#include <cstdint>

enum class TouchPhase : int32_t
{
    Began = 0,
    Moved = 1,
    Stationary = 2,
    Ended = 3,
    Canceled = 4,
};

enum class TouchType : int32_t
{
    Direct = 0,
    Indirect = 1, // a remote's touch surface: no screen position, not a mouse
    Stylus = 2,
};

// The script API's Touch layout (68 bytes).
struct Touch
{
    int32_t fingerId = 0;
    float positionX = 0.0f; // screen pixels, origin at the bottom left
    float positionY = 0.0f;
    float rawPositionX = 0.0f;
    float rawPositionY = 0.0f;
    float deltaPositionX = 0.0f;
    float deltaPositionY = 0.0f;
    float deltaTime = 0.0f;
    int32_t tapCount = 0;
    TouchPhase phase = TouchPhase::Began;
    TouchType type = TouchType::Direct;
    float pressure = 1.0f;
    float maximumPossiblePressure = 1.0f;
    float radius = 0.0f;
    float radiusVariance = 0.0f;
    float altitudeAngle = 0.0f;
    float azimuthAngle = 0.0f;
};
static_assert(sizeof(Touch) == 68, "the script API copies 68-byte touch records");

constexpr uint32_t kMaxTouchCount = 128;

// One touch change: a new finger id takes a free slot (ignored when all are taken); a known one
// updates its slot. The time is the engine clock of the change, in seconds.
void RecordTouch(int32_t fingerId, TouchPhase phase, TouchType type, float x, float y, int32_t tapCount, double time);
// Copies the live touches into the frame's snapshot, then frees the slots of ended and cancelled ones
// and marks the others stationary until their next change.
void BuildTouchSnapshot();
// The number of touches in the frame's snapshot (at most 128).
uint32_t GetTouchCount();
// Copies the snapshot entry; false, copying nothing, when the index is not below the count.
bool GetTouch(uint32_t index, Touch& out);
// Touches of the snapshot still in contact (neither ended nor cancelled) that are not indirect.
uint32_t GetActiveTouchCount();
// Every live touch becomes cancelled (the next snapshot reports them so, then they are gone).
void ResetAllTouches();
// Empties the table and the snapshot at once (focus lost).
void ResetInputState();
