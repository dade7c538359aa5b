// The frame driver over the real player loop: stepped frames move the time manager's clock by
// exactly one frame period each, so batch runs are reproducible.
#include "Classes/FrameDriver/FrameDriver.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Input/TimeManager.h"
#include "Startup/EngineStartup.h"
#include "Runtime/Misc/PlayerLoop.h"

#include <gtest/gtest.h>

#include <cstring>

namespace SteppedPlayerLoopTestsCpp
{
// GoogleTest runs this set-up before the first test of the program, so the object model is up
// before a test produces an object.
class Environment : public testing::Environment
{
public:
    void SetUp() override { ASSERT_TRUE(RunStartup(StartupStage::ObjectModel)); }
};

// Registration happens during static initialisation, ahead of the test run. GoogleTest takes
// ownership of the environment and deletes it, so nothing here may.
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);
} // namespace SteppedPlayerLoopTestsCpp

TEST(FrameDriver, SteppedFramesAdvanceTheTimeManagerOneFramePeriodEach)
{
    // Registering the callbacks changes a table shared by the whole process. Its bytes are saved
    // here and copied back at the end.
    PlayerLoopStepTable saved;
    memcpy(&saved, &GetPlayerLoopStepTable(), sizeof(saved));
    RegisterPlayerCallbacks();
    {
        FrameDriver driver(FrameDriverMode::Stepped);
        // At 30 frames a second, the 30 measured frames must add up to 30 x 1/30 = 1 second.
        driver.CallbackFramerateChange(30);
        TimeManager* time = Object::Produce<TimeManager>(0, kMemBaseObject, ObjectCreationMode::Default);
        time->Reset();
        time->AwakeFromLoad(AwakeFromLoadMode::Default);
        SetManagerInContext(kTimeManagerSlot, time);
        driver.Run(3); // past the nominal first frames
        // The baselines are read after the warm-up frames, so the checks compare differences only.
        const double realBefore = time->GetRealtimeSinceStartup();
        const double frameBefore = time->GetFrameTime();
        const int32_t countBefore = time->GetFrameCount();
        EXPECT_EQ(driver.Run(30), 30);
        EXPECT_EQ(time->GetFrameCount() - countBefore, 30);
        EXPECT_NEAR(time->GetRealtimeSinceStartup() - realBefore, 1.0, 1e-9);
        EXPECT_NEAR(time->GetFrameTime() - frameBefore, 1.0, 1e-6);
        DestroySingleObject(time);
        // Clearing the slot keeps later code from finding the destroyed manager.
        SetManagerInContext(kTimeManagerSlot, nullptr);
    }
    FreePlayerLoops();
    memcpy(&GetPlayerLoopStepTable(), &saved, sizeof(saved));
}
