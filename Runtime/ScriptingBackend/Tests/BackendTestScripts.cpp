/*
 * Registers a small set of script test classes with the runtime and gives tests a fixture built on
 * them. The fixture's set-up triggers the registration, which runs once per process; code outside
 * the fixture can call EnsureRegistered directly. Tear-down runs a collection, so one test's
 * garbage does not pile up into the next.
 */
#include "Runtime/ScriptingBackend/Tests/BackendTestScripts.h"

#include "Runtime/ScriptingBackend/ScriptingGC.h"

namespace BackendTestScripts
{
namespace
{
void Register()
{
    using namespace ScriptRuntime;
    Image* image = RegisterImage("BackendTests.dll");
    const uint32_t kVirtual = kMethodPublic | kMethodVirtual;
    DefineClass<MarkerAttribute>(image, "Tests", "MarkerAttribute").Constructor();
    DefineClass<IGreeter>(image, "Tests", "IGreeter").Method<&IGreeter::Greet>("Greet", kVirtual | kMethodAbstract);
    DefineClass<Point>(image, "Tests", "Point").Field("x", &Point::x).Field("y", &Point::y).Field("tag", &Point::tag);
    DefineClass<Colour>(image, "Tests", "Colour").EnumValue("Red", Colour::Red).EnumValue("Green", Colour::Green);
    DefineClass<EngineObject>(image, "Tests", "EngineObject")
        .Field("m_CachedPtr", &EngineObject::m_CachedPtr, kFieldPrivate);
    // The casts pick one function where the C++ name is overloaded, since &Animal::Speak alone
    // would be ambiguous. Mixed2 is registered as "Mixed", so the script class has two methods of
    // that name.
    DefineClass<Animal>(image, "Tests", "Animal")
        .Attribute<MarkerAttribute>()
        .Field("legs", &Animal::m_Legs)
        .Method<static_cast<int32_t (Animal::*)()>(&Animal::Speak)>("Speak", kVirtual)
        .WithAttribute<MarkerAttribute>()
        .Method<static_cast<int32_t (Animal::*)(int32_t)>(&Animal::Speak)>("Speak")
        .Method<&Animal::OnlyInAnimal>("OnlyInAnimal")
        .Method<static_cast<int32_t (Animal::*)(int32_t)>(&Animal::Overloaded)>("Overloaded")
        .Method<static_cast<int32_t (Animal::*)(float)>(&Animal::Overloaded)>("Overloaded")
        .Method<&Animal::Mixed>("Mixed")
        .Method<&Animal::Mixed2>("Mixed")
        .Method<&Animal::Create>("Create");
    DefineClass<Dog>(image, "Tests", "Dog")
        .Interface<IGreeter>()
        .Field("name", &Dog::m_Name)
        .WithAttribute<MarkerAttribute>()
        .Field("home", &Dog::m_Home)
        .Method<static_cast<int32_t (Dog::*)()>(&Dog::Speak)>("Speak", kVirtual)
        .Method<&Dog::Greet>("Greet", kVirtual | kMethodFinal)
        .Method<static_cast<int32_t (Dog::*)(Ref<System::String>)>(&Dog::Overloaded)>("Overloaded");
    Class* outer = DefineClass<Outer>(image, "Tests", "Outer");
    // Nested classes take an empty namespace and attach to the record returned for the enclosing
    // class, so definitions run from the outside in.
    Class* middle = DefineClass<Middle>(image, "", "Middle").NestedIn(outer);
    DefineClass<Inner>(image, "", "Inner").NestedIn(middle);
}
} // namespace

void EnsureRegistered()
{
    // The initializer of a function-local static runs once, even if several threads arrive
    // together; later calls skip it, so no class is defined twice.
    static const bool s_Registered = []
    {
        ScriptRuntime::Initialize();
        Register();
        return true;
    }();
    (void)s_Registered;
}

void ScriptingTest::SetUp()
{
    EnsureRegistered();
    ScriptingReachSafePoint();
}

void ScriptingTest::TearDown()
{
    ScriptingReachSafePoint();
    ScriptingGCCollect();
}
} // namespace BackendTestScripts
