/*
 * Overfills one frame's acceleration list, then checks that the next touch frame starts a new one
 * and that clearing zeroes the current acceleration.
 */
#include "PlatformDependent/iPhonePlayer/MotionInput.h"

#include "PlatformDependent/iPhonePlayer/TouchInput.h"

#include <gtest/gtest.h>

TEST(MotionInput, DropsThe121stSampleOfAFrameButKeepsItAsTheCurrentAcceleration)
{
    ResetTouchInput();
    ClearAccelerationEvents();
    ProcessTouchTable(); // a new touch frame
    // The inclusive bound records 121 samples, 0 to 120. The last finds the list full, yet its x
    // of 120 becomes the current acceleration.
    for (uint32_t i = 0; i <= kMaxAccelerationEvents; ++i)
        RecordAccelerationEvent(static_cast<float>(i), 0.0f, -1.0f, 1.0 + i * 0.01);
    EXPECT_EQ(GetAccelerationEventCount(), kMaxAccelerationEvents);
    float x, y, z;
    GetCurrentAcceleration(x, y, z);
    EXPECT_EQ(x, 120.0f);
    AccelerationEvent second;
    ASSERT_TRUE(GetAccelerationEvent(1, second));
    EXPECT_NEAR(second.deltaTime, 0.01f, 1e-5f);
    EXPECT_FALSE(GetAccelerationEvent(kMaxAccelerationEvents, second));

    ProcessTouchTable(); // the next frame's first sample empties the list
    RecordAccelerationEvent(1.0f, 2.0f, 3.0f, 5.0);
    EXPECT_EQ(GetAccelerationEventCount(), 1u);
    ClearAccelerationEvents();
    GetCurrentAcceleration(x, y, z);
    EXPECT_EQ(x + y + z, 0.0f);
    EXPECT_FALSE(IsGyroAvailable());
}
