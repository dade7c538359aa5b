#pragma once
// The platform's touch table and the frame's touches. The shell hands every touch event over at once (RecordTouches,
// from the view's four touch callbacks); the events land in a fixed table of 128 slots; once per frame, just before the
// player loop, the table becomes the frame's touch list (ProcessTouchTable), which the input manager and the script API
// read. Each phase a touch goes through is seen in exactly one frame (the rules: at TouchPhase).
//
// Positions: the platform gives view points with the origin at the top left; the frame's touches hold rendering pixels
// with the origin at the bottom left (SetTouchScreenGeometry). Threads: main thread (the host delivers touches on it,
// and frames run on it).
#include <cstdint>

// A touch that begins and ends before the next frame is reported as began in one frame and as
// ended in the next; a touch without events during a frame is stationary with a zero delta; one
// the platform drops from an event's full set becomes cancelled. A slot is freed in the processing
// step that reported its end, so its index can serve the next touch.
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

// The script API's Touch layout (68 bytes): a frame touch's fields from the id to the azimuth.
struct Touch
{
    int32_t fingerId = 0;
    float positionX = 0.0f; // screen pixels, origin at the bottom left
    float positionY = 0.0f;
    float rawPositionX = 0.0f; // view points, origin at the top left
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

// One touch as the platform reports it in an event.
struct PlatformTouch
{
    uint64_t identity = 0; // the platform touch object: stable while the touch lasts; 0 is none
    int32_t viewId = 0;    // the view the touch is in (0: the engine's main view)
    TouchPhase phase = TouchPhase::Began;
    TouchType type = TouchType::Direct;
    float locationX = 0.0f; // in the view, points, origin at the top left
    float locationY = 0.0f;
    float previousX = 0.0f; // the location at the touch's previous event
    float previousY = 0.0f;
    double timestamp = 0.0; // seconds
    int32_t tapCount = 1;
    float force = 0.0f;
    float maximumPossibleForce = 0.0f;
    float majorRadius = 0.0f;
    float majorRadiusTolerance = 0.0f;
    float altitudeAngle = 0.0f;
    float azimuthAngle = 0.0f;
};

// --- what the shell calls ---
// The touches of one event, and the event's set of all touches (allTouches may be null: then no
// touch is taken as vanished). A touch whose view is ignored is dropped; a new touch with all 128
// slots taken is logged ("Out of free touches!") and dropped.
void RecordTouches(const PlatformTouch* touches, uint32_t count, const PlatformTouch* allTouches, uint32_t allCount);
// The bounds of the engine's main view in points and the rendering size in pixels that touch
// positions convert to. Until set, both are 1 x 1 scaled: positions stay as given, y flipped.
void SetTouchScreenGeometry(float viewWidth, float viewHeight, float screenWidth, float screenHeight);
// A view point in rendering pixels (origin at the bottom left), and the rendering height.
void ConvertViewPointToScreen(float x, float y, float& screenX, float& screenY);
float GetTouchScreenHeight();
// Mode 0: touches in the view are dropped (the keyboard's toolbar); 1: they are measured in the
// main view. Any other mode only clears the view's mode. At most 16 views have a mode.
void SetTouchViewMode(int32_t viewId, int32_t mode);
bool IsTouchViewIgnored(int32_t viewId);
// Whether the table is used (the old input manager is on); set by StartInput.
void SetLegacyTouchEnabled(bool enabled);
bool IsLegacyTouchEnabled();
// Touch force is reported (the main screen has force touch).
void SetForceTouchAvailable(bool available);
bool IsForceTouchAvailable();

// --- the frame ---
// Turns the table into the frame's touch list (steps before the mouse simulation); does nothing
// while the table is off.
void ProcessTouchTable();
// Every slot free with its index as id, the frame list empty, the touch frame back to 1.
void ResetTouchInput();
uint32_t GetTouchFrame();

// --- what the input manager and scripts read ---
uint32_t GetTouchCount();
// Copies the frame touch; false, leaving out untouched, when the index is not below the count.
bool GetTouch(uint32_t index, Touch& out);
// Frame touches still in contact (neither ended nor cancelled) that are not indirect.
uint32_t GetActiveTouchCount();

// --- injection through the same table (tests, the time and input tools) ---
// One touch change at a screen position (pixels, origin at the bottom left) under a finger id of
// the caller's choice, which the frame touch keeps as its id. Other touches are left as they are.
void RecordTouch(int32_t fingerId, TouchPhase phase, TouchType type, float x, float y, int32_t tapCount, double time);
// ProcessTouchTable under its old name.
void BuildTouchSnapshot();
// Every live touch becomes cancelled (the next frame reports them so, then they are gone).
void ResetAllTouches();
// Empties the table and the frame list at once (focus lost, tests).
void ResetInputState();
