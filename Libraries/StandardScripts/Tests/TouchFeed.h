#pragma once
// One finger on the headless touch table, as the entry glue hands touches over: put down, lifted, and the
// table made the frame's touches (the shell does that just before each player-loop frame).
#include "PlatformDependent/iPhonePlayer/TouchInput.h"

namespace StandardScriptsTests
{
class TouchFeed
{
public:
    TouchFeed() { ResetTouchInput(); }
    ~TouchFeed() { ResetTouchInput(); }
    TouchFeed(const TouchFeed&) = delete;
    TouchFeed& operator=(const TouchFeed&) = delete;

    void Down() { Record(TouchPhase::Began); }
    void Up() { Record(TouchPhase::Ended); }
    // Before each frame.
    static void Process() { ProcessTouchTable(); }

private:
    static void Record(TouchPhase phase)
    {
        PlatformTouch touch;
        touch.identity = 1;
        touch.phase = phase;
        touch.locationX = touch.previousX = 10.0f;
        touch.locationY = touch.previousY = 10.0f;
        RecordTouches(&touch, 1, nullptr, 0);
    }
};
} // namespace StandardScriptsTests
