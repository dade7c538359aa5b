// What ClassBuilder checks in a registration it is given (hand-written here on purpose: generated chains
// never carry these mistakes) and how it reads parameter kinds from C++ signatures.
#include "StandIns/ScriptRuntime/Tests/ScriptRuntimeTestSupport.h"

#include "StandIns/ScriptRuntime/FastInvoke.h"
#include "StandIns/ScriptRuntime/ResolvedInstanceCall.h"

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
// Steps of a class chain whose C++ overrides say which class's Step ran.
class Walker : public System::Object
{
    SCRIPT_CLASS(Walker, System::Object)

public:
    static inline std::string s_Steps;
    virtual void Step() { s_Steps += 'W'; }
    void Stand() { s_Steps += 'S'; }
};

class Runner : public Walker
{
    SCRIPT_CLASS(Runner, Walker)

public:
    void Step() override { s_Steps += 'R'; }
};

class Jogger : public Runner // overrides nothing
{
    SCRIPT_CLASS(Jogger, Runner)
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

// A call resolved for an object reaches what its class's virtual call reaches, whichever class the
// method was found on, and keeps the method's name and class; a direct call resolves to itself.
TEST(ClassBuilder, ResolvedInstanceCallsReachTheObjectsOwnOverride)
{
    ScriptRuntimeTests::EnsureRuntime();
    Image* image = RegisterImage("ClassBuilderTests.dll");
    DefineClass<Walker>(image, "Checks", "Walker")
        .Method<&Walker::Step>("Step", kMethodPublic | kMethodVirtual)
        .Method<&Walker::Stand>("Stand", kMethodPublic);
    DefineClass<Runner>(image, "Checks", "Runner").Method<&Runner::Step>("Step", kMethodPublic | kMethodVirtual);
    DefineClass<Jogger>(image, "Checks", "Jogger");
    const Method* walkerStep = ClassOf<Walker>()->FindMethod("Step", 0);
    const Method* runnerStep = ClassOf<Runner>()->FindMethod("Step", 0);
    const Method* stand = ClassOf<Walker>()->FindMethod("Stand", 0);
    ASSERT_NE(walkerStep, nullptr);
    ASSERT_NE(runnerStep, nullptr);
    ASSERT_NE(stand, nullptr);
    Ref<Walker> walker = New<Walker>();
    Ref<Runner> runner = New<Runner>();
    Ref<Jogger> jogger = New<Jogger>();

    struct Case
    {
        const char* name;
        System::Object* target;
        const Method* method;
        const char* expected; // the class whose function ran
        bool resolvedToItself;
    };
    const Case cases[] = {
        {"the class's own", walker.GetObject(), walkerStep, "W", false},
        {"an override through the base's method", runner.GetObject(), walkerStep, "R", false},
        {"the override's own method", runner.GetObject(), runnerStep, "R", false},
        {"inherited override", jogger.GetObject(), walkerStep, "R", false},
        {"a direct call", runner.GetObject(), stand, "S", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(IsFastInstanceCall(c.method, c.target));
        const Method* resolved = ResolveInstanceCall(c.method, c.target);
        ASSERT_NE(resolved, nullptr);
        EXPECT_EQ(resolved == c.method, c.resolvedToItself);
        EXPECT_STREQ(resolved->GetName(), c.method->GetName());
        EXPECT_EQ(resolved->GetClass(), c.method->GetClass());
        EXPECT_EQ(resolved->GetParamCount(), 0);
        EXPECT_EQ(ResolveInstanceCall(c.method, c.target), resolved); // made once
        const PlainCallFn call = GetPlainCall(resolved);
        ASSERT_NE(call, nullptr);
        Walker::s_Steps.clear();
        call(c.target);
        EXPECT_EQ(Walker::s_Steps, c.expected);
        // Its invoker makes the same call.
        Walker::s_Steps.clear();
        System::Exception* exception = nullptr;
        InvokeMethod(resolved, c.target, nullptr, nullptr, &exception);
        EXPECT_EQ(exception, nullptr);
        EXPECT_EQ(Walker::s_Steps, c.expected);
    }
    // One function for one method, whichever object it was resolved for.
    EXPECT_EQ(ResolveInstanceCall(walkerStep, runner.GetObject()), ResolveInstanceCall(walkerStep, jogger.GetObject()));
    EXPECT_NE(ResolveInstanceCall(walkerStep, runner.GetObject()), ResolveInstanceCall(walkerStep, walker.GetObject()));
    DrainDeferredReleases();
}
} // namespace ClassBuilderTests
