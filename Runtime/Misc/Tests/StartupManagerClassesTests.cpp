// The managers the player loads first from "globalgamemanagers" all have a class in this build, in
// the slot the loader fills (a slot without a class would stop the start-up).
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TypeRecord.h"
#include "Runtime/Misc/Tests/SettingsTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(StartupManagerClasses, FillTheSlotsTheFirstLoadReadsWhenTheTableIsSetUp)
{
    const struct
    {
        int32_t slot;
        const char* className;
        int32_t classID;
    } cases[] = {
        {kPlayerSettingsSlot, "PlayerSettings", 129},     {kInputManagerSlot, "InputManager", 13},
        {kGraphicsSettingsSlot, "GraphicsSettings", 30},  {kTimeManagerSlot, "TimeManager", 5},
        {kBuildSettingsSlot, "BuildSettings", 141},       {kQualitySettingsSlot, "QualitySettings", 47},
        {kRuntimeInitializeOnLoadManagerSlot, "RuntimeInitializeOnLoadManager", 300},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.className);
        const TypeRecord* type = GetManagerContext().m_ManagerTypes[c.slot];
        ASSERT_NE(type, nullptr);
        EXPECT_STREQ(type->name, c.className);
        EXPECT_EQ(type->classID, c.classID);
        EXPECT_FALSE(type->isAbstract);
    }
}
