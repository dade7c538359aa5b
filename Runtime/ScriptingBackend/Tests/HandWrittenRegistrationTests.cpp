// The generated registration of "BackendTests.dll" against the chain written by hand before it (kept here
// until this test has shown they agree), apart from the renames of the naming rule and what the hand-written
// chain left out.
#include "Runtime/ScriptingBackend/Tests/BackendTestScripts.h"
#include "StandIns/ScriptRuntime/Tests/RegistrationComparison.h"

namespace HandWrittenRegistration
{
struct BackendTestsModule;
} // namespace HandWrittenRegistration

// The hand-written chain as it was, changed only where the C++ changed: the engine object base is
// QuarnEngine::Object (its own module), Mixed2 became the instance overload Mixed(float) and the nested
// classes are nested in C++.
template <> struct ScriptRuntime::ScriptRegistration<HandWrittenRegistration::BackendTestsModule>
{
    static void Register(Image* image)
    {
        using namespace ::BackendTestScripts;
        const uint32_t kVirtual = kMethodPublic | kMethodVirtual;
        DefineClass<MarkerAttribute>(image, "Tests", "MarkerAttribute").Constructor();
        DefineClass<IGreeter>(image, "Tests", "IGreeter").Method<&IGreeter::Greet>("Greet", kVirtual | kMethodAbstract);
        DefineClass<Point>(image, "Tests", "Point").Field("x", &Point::x).Field("y", &Point::y).Field("tag", &Point::tag);
        DefineClass<Colour>(image, "Tests", "Colour").EnumValue("Red", Colour::Red).EnumValue("Green", Colour::Green);
        DefineClass<Animal>(image, "Tests", "Animal")
            .Attribute<MarkerAttribute>()
            .Field("legs", &Animal::m_Legs)
            .Method<static_cast<int32_t (Animal::*)()>(&Animal::Speak)>("Speak", kVirtual)
            .WithAttribute<MarkerAttribute>()
            .Method<static_cast<int32_t (Animal::*)(int32_t)>(&Animal::Speak)>("Speak")
            .Method<&Animal::OnlyInAnimal>("OnlyInAnimal")
            .Method<static_cast<int32_t (Animal::*)(int32_t)>(&Animal::Overloaded)>("Overloaded")
            .Method<static_cast<int32_t (Animal::*)(float)>(&Animal::Overloaded)>("Overloaded")
            .Method<static_cast<int32_t (*)(int32_t)>(&Animal::Mixed)>("Mixed")
            .Method<static_cast<int32_t (Animal::*)(float)>(&Animal::Mixed)>("Mixed")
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
        Class* middle = DefineClass<Outer::Middle>(image, "", "Middle").NestedIn(outer);
        DefineClass<Outer::Middle::Inner>(image, "", "Inner").NestedIn(middle);
    }
};

namespace HandWrittenRegistrationTests
{
using namespace RegistrationComparison;
using namespace BackendTestScripts;

TEST(HandWrittenRegistration, BackendTestsModuleMatchesApartFromTheNamingRule)
{
    EnsureRegistered();
    auto generated =
        DescribeAll<MarkerAttribute, IGreeter, Point, Colour, Animal, Dog, Outer, Outer::Middle, Outer::Middle::Inner>();
    std::map<std::string, std::string> handWritten;
    {
        ScopedUnregistered<MarkerAttribute, IGreeter, Point, Colour, Animal, Dog, Outer, Outer::Middle,
                           Outer::Middle::Inner>
            unregistered;
        ScriptRegistration<HandWrittenRegistration::BackendTestsModule>::Register(
            RegisterImage("HandWrittenBackendTests.dll"));
        handWritten = DescribeAll<MarkerAttribute, IGreeter, Point, Colour, Animal, Dog, Outer, Outer::Middle,
                                  Outer::Middle::Inner>();
    }
    Expectations expected;
    expected.renames = {{"Tests.", "BackendTestScripts."},
                        {"Animal::legs", "Animal::m_Legs"},
                        {"Dog::name", "Dog::m_Name"},
                        {"Dog::home", "Dog::m_Home"}};
    // Classes without a script constructor get the implicit one.
    expected.additions = {"method BackendTestScripts.Animal::.ctor()", "method BackendTestScripts.Dog::.ctor()",
                          "method BackendTestScripts.Outer/Middle/Inner::.ctor()",
                          "method BackendTestScripts.Outer/Middle::.ctor()", "method BackendTestScripts.Outer::.ctor()"};
    ExpectSame(handWritten, generated, expected);
}
} // namespace HandWrittenRegistrationTests
