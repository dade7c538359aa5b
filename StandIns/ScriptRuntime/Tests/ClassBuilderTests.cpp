// What ClassBuilder checks in a registration it is given (hand-written here on purpose: generated chains
// never carry these mistakes) and how it reads parameter kinds from C++ signatures.
#include "StandIns/ScriptRuntime/Tests/ScriptRuntimeTestSupport.h"

#include <string>

namespace ClassBuilderTestsCpp
{
using ScriptRuntime::Out;

class IProbe
{
    SCRIPT_INTERFACE(IProbe)

public:
    virtual int32_t Probe() = 0;
};

class Base : public System::Object
{
    SCRIPT_CLASS(Base, System::Object)

public:
    virtual int32_t Act() { return 1; }
    int32_t Direct() { return 2; }
};

class Derived : public Base, public IProbe
{
    SCRIPT_CLASS(Derived, Base)

public:
    int32_t Act() override { return 3; }
    int32_t Probe() override { return 4; }
    int32_t Act(int32_t times) { return times; } // same name, other parameters: overrides nothing
};

class Parameters : public System::Object
{
    SCRIPT_CLASS(Parameters, System::Object)

public:
    bool Get(Out<int32_t> result, int32_t& doubled)
    {
        result = 7;
        doubled *= 2;
        return true;
    }
};
} // namespace ClassBuilderTestsCpp

namespace ClassBuilderTests
{
using namespace ScriptRuntime;
using namespace ClassBuilderTestsCpp;

TEST(ClassBuilder, VirtualFlagFollowsCppAndRegisteredBasesAndMismatchesAreReported)
{
    ScriptRuntimeTests::EnsureRuntime();
    testing::internal::CaptureStdout();
    Image* image = RegisterImage("ClassBuilderTests.dll");
    DefineClass<IProbe>(image, "Checks", "IProbe")
        .Method<&IProbe::Probe>("Probe", kMethodPublic | kMethodVirtual | kMethodAbstract);
    DefineClass<Base>(image, "Checks", "Base")
        .Method<&Base::Act>("Act", kMethodPublic)                      // virtual in C++, flag missing
        .Method<&Base::Direct>("Direct", kMethodPublic | kMethodVirtual); // flag on a direct call
    DefineClass<Derived>(image, "Checks", "Derived")
        .Interface<IProbe>()
        .Method<static_cast<int32_t (Derived::*)()>(&Derived::Act)>("Act", kMethodPublic)
        .Method<&Derived::Probe>("Probe", kMethodPublic)
        .Method<static_cast<int32_t (Derived::*)(int32_t)>(&Derived::Act)>("Act", kMethodPublic);
    std::string log = testing::internal::GetCapturedStdout();

    struct Case
    {
        const char* expected;
    };
    const Case cases[] = {
        {"Script method Checks.Base.Act is virtual in C++ but registered without kMethodVirtual; it is made virtual"},
        {"Script method Checks.Base.Direct is registered virtual but C++ calls it directly"},
        {"Script method Checks.Derived.Act overrides Checks.Base.Act but is registered without kMethodVirtual"},
        {"Script method Checks.Derived.Probe overrides Checks.IProbe.Probe but is registered without kMethodVirtual"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        EXPECT_NE(log.find(c.expected), std::string::npos) << log;
    }
    EXPECT_EQ(log.find("Checks.Derived.Act is"), std::string::npos) << "Act(int) overrides nothing: " << log;

    Class* derived = ClassOf<Derived>();
    EXPECT_TRUE(ClassOf<Base>()->FindMethod("Act", 0)->IsVirtual());
    EXPECT_TRUE(ClassOf<Base>()->FindMethod("Direct", 0)->IsVirtual()); // reported, kept as registered
    EXPECT_TRUE(derived->FindMethod("Act", 0)->IsVirtual());
    EXPECT_TRUE(derived->FindMethod("Probe", 0)->IsVirtual());
    EXPECT_FALSE(derived->FindMethod("Act", 1)->IsVirtual());

    // Made virtual, the override is what the engine's virtual lookup finds.
    Ref<Derived> object = New<Derived>();
    EXPECT_EQ(ResolveVirtualMethod(object.GetObject(), ClassOf<Base>()->FindMethod("Act", 0)),
              derived->FindMethod("Act", 0));
}

TEST(ClassBuilder, OutParametersAreOutAndReferencesStayByReference)
{
    ScriptRuntimeTests::EnsureRuntime();
    DefineClass<Parameters>(RegisterImage("ClassBuilderTests.dll"), "Checks", "Parameters")
        .Method<&Parameters::Get>("Get");
    Method* get = ClassOf<Parameters>()->FindMethod("Get", 2);
    ASSERT_NE(get, nullptr);
    EXPECT_TRUE(get->GetParamType(0)->IsOutParameter());
    EXPECT_TRUE(get->GetParamType(1)->IsByRef());
    EXPECT_FALSE(get->GetParamType(1)->IsOutParameter());
    EXPECT_EQ(get->GetParamType(0)->GetClass(), GetCorlibClass(CorlibClass::Int32));

    Ref<Parameters> object = New<Parameters>();
    int32_t result = 0;
    int32_t doubled = 5;
    void* args[] = {&result, &doubled};
    System::Exception* exception = nullptr;
    EXPECT_TRUE(Unbox<bool>(InvokeMethod(get, object.GetObject(), nullptr, args, &exception)));
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(result, 7);
    EXPECT_EQ(doubled, 10);

    // Script code calls it as C# does: the wrapper where C# writes `out`.
    int32_t direct = 0;
    object->Get(Out(direct), doubled);
    EXPECT_EQ(direct, 7);
    DrainDeferredReleases();
}
} // namespace ClassBuilderTests
