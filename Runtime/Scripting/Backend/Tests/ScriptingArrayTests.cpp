/*
 * Tests that an object stored in a script array stays alive through its slot, and that creation
 * refuses a negative length but accepts zero. A strong handle holds the array while a weak one
 * shows whether the element still exists.
 */
#include "Runtime/Scripting/Backend/ScriptingArray.h"

#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "Runtime/ScriptingTypes/ScriptingGCHandle.h"
#include "Runtime/Scripting/Backend/Tests/BackendTestScripts.h"

#include <gtest/gtest.h>

namespace ScriptingArrayTests
{
using namespace BackendTestScripts;

class ScriptingArrayFixture : public ScriptingTest
{
};

TEST_F(ScriptingArrayFixture, StoredObjectLivesWhileTheArrayHoldsIt)
{
    ScriptingGCHandle arrayHandle;
    ScriptingGCHandle watcher;
    {
        ScriptingArrayPtr array = ScriptingArrayNew(Dog::StaticClass(), 8, 3);
        ASSERT_NE(array, nullptr);
        // The raw pointer goes out of scope with this block, so the strong handle carries the
        // array past the safe point below.
        arrayHandle.AcquireStrong(reinterpret_cast<ScriptingObjectPtr>(array));
        Ref<Dog> dog = ScriptRuntime::New<Dog>();
        watcher.AcquireWeak(dog.GetObject());
        ScriptingArraySetObject(array, 1, dog.GetObject());
        EXPECT_EQ(*ScriptingArrayGetObjectElementAddress(array, 1), dog.GetObject());
        EXPECT_EQ(*ScriptingArrayGetObjectElementAddress(array, 0), nullptr);
    }
    ScriptingReachSafePoint();
    EXPECT_NE(watcher.Resolve(), nullptr); // the array's slot counts

    ScriptingArrayPtr array = reinterpret_cast<ScriptingArrayPtr>(arrayHandle.Resolve());
    // Slot 1 is the dog's last holder, so storing null there must let it die at the next safe
    // point.
    ScriptingArraySetObject(array, 1, nullptr);
    ScriptingReachSafePoint();
    EXPECT_EQ(watcher.Resolve(), nullptr);
    arrayHandle.Release();
    watcher.Release();
}

TEST_F(ScriptingArrayFixture, NoArrayIsMadeWhenTheLengthIsNegative)
{
    EXPECT_EQ(ScriptingArrayNew(Dog::StaticClass(), 8, -1), nullptr);
    ScriptingArrayPtr empty = ScriptingArrayNew(Dog::StaticClass(), 8, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(ScriptingArrayLengthNoNullCheck(empty), 0);
}
} // namespace ScriptingArrayTests
