// The touch table: slots per finger, the frame snapshot, and its limits.
#include "PlatformDependent/iPhonePlayer/TouchInput.h"

#include <gtest/gtest.h>

TEST(TouchInput, IgnoresNewFingersWhenEveryTouchSlotIsTaken)
{
    ResetInputState();
    for (int32_t finger = 0; finger < static_cast<int32_t>(kMaxTouchCount) + 5; ++finger)
        RecordTouch(finger, TouchPhase::Began, TouchType::Direct, 1.0f, 1.0f, 1, 0.0);
    BuildTouchSnapshot();
    EXPECT_EQ(GetTouchCount(), kMaxTouchCount);
    EXPECT_EQ(GetActiveTouchCount(), kMaxTouchCount);
    ResetInputState();
    EXPECT_EQ(GetTouchCount(), 0u);
}
