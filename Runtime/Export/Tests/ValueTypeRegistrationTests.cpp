// The value types' members as the runtime registers them: found by name and called on boxed values, as
// the engine and reflection reach them (the boxed form runs the same code on the value after the header).
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/Core/Vector3.h"

#include "StandIns/ScriptRuntime/Invoke.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <gtest/gtest.h>

#include <string>

namespace ValueTypeRegistrationTests
{
using QuarnEngine::Rect;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

TEST(ValueTypeRegistration, MembersRunOnTheBoxedValueWhenInvokedByName)
{
    ScriptRuntime::Class* rectClass = ScriptRuntime::ClassOf<Rect>();
    ASSERT_NE(rectClass, nullptr);
    const ScriptRuntime::Method* contains = nullptr;
    for (const ScriptRuntime::Method* method : rectClass->GetMethods())
        if (std::string(method->GetName()) == "Contains" && method->GetParamCount() == 1 &&
            method->GetParamType(0)->GetClass() == ScriptRuntime::ClassOf<Vector2>())
            contains = method;
    ASSERT_NE(contains, nullptr);

    ScriptRuntime::Ref<System::Object> boxed = ScriptRuntime::Box(Rect{0, 0, 10, 10});
    struct Case
    {
        Vector2 point;
        bool inside;
    };
    const Case cases[] = {{{5, 5}, true}, {{10, 5}, false}};
    for (const Case& c : cases)
    {
        Vector2 point = c.point;
        void* args[] = {&point};
        System::Exception* exception = nullptr;
        System::Object* result = ScriptRuntime::InvokeMethod(contains, boxed.GetObject(), nullptr, args, &exception);
        ASSERT_EQ(exception, nullptr);
        EXPECT_EQ(ScriptRuntime::Unbox<bool>(result), c.inside);
    }

    // An indexer's refusal comes back as the exception of the call.
    const ScriptRuntime::Method* getItem = ScriptRuntime::ClassOf<Vector3>()->FindMethod("get_Item", 1);
    ASSERT_NE(getItem, nullptr);
    Vector3 value{1, 2, 3};
    for (int32_t index : {2, 3})
    {
        SCOPED_TRACE(index);
        void* args[] = {&index};
        System::Exception* exception = nullptr;
        System::Object* result = ScriptRuntime::InvokeMethod(getItem, nullptr, &value, args, &exception);
        if (index == 2)
            EXPECT_EQ(ScriptRuntime::Unbox<float>(result), 3.0f);
        else
            EXPECT_TRUE(exception != nullptr &&
                        ScriptRuntime::IsInstanceOfClass(exception,
                                                         ScriptRuntime::ClassOf<System::IndexOutOfRangeException>()));
    }
    ScriptRuntime::DrainDeferredReleases();
}
} // namespace ValueTypeRegistrationTests
