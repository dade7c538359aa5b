/*
 * Tests how methods are resolved, described and invoked. The fixture looks up Animal, Dog and the
 * IGreeter interface before each test, and the tests fetch methods from these classes by name and
 * parameter count. Resolving a method for an object gives the override that belongs to the
 * object's class, and invoking makes the same choice. An invoke returns a boxed result, or null
 * together with an exception passed out through a pointer.
 */
#include "Runtime/Scripting/Backend/ScriptingMethod.h"

#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingDomain.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/Scripting/Backend/ScriptingType.h"
#include "Runtime/Scripting/Backend/Tests/BackendTestScripts.h"

#include <gtest/gtest.h>

namespace ScriptingMethodTests
{
using namespace BackendTestScripts;

class ScriptingMethodFixture : public ScriptingTest
{
protected:
    void SetUp() override
    {
        ScriptingTest::SetUp();
        ScriptingImagePtr image = ScriptingDomainOpenAssembly(ScriptingGetRootDomain(), "BackendTests.dll");
        m_Animal = ScriptingClassFromName(image, "BackendTestScripts", "Animal");
        m_Dog = ScriptingClassFromName(image, "BackendTestScripts", "Dog");
        m_Greeter = ScriptingClassFromName(image, "BackendTestScripts", "IGreeter");
        ASSERT_NE(m_Animal, nullptr);
        ASSERT_NE(m_Dog, nullptr);
        ASSERT_NE(m_Greeter, nullptr);
    }

    ScriptingClassPtr m_Animal = nullptr;
    ScriptingClassPtr m_Dog = nullptr;
    ScriptingClassPtr m_Greeter = nullptr;
};

TEST_F(ScriptingMethodFixture, OverrideIsFoundWhenResolvingForTheObjectClass)
{
    ScriptingMethodPtr baseSpeak = ScriptingClassGetMethodWithFlags(m_Animal, "Speak", 0, 0);
    // Limiting the search to Dog guarantees its own override. Were Animal's method returned
    // instead, the comparison below could pass without any override being resolved.
    ScriptingMethodPtr dogSpeak = ScriptingClassGetMethodWithFlags(m_Dog, "Speak", 0, kScriptingMethodThisClassOnly);
    ScriptingMethodPtr speakTimes = ScriptingClassGetMethodWithFlags(m_Animal, "Speak", 1, 0);
    ScriptingMethodPtr greet = ScriptingClassGetMethodByName(m_Greeter, "Greet", 0);
    ASSERT_NE(dogSpeak, nullptr);
    Ref<Dog> dog = ScriptRuntime::New<Dog>();
    Ref<Animal> animal = ScriptRuntime::New<Animal>();

    EXPECT_EQ(ScriptingObjectGetVirtualMethod(dog.GetObject(), baseSpeak), dogSpeak);
    // The same base method stays as it is for a plain Animal, so the outcome depends on the
    // object's class and not on the method passed in.
    EXPECT_EQ(ScriptingObjectGetVirtualMethod(animal.GetObject(), baseSpeak), baseSpeak);
    EXPECT_EQ(ScriptingObjectGetVirtualMethod(dog.GetObject(), speakTimes), speakTimes); // not virtual
    ScriptingMethodPtr implementation = ScriptingObjectGetVirtualMethod(dog.GetObject(), greet);
    ASSERT_NE(implementation, nullptr);
    // An interface method has no body to run, so it must be mapped to the method of the class that
    // implements it, here Dog.
    EXPECT_EQ(ScriptingMethodGetClass(implementation), m_Dog);
    EXPECT_EQ(ScriptingObjectGetVirtualMethod(animal.GetObject(), greet), nullptr); // not implemented
}

TEST_F(ScriptingMethodFixture, ParametersAndResultAreDescribedWhenQueried)
{
    ScriptingMethodPtr speakTimes = ScriptingClassGetMethodWithFlags(m_Animal, "Speak", 1, 0);
    ScriptingMethodPtr create = ScriptingClassGetMethodByName(m_Animal, "Create", 0);
    ScriptingClassPtr int32Class = ScriptingClassFromName(ScriptingGetCorlib(), "System", "Int32");
    EXPECT_STREQ(ScriptingMethodGetName(speakTimes), "Speak");
    EXPECT_EQ(ScriptingMethodGetParamCount(speakTimes), 1);
    EXPECT_EQ(ScriptingTypeGetClass(ScriptingMethodGetParamType(speakTimes, 0)), int32Class);
    EXPECT_EQ(ScriptingTypeGetKind(ScriptingMethodGetParamType(speakTimes, 0)), 0x08);
    // The method has one parameter, so index 1 is just past the end and gives null instead of
    // failing.
    EXPECT_EQ(ScriptingMethodGetParamType(speakTimes, 1), nullptr);
    EXPECT_EQ(ScriptingTypeGetClass(ScriptingMethodGetReturnType(speakTimes)), int32Class);
    EXPECT_TRUE(ScriptingMethodIsInstance(speakTimes));
    // Create is static, so it counts as a method without an instance.
    EXPECT_FALSE(ScriptingMethodIsInstance(create));
    EXPECT_FALSE(ScriptingTypeIsByRef(ScriptingMethodGetParamType(speakTimes, 0)));
    EXPECT_FALSE(ScriptingTypeIsOutParameter(ScriptingMethodGetParamType(speakTimes, 0)));
}

TEST_F(ScriptingMethodFixture, ResultIsBoxedWhenAVirtualMethodIsInvoked)
{
    ScriptingMethodPtr baseSpeak = ScriptingClassGetMethodWithFlags(m_Animal, "Speak", 0, 0);
    Ref<Dog> dog = ScriptRuntime::New<Dog>();
    ScriptingExceptionPtr exception = nullptr;
    // Animal's method is passed in but the target is a Dog, so Dog's override runs and the value
    // below is 2. No arguments are needed, hence the null array and the count of 0.
    ScriptingObjectPtr result =
        ScriptingMethodInvoke(baseSpeak, dog.GetObject(), nullptr, nullptr, 0, &exception, false);
    EXPECT_EQ(exception, nullptr);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(ScriptingObjectGetClass(result), ScriptingClassFromName(ScriptingGetCorlib(), "System", "Int32"));
    // Unboxing gives a pointer to the value inside the box, so it is cast to the exact type
    // checked on the line above before it is read.
    EXPECT_EQ(*static_cast<int32_t*>(ScriptingObjectUnbox(result)), 2);
}

TEST_F(ScriptingMethodFixture, InvokeHandsBackTheExceptionWhenTheTargetDoesNotMatch)
{
    ScriptingMethodPtr dogSpeak = ScriptingClassGetMethodWithFlags(m_Dog, "Speak", 0, kScriptingMethodThisClassOnly);
    Ref<Animal> animal = ScriptRuntime::New<Animal>();
    ScriptingExceptionPtr exception = nullptr;
    // An Animal is not a Dog, so the call is refused. The error comes back through the pointer
    // with a null result, and a caller has to look at the exception to learn of the failure.
    EXPECT_EQ(ScriptingMethodInvoke(dogSpeak, animal.GetObject(), nullptr, nullptr, 0, &exception, false), nullptr);
    ASSERT_NE(exception, nullptr);
    // The exception is itself a script object, so after a cast its class can be asked for like
    // that of other objects.
    EXPECT_STREQ(ScriptingClassGetName(ScriptingObjectGetClass(reinterpret_cast<ScriptingObjectPtr>(exception))),
                 "ArgumentException");
}
TEST_F(ScriptingMethodFixture, ReflectionObjectGivesItsMethodAndOtherObjectsGiveNone)
{
    ScriptingMethodPtr speak = ScriptingClassGetMethodWithFlags(m_Animal, "Speak", 0, 0);
    ASSERT_NE(speak, nullptr);
    ScriptRuntime::Ref<System::Reflection::MethodInfo> info = System::Reflection::MethodInfo::For(speak);
    // The round trip must end at the same method pointer it started from, not at an equal copy.
    EXPECT_EQ(ScriptingMethodFromReflectionObject(info.GetObject()), speak);
    ScriptRuntime::Ref<Dog> dog = ScriptRuntime::New<Dog>();
    // An object that does not describe a method gives null, and so does a null object, so callers
    // can pass one in without testing its class first.
    EXPECT_EQ(ScriptingMethodFromReflectionObject(dog.GetObject()), nullptr);
    EXPECT_EQ(ScriptingMethodFromReflectionObject(nullptr), nullptr);
}
} // namespace ScriptingMethodTests
