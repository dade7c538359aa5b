// What the generated registration of TestClasses.h puts in the runtime: the shapes the generator must read
// right, seen through the class records the engine reads.
#include "StandIns/ScriptRuntime/Tests/ScriptRuntimeTestSupport.h"
#include "StandIns/ScriptRuntime/Tests/TestClasses.h"

#include <cstring>

namespace GeneratedRegistrationTests
{
using namespace ScriptRuntime;
using namespace ScriptRuntimeTests;

class GeneratedRegistrationTest : public RuntimeTest
{
};

// Searches the interfaces that the class record itself gives and compares by address, since a
// class has one record. Parents are not visited, so a true result for a derived class means that
// its own list has the interface.
bool ListsInterface(Class* cls, Class* interfaceClass)
{
    for (Class* listed : cls->GetInterfaces())
        if (listed == interfaceClass)
            return true;
    return false;
}

TEST_F(GeneratedRegistrationTest, OverridesAndReimplementedInterfacesResolveToTheDerivedClass)
{
    Class* shape = ClassOf<IShape>();
    Class* polygon = ClassOf<Polygon>();
    Class* square = ClassOf<Square>();
    EXPECT_TRUE(ListsInterface(polygon, shape));
    EXPECT_TRUE(ListsInterface(square, shape)); // re-implemented: Square overrides Corners
    // Masks out the other flags, so the two lines below compare just these bits: Polygon's method
    // must be virtual and final, Square's virtual without final.
    const uint32_t kSealed = kMethodVirtual | kMethodFinal;
    EXPECT_EQ(polygon->FindMethod("Corners", 0)->GetFlags() & kSealed, kSealed); // implements the interface only
    EXPECT_EQ(square->FindMethod("Corners", 0)->GetFlags() & kSealed, kMethodVirtual); // overrides Polygon's
    EXPECT_TRUE(square->FindMethod("Sides", 0)->IsVirtual());

    Ref<Square> object = New<Square>();
    // Starts from the interface's method, as a caller that knows only IShape would, and must
    // arrive at Square's method rather than Polygon's.
    const Method* corners = ResolveVirtualMethod(object.GetObject(), shape->FindMethod("Corners", 0));
    ASSERT_EQ(corners, square->FindMethod("Corners", 0));
    EXPECT_EQ(Unbox<int32_t>(InvokeMethod(corners, object.GetObject(), nullptr, nullptr, nullptr)), 4);
    // The same lookup from a base class method instead of an interface one.
    EXPECT_EQ(ResolveVirtualMethod(object.GetObject(), polygon->FindMethod("Sides", 0)), square->FindMethod("Sides", 0));
}

TEST_F(GeneratedRegistrationTest, RefFieldNamingALaterClassIsTracedAndItsCycleCollected)
{
    Field* simplest = ClassOf<Polygon>()->FindField("m_Simplest");
    ASSERT_NE(simplest, nullptr);
    EXPECT_EQ(simplest->GetType()->GetClass(), ClassOf<Square>()); // registered after Polygon
    GCHandleNumber first, second;
    {
        Ref<Square> a = New<Square>();
        Ref<Square> b = New<Square>();
        // With the two fields set, each object holds the other and nothing else does once the
        // locals go. The collector can free them only if the registration tells it that m_Simplest
        // is a reference.
        a->m_Simplest = b;
        b->m_Simplest = a; // a cycle through the generated field only
        first = NewWeakHandle(a.GetObject());
        second = NewWeakHandle(b.GetObject());
    }
    DrainDeferredReleases();
    EXPECT_NE(GetHandleTarget(first), nullptr); // counting alone keeps a cycle
    CollectGarbage();
    EXPECT_EQ(GetHandleTarget(first), nullptr);
    EXPECT_EQ(GetHandleTarget(second), nullptr);
    FreeHandle(first);
    FreeHandle(second);
}

// Each set of template arguments gets a class record of its own, made once. Both share the name
// "Link`1", where the number is the count of type parameters, so only the generic arguments tell
// the records apart.
TEST_F(GeneratedRegistrationTest, ClassTemplateInstancesRegisterOnFirstUseWithTheirArgumentsAndTracedFields)
{
    Class* ints = ClassOf<Link<int32_t>>();
    Class* floats = ClassOf<Link<float>>();
    ASSERT_NE(ints, nullptr);
    ASSERT_NE(floats, nullptr);
    EXPECT_NE(ints, floats);
    EXPECT_EQ(ints, ClassOf<Link<int32_t>>()); // once per instance
    for (Class* instance : {ints, floats})
    {
        SCOPED_TRACE(instance == ints ? "int" : "float");
        EXPECT_STREQ(instance->GetName(), "Link`1");
        EXPECT_STREQ(instance->GetNamespace(), "ScriptRuntimeTests");
        EXPECT_EQ(instance->GetImage(), FindImage("RuntimeTests.dll"));
        EXPECT_EQ(instance->GetParent(), ClassOf<System::Object>());
        ASSERT_NE(instance->FindField("m_Next"), nullptr);
        // The field must point at the record of the same instance; a Link of int whose m_Next led
        // to the float one would fail here.
        EXPECT_EQ(instance->FindField("m_Next")->GetType()->GetClass(), instance);
        EXPECT_NE(instance->FindMethod("Get", 0), nullptr);
    }
    ASSERT_EQ(ints->GetGenericArguments().size(), 1u);
    EXPECT_EQ(ints->GetGenericArguments()[0], ClassOf<int32_t>());
    EXPECT_EQ(floats->GetGenericArguments()[0], ClassOf<float>());
    // The derived class registered with the module, over the instance it derives from.
    Class* counted = ClassOf<CountedLink>();
    EXPECT_EQ(counted->GetParent(), ints);
    // The class uses two instances at once: it derives from the int one and refers to the float
    // one in a field.
    EXPECT_EQ(counted->FindField("m_Other")->GetType()->GetClass(), floats);
    Ref<CountedLink> made = New<CountedLink>();
    made->m_Value = 7;
    EXPECT_EQ(made->Get(), 7);
    EXPECT_EQ(made->GetClass(), counted);
}

// Each of these two classes needs the other, one as its parent and one as its generic argument.
// The registration has to close that circle on a single record per class, which the comparisons by
// address check.
TEST_F(GeneratedRegistrationTest, ClassDerivingFromAnInstanceOverItselfIsThatInstancesArgument)
{
    Class* self = ClassOf<SelfCounted>();
    Class* base = ClassOf<LastMade<SelfCounted>>();
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->GetParent(), base);
    ASSERT_EQ(base->GetGenericArguments().size(), 1u);
    EXPECT_EQ(base->GetGenericArguments()[0], self);
}

TEST_F(GeneratedRegistrationTest, RefCycleThroughAClassTemplateFieldIsCollected)
{
    GCHandleNumber first, second;
    {
        Ref<CountedLink> a = New<CountedLink>();
        Ref<Link<int32_t>> b = New<Link<int32_t>>();
        // The two objects have different classes, so the cycle is found only if m_Next is traced
        // both in Link itself and as an inherited field of CountedLink.
        a->m_Next = b; // the template's field, inherited
        b->m_Next = a;
        first = NewWeakHandle(a.GetObject());
        second = NewWeakHandle(b.GetObject());
    }
    DrainDeferredReleases();
    EXPECT_NE(GetHandleTarget(first), nullptr); // counting alone keeps a cycle
    CollectGarbage();
    EXPECT_EQ(GetHandleTarget(first), nullptr);
    EXPECT_EQ(GetHandleTarget(second), nullptr);
    FreeHandle(first);
    FreeHandle(second);
}

TEST_F(GeneratedRegistrationTest, NestedTypesAndMarkedNamesRegisterAsDeclared)
{
    Class* outer = ClassOf<Outer>();
    Class* inner = ClassOf<Outer::Inner>();
    Class* kind = ClassOf<Outer::Kind>();
    EXPECT_EQ(inner->GetDeclaringClass(), outer);
    EXPECT_EQ(kind->GetDeclaringClass(), outer);
    // A nested type gives no namespace of its own; its place is known through the declaring class.
    EXPECT_STREQ(inner->GetNamespace(), "");
    EXPECT_EQ(inner->FindField("m_Kind")->GetType()->GetClass(), kind);
    ASSERT_NE(kind->FindField("Fancy"), nullptr);
    // An enumeration member is registered as a static field, and its value is read through the
    // field's address as the one-byte Kind.
    EXPECT_EQ(*static_cast<Outer::Kind*>(kind->FindField("Fancy")->GetStaticAddress()), Outer::Kind::Fancy);
    EXPECT_EQ(kind->GetEnumUnderlyingClass(), GetCorlibClass(CorlibClass::Byte));

    // This name can't be written as a C++ identifier, so the member is called m_CountBackingField
    // and registered under the marked name.
    Field* backing = outer->FindField("<Count>k__BackingField");
    ASSERT_NE(backing, nullptr);
    Ref<Outer> object = New<Outer>();
    object->m_CountBackingField = 9;
    int32_t read = 0;
    // Reads the value as raw bytes at the registered offset, which must therefore count from the
    // start of the object and not from its first field. The 9 comes back only if the offset is
    // that of m_CountBackingField.
    std::memcpy(&read, reinterpret_cast<char*>(object.GetObject()) + backing->GetOffset(), sizeof(read));
    EXPECT_EQ(read, 9);
    // "operator" is a C++ keyword and so can't be an ordinary method name. The method is found
    // under the marked name alone, not under "Operate" as well.
    EXPECT_NE(outer->FindMethod("operator", 0), nullptr);
    EXPECT_EQ(outer->FindMethod("Operate", 0), nullptr);
    EXPECT_STREQ(ClassOf<Loose>()->GetNamespace(), "");
    EXPECT_EQ(FindImage("RuntimeTests.dll")->FindClass("", "Loose"), ClassOf<Loose>());
}

TEST_F(GeneratedRegistrationTest, MarkersAddAttributesConstantsAndHideMembers)
{
    // A class attribute whose typeof argument names a class registered after it.
    System::Object* needs = GetAttribute(ClassOf<Polygon>()->GetAttributeInfo(), ClassOf<RequiresAttribute>());
    ASSERT_NE(needs, nullptr);
    EXPECT_EQ(static_cast<RequiresAttribute*>(needs)->m_Type->GetRuntimeClass(), ClassOf<Square>());
    EXPECT_EQ(static_cast<RequiresAttribute*>(needs)->m_Count, 4);
    // Attributes on a method are kept with the method's record, apart from those of its class.
    System::Object* tag = GetAttribute(ClassOf<Square>()->FindMethod("Sides", 0)->GetAttributeInfo(),
                                       ClassOf<TagAttribute>());
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(static_cast<TagAttribute*>(tag)->m_Text->ToUtf8(), "four");

    Field* constant = ClassOf<Square>()->FindField("kRightAngles");
    ASSERT_NE(constant, nullptr);
    EXPECT_TRUE(constant->IsStatic());
    // The literal flag marks a constant, yet the field still has a static address from which the
    // value can be read.
    EXPECT_NE(constant->GetFlags() & kFieldLiteral, 0u);
    EXPECT_EQ(*static_cast<const int32_t*>(constant->GetStaticAddress()), 4);

    EXPECT_EQ(ClassOf<Holder>()->FindField("m_Hidden"), nullptr); // SCRIPT_HIDDEN
    // Shows that other fields of Holder are registered, so the null above is due to the marker and
    // not to a class without fields.
    EXPECT_NE(ClassOf<Holder>()->FindField("m_Visible"), nullptr);
}
} // namespace GeneratedRegistrationTests
