#pragma once
// Stands in for the platform's touch delivery on this headless host: a touch script, a small text
// format of our own, replays touches into the shell's touch callbacks as the device's view would.
// Left out: gestures, multiple views and stylus angles.
//
//   # comment                  (also after a line's fields)
//   <seconds> <touch> <phase> <x> <y> [tap <n>] [type <t>] [force <f>]
//
// seconds: the event's time since the first frame (never decreasing down the file); touch: a
// stable identity per touch, 1 to 4294967295 (a number may be reused once its touch ended or was
// cancelled); phase: the platform's numbers (0 began, 1 moved, 2 stationary, 3 ended,
// 4 cancelled); x, y: view points with the origin at the top left; tap: the tap count (default
// 1); type: 0 direct, 1 indirect, 2 stylus (default 0); force: the touch force (default 0,
// maximum 1 when given). Each option is given at most once a line. A touch begins only when it is
// not down, and moves, stays stationary, ends or is cancelled only while down. Lines with the
// same time form one platform event.
//
// A line that does not read, or breaks a touch's life, is reported with the file and line number
// and the whole script is refused, so a half-read script never drives a run.
//
// Threads: main thread.
#include "PlatformDependent/iPhonePlayer/TouchInput.h"

#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

struct TouchScriptEvent
{
    double time = 0.0;
    uint32_t touch = 0;
    TouchPhase phase = TouchPhase::Began;
    TouchType type = TouchType::Direct;
    float x = 0.0f;
    float y = 0.0f;
    int32_t tapCount = 1;
    float force = 0.0f;
};

// The shell's touch callback the script drives (the view's began, moved, ended and cancelled
// callbacks are one function on this platform).
using TouchScriptDelivery = void (*)(const PlatformTouch* touches, uint32_t count, const PlatformTouch* allTouches,
                                     uint32_t allCount);

bool ParseTouchScript(const char* text, size_t size, const char* sourceName, dynamic_array<TouchScriptEvent>& out);

class TouchScriptPlayer
{
public:
    TouchScriptPlayer() : m_Events(kMemInput), m_Live(kMemInput), m_Batch(kMemInput), m_All(kMemInput) {}

    bool LoadFile(const char* path);
    bool LoadText(const char* text, size_t size, const char* sourceName);

    // Delivers, in order, every event not yet delivered whose time is at most `seconds`, one call
    // per group of events sharing a time. Returns the number of events delivered.
    size_t DeliverUntil(double seconds, TouchScriptDelivery deliver);
    bool IsFinished() const { return m_Next >= m_Events.size(); }
    size_t GetEventCount() const { return m_Events.size(); }

private:
    dynamic_array<TouchScriptEvent> m_Events;
    size_t m_Next = 0;
    dynamic_array<PlatformTouch> m_Live; // touches down, as last reported
    dynamic_array<PlatformTouch> m_Batch;
    dynamic_array<PlatformTouch> m_All;
};
