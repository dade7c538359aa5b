/*
 * Checks the reflection side of the script runtime: finding class, field and method records by
 * name, walking bases and interfaces, resolving virtual calls, reading attributes and spelling
 * type names. Records are compared by pointer, so the tests rely on the runtime keeping one record
 * per class, whether it is reached through an image search or through ClassOf. Each test calls
 * EnsureRuntime before its first lookup. The expected names, counts and defaults come from the
 * Sample classes, so a change to those classes has to be matched here.
 */
#include "StandIns/ScriptRuntime/Tests/SampleBehaviour.h"
#include "StandIns/ScriptRuntime/Tests/ScriptRuntimeTestSupport.h"

#include <cstring>

using namespace ScriptRuntime;
using ScriptRuntimeTests::EnsureRuntime;

TEST(Class, ClassesFieldsAndMethodsAreFoundByName)
{
    EnsureRuntime();
    Image* image = FindImage("Game.dll");
    // ASSERT rather than EXPECT, because the lines below dereference the pointer and a null would
    // crash the whole test program instead of failing one test.
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(FindImage("Game"), image);
    Class* mover = image->FindClass("Sample", "Mover");
    ASSERT_EQ(mover, ClassOf<Sample::Mover>());
    EXPECT_STREQ(mover->GetName(), "Mover");
    EXPECT_STREQ(mover->GetNamespace(), "Sample");
    EXPECT_EQ(mover->GetImage(), image);
    EXPECT_EQ(mover->GetParent(), ClassOf<Sample::Behaviour>());
    EXPECT_EQ(image->FindClass("Sample", "Nope"), nullptr);
    // Name and namespace must both match: "Mover" exists, but not in "Other".
    EXPECT_EQ(image->FindClass("Other", "Mover"), nullptr);

    Field* speed = mover->FindField("m_Speed");
    ASSERT_NE(speed, nullptr);
    EXPECT_EQ(speed->GetType()->GetClass(), GetCorlibClass(CorlibClass::Single));
    EXPECT_EQ(speed->GetType()->GetKind(), kTypeR4);
    EXPECT_EQ(mover->FindField("m_Follow")->GetType()->GetClass(), mover);
    EXPECT_EQ(mover->FindField("m_State")->GetType()->GetClass(), ClassOf<Sample::MoverState>());
    EXPECT_EQ(mover->FindField("m_UpdateCount")->GetFlags() & 0x7u, static_cast<uint32_t>(kFieldPrivate)); // access bits
    EXPECT_TRUE(mover->FindField("s_Registry")->IsStatic());
    EXPECT_EQ(mover->FindField("m_Enabled"), nullptr); // declared by the base: own fields only

    // A parameter count of -1 matches any count, so the name alone finds the method. With a count
    // given it must agree: SetSpeed takes one parameter, so asking for 2 further down gives null.
    Method* setSpeed = mover->FindMethod("SetSpeed", -1);
    ASSERT_NE(setSpeed, nullptr);
    EXPECT_EQ(setSpeed->GetParamCount(), 1);
    EXPECT_EQ(setSpeed->GetParamType(0)->GetClass(), GetCorlibClass(CorlibClass::Single));
    // An index past the last parameter gives null instead of raising.
    EXPECT_EQ(setSpeed->GetParamType(1), nullptr);
    EXPECT_EQ(setSpeed->GetReturnType()->GetClass(), GetCorlibClass(CorlibClass::Void));
    EXPECT_EQ(mover->FindMethod("SetSpeed", 2), nullptr);
    EXPECT_TRUE(mover->FindMethod("Update", 0)->IsVirtual());

    Method* tryGet = mover->FindMethod("TryGetFollowed", 1);
    EXPECT_TRUE(tryGet->GetParamType(0)->IsByRef());
    EXPECT_TRUE(tryGet->GetParamType(0)->IsOutParameter());
    EXPECT_EQ(tryGet->GetReturnType()->GetClass(), GetCorlibClass(CorlibClass::Boolean));
}

// The second argument of IsSubclassOf decides whether interfaces count. Mover therefore passes for
// IMovable with true and fails with false, while the base class checks hold without it.
TEST(Class, SubclassTestsFollowBasesAndInterfaces)
{
    EnsureRuntime();
    Class* mover = ClassOf<Sample::Mover>();
    Class* movable = ClassOf<Sample::IMovable>();
    EXPECT_TRUE(mover->IsSubclassOf(ClassOf<QuarnEngine::Object>(), false));
    EXPECT_TRUE(mover->IsSubclassOf(GetCorlibClass(CorlibClass::Object), false));
    EXPECT_TRUE(mover->IsSubclassOf(movable, true));
    EXPECT_FALSE(mover->IsSubclassOf(movable, false));
    // The relation runs one way only: a base is no subclass of its derived class, even with
    // interfaces allowed.
    EXPECT_FALSE(ClassOf<Sample::Behaviour>()->IsSubclassOf(mover, true));
    EXPECT_TRUE(movable->IsInterface());
    EXPECT_TRUE(ClassOf<Sample::Vector2>()->IsValueType());
    EXPECT_TRUE(ClassOf<Sample::Vector2>()->IsBlittable());
    EXPECT_TRUE(ClassOf<Sample::MoverState>()->IsEnum());
    EXPECT_EQ(ClassOf<Sample::MoverState>()->GetEnumUnderlyingClass(), GetCorlibClass(CorlibClass::Int32));
    EXPECT_EQ(ClassOf<Sample::Vector2>()->GetValueSize(), 8);
}

TEST(Class, VirtualMethodResolvesToTheOverrideOfTheObjectsClass)
{
    EnsureRuntime();
    Ref<Sample::Mover> mover = New<Sample::Mover>();
    Method* baseUpdate = ClassOf<Sample::Behaviour>()->FindMethod("Update", 0);
    Method* moverUpdate = ClassOf<Sample::Mover>()->FindMethod("Update", 0);
    // Resolving only looks up the record and runs nothing, which is why the update count below is
    // exactly 1 after the single invoke.
    EXPECT_EQ(ResolveVirtualMethod(mover.GetObject(), baseUpdate), moverUpdate);

    Method* interfaceMethod = ClassOf<Sample::IMovable>()->FindMethod("GetPosition", 0);
    EXPECT_EQ(ResolveVirtualMethod(mover.GetObject(), interfaceMethod),
              ClassOf<Sample::Mover>()->FindMethod("GetPosition", 0));
    Ref<Sample::Counter> counter = New<Sample::Counter>();
    EXPECT_EQ(ResolveVirtualMethod(counter.GetObject(), interfaceMethod), nullptr); // not implemented

    // A non-virtual method stays itself.
    Method* setSpeed = ClassOf<Sample::Mover>()->FindMethod("SetSpeed", 1);
    EXPECT_EQ(ResolveVirtualMethod(mover.GetObject(), setSpeed), setSpeed);

    // Calling the base record on the derived object runs the override, as a C++ call does.
    InvokeMethod(baseUpdate, mover.GetObject(), nullptr, nullptr, nullptr);
    EXPECT_EQ(mover->GetUpdateCount(), 1);
    // The interface record dispatches through the interface.
    System::Object* position = InvokeMethod(interfaceMethod, mover.GetObject(), nullptr, nullptr, nullptr);
    ASSERT_NE(position, nullptr);
    // The invoke hands the Vector2 back boxed, so it has to be unboxed before x can be read. The
    // position belongs to the mover as it stands after the Update above.
    EXPECT_EQ(Unbox<Sample::Vector2>(position).x, 1.0f);
}

TEST(Class, AttributesAreQueriedAndConstructedPerElement)
{
    EnsureRuntime();
    Field* speed = ClassOf<Sample::Mover>()->FindField("m_Speed");
    int32_t info = speed->GetAttributeInfo();
    // An info value of 0 or more names an attribute list and -1 stands for none, as the m_Position
    // check below shows.
    ASSERT_GE(info, 0);
    EXPECT_TRUE(AttributesContain(info, ClassOf<Sample::SerializeField>()));
    EXPECT_TRUE(AttributesContain(info, ClassOf<System::Attribute>())); // derived classes count
    EXPECT_FALSE(AttributesContain(-1, ClassOf<System::Attribute>()));
    System::Object* range = GetAttribute(info, ClassOf<Sample::RangeAttribute>());
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(static_cast<Sample::RangeAttribute*>(range)->m_Max, 10.0f);
    ArrayObject* all = ConstructAttributes(info);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->GetLength(), 2);
    // Even for -1 the result is an empty array and not null, so callers can read its length
    // without a check.
    EXPECT_EQ(ConstructAttributes(-1)->GetLength(), 0);
    EXPECT_EQ(ClassOf<Sample::Mover>()->FindField("m_Position")->GetAttributeInfo(), -1);
    // Comes after the last use of range and all, which are plain pointers and not Refs holding the
    // objects.
    DrainDeferredReleases();
}

TEST(Class, TypeNamesAndKindsFollowTheRuntimeEncoding)
{
    EnsureRuntime();
    struct Case
    {
        Class* cls;
        uint8_t kind;
        const char* name;
    };
    const Case cases[] = {
        {ClassOf<int32_t>(), kTypeI4, "System.Int32"},
        {ClassOf<bool>(), kTypeBoolean, "System.Boolean"},
        {ClassOf<System::String>(), kTypeString, "System.String"},
        {ClassOf<System::Object>(), kTypeObject, "System.Object"},
        {ClassOf<Sample::Vector2>(), kTypeValueType, "Sample.Vector2"},
        {ClassOf<Sample::Mover>(), kTypeClass, "Sample.Mover"},
        {ClassOf<System::Array<int32_t>>(), kTypeSZArray, "System.Int32[]"},
        {ClassOf<System::Collections::Generic::List<float>>(), kTypeClass,
         "System.Collections.Generic.List`1<System.Single>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.cls->GetType()->GetKind(), c.kind);
        char* name = GetTypeName(c.cls->GetType());
        // EXPECT does not leave the loop body on a mismatch, so FreeText below still runs for
        // every name.
        EXPECT_STREQ(name, c.name);
        FreeText(name);
    }
    char* qualified = GetTypeAssemblyQualifiedName(ClassOf<Sample::Mover>()->GetType());
    // The assembly part is the image name without its ".dll" ending.
    EXPECT_STREQ(qualified, "Sample.Mover, Game");
    FreeText(qualified);
    Class* list = ClassOf<System::Collections::Generic::List<float>>();
    // The short name carries the number of type parameters after the backtick but not the
    // arguments, which appear only in the full type name tested above.
    EXPECT_STREQ(list->GetName(), "List`1");
    EXPECT_EQ(list->GetImage(), GetCorlib());
    EXPECT_EQ(ClassOf<System::Collections::Generic::List<float>>(), list); // one record per instance
}

TEST(Class, RegisteringAClassTwiceKeepsTheFirstRecord)
{
    EnsureRuntime();
    // Fetched before the second registration, so that there is a first record to keep and to
    // compare with.
    Class* before = ClassOf<Sample::Counter>();
    // Capturing starts just before the call and ends just after it, so the log holds only what
    // DefineClass printed. The warning is matched by a fragment, which leaves the rest of its
    // wording free to change.
    testing::internal::CaptureStdout();
    Class* again = DefineClass<Sample::Counter>(FindImage("Game"), "Sample", "Counter");
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(again, before);
    EXPECT_NE(log.find("registered twice"), std::string::npos);
}
