// The manager table: the class expected in each slot, managers found in their slots and gone from
// them once destroyed, and the play-state flag.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/Tests/InputTestSupport.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(ManagerContext, KnowsTheClassOfEachSlotWhenItsClassIsRegistered)
{
    const ManagerContext& context = GetManagerContext();
    struct Case
    {
        int32_t slot;
        const char* className; // null: not part of this build
    };
    // A slot whose class isn't registered has a null type, so code that reads m_ManagerTypes has
    // to test for null before using the record.
    const Case cases[] = {{kInputManagerSlot, "InputManager"}, {kTimeManagerSlot, "TimeManager"},
                          {kVFXManagerSlot, nullptr},          {kNavMeshSettingsSlot, nullptr},
                          {kStreamingManagerSlot, nullptr}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot);
        if (c.className == nullptr)
            EXPECT_EQ(context.m_ManagerTypes[c.slot], nullptr);
        else
        {
            ASSERT_NE(context.m_ManagerTypes[c.slot], nullptr);
            EXPECT_STREQ(context.m_ManagerTypes[c.slot]->name, c.className);
        }
    }
    EXPECT_STREQ(GetManagerClassName(kPlayerSettingsSlot), "PlayerSettings");
    // The class name is known even though the same slot has no type above: names don't depend on
    // the class being registered.
    EXPECT_STREQ(GetManagerClassName(kNavMeshSettingsSlot), "NavMeshSettings");
    // kManagerCount is one past the last slot, so it has no name.
    EXPECT_EQ(GetManagerClassName(kManagerCount), nullptr);
    EXPECT_EQ(GetManagerPtrFromContext(kVFXManagerSlot), nullptr);
}

TEST(ManagerContext, FindsManagersInTheirSlotsUntilTheyAreDestroyed)
{
    ScopedManager<TimeManager> time(kTimeManagerSlot);
    ScopedManager<InputManager> input(kInputManagerSlot);
    EXPECT_EQ(&GetTimeManager(), time.Get());
    EXPECT_EQ(GetTimeManagerIfExists(), time.Get());
    EXPECT_EQ(GetInputManagerPtr(), input.Get());
    EXPECT_TRUE(IsManagerInContext(kTimeManagerSlot));
    EXPECT_STREQ(time->GetName(), "TimeManager");
    EXPECT_STREQ(input->GetName(), "InputManager");

    // Destroying the object empties its slot without a call to SetManagerInContext. Destroy also
    // nulls the fixture's pointer, so the fixture's destructor doesn't destroy the manager a
    // second time.
    time.Destroy();
    EXPECT_FALSE(IsManagerInContext(kTimeManagerSlot));
    EXPECT_EQ(GetTimeManagerIfExists(), nullptr);
    EXPECT_EQ(GetInputManagerPtr(), input.Get()) << "only the destroyed manager's slot empties";
}

TEST(ManagerContext, ClearsEverySlotHoldingADestroyedManager)
{
    ScopedManager<TimeManager> time(kTimeManagerSlot);
    // The same manager now sits in two slots. Clearing just its usual slot on destruction would
    // leave a dangling pointer in the other one.
    SetManagerInContext(kDelayedCallManagerSlot, time.Get());
    time.Destroy();
    EXPECT_FALSE(IsManagerInContext(kTimeManagerSlot));
    EXPECT_FALSE(IsManagerInContext(kDelayedCallManagerSlot));
}

TEST(ManagerContext, IgnoresSlotsOutOfRangeWhenSetOrRead)
{
    // The capture must exist before the calls below, or their messages would be missed.
    LogCapture capture;
    // These are one below the range, the first index past it, and one far beyond. kManagerCount is
    // 24, as the second message shows, so valid slots run from 0 to 23.
    for (int32_t slot : {-1, kManagerCount, 1000})
    {
        SCOPED_TRACE(slot);
        // Even storing null in a bad slot is reported, so the range check doesn't depend on the
        // pointer.
        SetManagerInContext(slot, nullptr);
        EXPECT_EQ(GetManagerPtrFromContext(slot), nullptr);
        EXPECT_FALSE(IsManagerInContext(slot));
    }
    EXPECT_TRUE(capture.HasEntryContaining("Manager slot -1 is out of range"));
    EXPECT_TRUE(capture.HasEntryContaining("Manager slot 24 is out of range"));
}

TEST(ManagerContext, ReportsTheWorldPlayingFromTheStartUntilAHostStopsIt)
{
    // The flag is process-wide, and this first check relies on nothing having stopped play
    // earlier. The test ends with it true again because other tests, such as the time manager's
    // reset test, expect a playing world.
    EXPECT_TRUE(IsPlaying());
    SetIsPlaying(false);
    EXPECT_FALSE(IsPlaying());
    SetIsPlaying(true);
    EXPECT_TRUE(IsPlaying());
}

TEST(GameManager, RegistersTheThreeAbstractBasesUnderTheirClassIDs)
{
    struct Case
    {
        const char* name;
        int32_t classID;
        const char* base;
    };
    // Each row ties a class to its numeric ID and direct base. TimeManager, for example, is class
    // 5 and reaches Object through GlobalGameManager and GameManager.
    const Case cases[] = {{"GameManager", 9, "Object"},
                          {"GlobalGameManager", 6, "GameManager"},
                          {"LevelGameManager", 3, "GameManager"},
                          {"TimeManager", 5, "GlobalGameManager"},
                          {"InputManager", 13, "GlobalGameManager"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const TypeRecord* type = GetTypeManager().FindTypeByName(c.name);
        // Asserted, not just expected, because the lines below dereference the record. The base
        // gets the same treatment.
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->classID, c.classID);
        ASSERT_NE(type->baseType, nullptr);
        EXPECT_STREQ(type->baseType->name, c.base);
        // Classes 5 and 13, the two managers, can be instantiated; the other three rows are
        // abstract.
        EXPECT_EQ(type->isAbstract, c.classID != 5 && c.classID != 13);
    }
}
