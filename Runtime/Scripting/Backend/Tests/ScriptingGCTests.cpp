/*
 * Tests the garbage collector's controls and heap figures, the building of custom attributes, and
 * the observers told about registered bindings. The collector is not incremental, so calls that
 * take a time budget report that no work is pending. Attribute queries start from an info value
 * obtained for a class, which is freed after its last use.
 */
#include "Runtime/Scripting/Backend/ScriptingGC.h"

#include "Runtime/Scripting/Backend/ScriptingBindingObservers.h"
#include "Runtime/Scripting/Backend/ScriptingCustomAttributes.h"
#include "Runtime/Scripting/Backend/ScriptingArray.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingDomain.h"
#include "Runtime/ScriptingTypes/ScriptingGCHandle.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/Scripting/Backend/Tests/BackendTestScripts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ScriptingGCTests
{
using namespace BackendTestScripts;

class ScriptingGCFixture : public ScriptingTest
{
};

TEST_F(ScriptingGCFixture, NothingIsInProgressWhenCollectingWithABudget)
{
    EXPECT_FALSE(ScriptingGCIsIncremental());
    EXPECT_EQ(ScriptingGCMaxGeneration(), 0);
    EXPECT_FALSE(ScriptingGCCollectALittle());
    for (int64_t budget : {int64_t(0), int64_t(1), int64_t(1000000)})
    {
        SCOPED_TRACE(budget);
        // The answer is false for budgets of 0, 1 and 1000000 alike, so a loop that collects until
        // nothing is left ends after one call.
        EXPECT_FALSE(ScriptingGCCollectIncremental(budget));
    }
    ScriptingGCSetMaxTimeSlice(2500);
    EXPECT_EQ(ScriptingGCGetMaxTimeSlice(), 2500);
    // The time slice is a shared setting, so it is put back to 0 for the tests that follow.
    ScriptingGCSetMaxTimeSlice(0);
}

TEST_F(ScriptingGCFixture, HeapShrinksWhenUnreachableObjectsAreCollected)
{
    ScriptingGCHandle watcher;
    const int64_t before = ScriptingGCGetHeapSize();
    {
        Ref<Dog> dog = ScriptRuntime::New<Dog>();
        watcher.AcquireWeak(dog.GetObject());
        EXPECT_GT(ScriptingGCGetHeapSize(), before);
        EXPECT_EQ(ScriptingGCGetUsedHeapSize(), ScriptingGCGetHeapSize());
    }
    // No safe point is reached first: the collection on its own must free the dog and bring the
    // heap back to exactly its earlier size.
    ScriptingGCCollect();
    EXPECT_EQ(watcher.Resolve(), nullptr);
    EXPECT_EQ(ScriptingGCGetHeapSize(), before);
    watcher.Release();
}

TEST_F(ScriptingGCFixture, AttributesAreConstructedWhenTheInfoHasThem)
{
    ScriptingImagePtr image = ScriptingDomainOpenAssembly(ScriptingGetRootDomain(), "BackendTests.dll");
    ScriptingClassPtr marker = ScriptingClassFromName(image, "BackendTestScripts", "MarkerAttribute");
    ScriptingClassPtr attributeBase = ScriptingClassFromName(ScriptingGetCorlib(), "System", "Attribute");
    ScriptingCustomAttrInfo info = ScriptingCustomAttrsFromClass(Animal::StaticClass());
    ASSERT_NE(info, kScriptingNoCustomAttributes);
    EXPECT_TRUE(ScriptingCustomAttrsHasAttribute(info, marker));
    EXPECT_TRUE(ScriptingCustomAttrsHasAttribute(info, attributeBase)); // derived attributes count
    ScriptingObjectPtr attribute = ScriptingCustomAttrsGetAttribute(info, marker);
    ASSERT_NE(attribute, nullptr);
    EXPECT_EQ(ScriptingObjectGetClass(attribute), marker);
    EXPECT_EQ(ScriptingArrayLength(ScriptingCustomAttrsConstruct(info)), 1);
    ScriptingCustomAttrsFree(info);

    EXPECT_EQ(ScriptingCustomAttrsFromClass(Dog::StaticClass()), kScriptingNoCustomAttributes);
    // A class without attributes yields an empty array and not null, so a caller can loop over it
    // directly, whereas asking for one attribute gives null.
    ScriptingArrayPtr none = ScriptingCustomAttrsConstruct(kScriptingNoCustomAttributes);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(ScriptingArrayLength(none), 0);
    EXPECT_EQ(ScriptingCustomAttrsGetAttribute(kScriptingNoCustomAttributes, marker), nullptr);
}

// Both observers append to this list, so its order is the order in which they were called.
std::vector<std::string> g_Observed;
void FirstObserver(const char* name, const void*)
{
    g_Observed.push_back(std::string("first:") + name);
}
void SecondObserver(const char* name, const void*)
{
    g_Observed.push_back(std::string("second:") + name);
}

// A plain test without the script fixture, since the observers need nothing but a name and a
// pointer they ignore.
TEST(ScriptingBindingObservers, ObserversAreCalledInOrderWhenABindingIsRegistered)
{
    AddScriptingBindingObserver(&FirstObserver);
    AddScriptingBindingObserver(&SecondObserver);
    // One notification must reach both observers in the order they were added, each receiving the
    // same name.
    NotifyScriptingBindingObservers("QuarnEngine.Transform::get_position_Injected", nullptr);
    EXPECT_EQ(g_Observed, (std::vector<std::string>{"first:QuarnEngine.Transform::get_position_Injected",
                                                    "second:QuarnEngine.Transform::get_position_Injected"}));
}
} // namespace ScriptingGCTests
