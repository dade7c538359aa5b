// The generated registration against the chains written by hand before it (kept here until this test has
// shown they agree): the same classes, fields and offsets, methods with flags and parameter kinds, and
// interfaces, apart from the renames of the naming rule and what the hand-written chains left out.
#include "StandIns/ScriptRuntime/Tests/RegistrationComparison.h"
#include "StandIns/ScriptRuntime/Tests/SampleBehaviour.h"
#include "StandIns/ScriptRuntime/Tests/ScriptRuntimeTestSupport.h"
#include "StandIns/ScriptRuntime/Tests/TestClasses.h"

namespace HandWrittenRegistration
{
// Two tag types select specialisations of ScriptRegistration, and each specialisation defines its
// group of classes into the image it is given. Each test first takes a text description of the
// classes as they are registered on entry. It then runs the matching chain while a
// ScopedUnregistered over the same classes is alive, and describes them again. The two
// descriptions meet in ExpectSame, together with the differences that are allowed. The order
// matters because both registrations describe the same C++ types.
struct SampleModule;
// The tags need no definition: they serve only as template arguments, for which an incomplete type
// is enough.
struct RuntimeTestsModule;
} // namespace HandWrittenRegistration

// The hand-written chains as they were, changed only where the C++ changed: the out mask went with Out<T>,
// the engine object base became QuarnEngine::Object (its own module), SerializeFieldAttribute is SerializeField.
template <> struct ScriptRuntime::ScriptRegistration<HandWrittenRegistration::SampleModule>
{
    static void Register(Image* image)
    {
        using namespace ::Sample;
        // Carries the public flag as well, so the calls that pass kVirtual need not add it.
        const uint32_t kVirtual = kMethodPublic | kMethodVirtual;

        DefineClass<SerializeField>(image, "Sample", "SerializeField").Constructor();
        // The constructor takes the two bounds that Mover passes below, 0 and 10. No fields are
        // listed here, which is why m_Min and m_Max appear among the expected additions.
        DefineClass<RangeAttribute>(image, "Sample", "RangeAttribute").Constructor<&RangeAttribute::Ctor>();
        // No constructor is named, so the implicit one counts as an addition. m_Enabled already
        // carries its C++ name and needs no rename.
        DefineClass<Behaviour>(image, "Sample", "Behaviour")
            .Field("m_Enabled", &Behaviour::m_Enabled)
            .Method<&Behaviour::Update>("Update", kVirtual);
        DefineClass<Vector2>(image, "Sample", "Vector2").Field("x", &Vector2::x).Field("y", &Vector2::y);
        DefineClass<MoverState>(image, "Sample", "MoverState")
            .EnumValue("Idle", MoverState::Idle)
            .EnumValue("Moving", MoverState::Moving)
            .EnumValue("Arrived", MoverState::Arrived);
        DefineClass<IMovable>(image, "Sample", "IMovable")
            .Method<&IMovable::GetPosition>("GetPosition", kVirtual | kMethodAbstract);
        DefineClass<WaitForSeconds>(image, "Sample", "WaitForSeconds")
            .Field("m_Seconds", &WaitForSeconds::m_Seconds)
            .Constructor<&WaitForSeconds::Ctor>();
        // The interface and both attributes named here are defined further up. GetPosition is
        // virtual and final, the form C# gives a non-virtual method that implements an interface
        // member. The script names of the fields drop the C++ prefix, so each has an entry in the
        // rename list.
        DefineClass<Mover>(image, "Sample", "Mover")
            .Interface<IMovable>()
            .Field("speed", &Mover::m_Speed)
            .WithAttribute<SerializeField>()
            .WithAttribute<RangeAttribute>(0.0f, 10.0f)
            .Field("position", &Mover::m_Position)
            .Field("state", &Mover::m_State)
            .Field("follow", &Mover::m_Follow)
            .Field("displayName", &Mover::m_DisplayName)
            .Field("convoy", &Mover::m_Convoy)
            .Field("moved", &Mover::m_Moved)
            .Field("updateCount", &Mover::m_UpdateCount, kFieldPrivate)
            .StaticField("registry", &Mover::s_Registry)
            .Constructor()
            .Method<&Mover::Awake>("Awake", kMethodPrivate)
            .Method<&Mover::Update>("Update", kVirtual)
            .Method<&Mover::GetPosition>("GetPosition", kVirtual | kMethodFinal)
            .Method<&Mover::SetSpeed>("SetSpeed")
            .Method<&Mover::TryGetFollowed>("TryGetFollowed", kMethodPublic)
            .Method<&Mover::Fail>("Fail")
            .Method<&Mover::LeaveRegistry>("LeaveRegistry")
            .Method<&Mover::Patrol>("Patrol")
            .Method<&Mover::Turn>("Turn", kMethodPrivate);
        DefineClass<Counter>(image, "Sample", "Counter")
            .Field("total", &Counter::m_Total)
            .Method<&Counter::OnMoved>("OnMoved");
    }
};

template <> struct ScriptRuntime::ScriptRegistration<HandWrittenRegistration::RuntimeTestsModule>
{
    static void Register(Image* image)
    {
        using namespace ::ScriptRuntimeTests;
        // The script namespace is "Tests" while the C++ one is ScriptRuntimeTests, so the classes
        // need renames as well as their fields.
        DefineClass<Node>(image, "Tests", "Node")
            .Field("next", &Node::m_Next)
            .Field("any", &Node::m_Any)
            .Field("id", &Node::m_Id)
            .Constructor<&Node::Ctor>();
        DefineClass<Holder>(image, "Tests", "Holder").Field("visible", &Holder::m_Visible);
    }
};

namespace HandWrittenRegistrationTests
{
using namespace RegistrationComparison;

TEST(HandWrittenRegistration, SampleModuleMatchesApartFromTheNamingRule)
{
    // A plain TEST has no fixture to start the runtime, so this comes before anything that touches
    // a class.
    ScriptRuntimeTests::EnsureRuntime();
    using namespace Sample;
    // Must be taken before the scope below, while the generated registration is still the one in
    // force. The same class list stands here, in the scope and in the second description, so a
    // change to one belongs in all three.
    auto generated = DescribeAll<SerializeField, RangeAttribute, Behaviour, Vector2, MoverState, IMovable,
                                 WaitForSeconds, Mover, Counter>();
    // Declared outside the block so that the strings outlive the hand-written registration.
    std::map<std::string, std::string> handWritten;
    {
        ScopedUnregistered<SerializeField, RangeAttribute, Behaviour, Vector2, MoverState, IMovable, WaitForSeconds,
                           Mover, Counter>
            unregistered;
        // The image name differs from that of the generated module.
        ScriptRegistration<HandWrittenRegistration::SampleModule>::Register(RegisterImage("HandWrittenSample.dll"));
        handWritten = DescribeAll<SerializeField, RangeAttribute, Behaviour, Vector2, MoverState, IMovable,
                                  WaitForSeconds, Mover, Counter>();
    }
    Expectations expected;
    // Each pair runs from the hand-written name to the generated one, the same order in which
    // ExpectSame takes the two maps.
    expected.renames = {{"Sample.Mover::speed", "Sample.Mover::m_Speed"},
                        {"Sample.Mover::position", "Sample.Mover::m_Position"},
                        {"Sample.Mover::state", "Sample.Mover::m_State"},
                        {"Sample.Mover::follow", "Sample.Mover::m_Follow"},
                        {"Sample.Mover::displayName", "Sample.Mover::m_DisplayName"},
                        {"Sample.Mover::convoy", "Sample.Mover::m_Convoy"},
                        {"Sample.Mover::moved", "Sample.Mover::m_Moved"},
                        {"Sample.Mover::updateCount", "Sample.Mover::m_UpdateCount"},
                        {"Sample.Mover::registry", "Sample.Mover::s_Registry"},
                        {"Sample.Counter::total", "Sample.Counter::m_Total"}};
    // Every data member registers; classes without a script constructor get the implicit one; the private
    // update count is read through a method now.
    expected.additions = {"field Sample.RangeAttribute::m_Max", "field Sample.RangeAttribute::m_Min",
                          "method Sample.Behaviour::.ctor()", "method Sample.Counter::.ctor()",
                          "method Sample.Mover::GetUpdateCount()"};
    ExpectSame(handWritten, generated, expected);
    EXPECT_NE(FindImage("Game.dll"), nullptr); // was "Assembly-CSharp.dll"
}

TEST(HandWrittenRegistration, RuntimeTestsModuleMatchesApartFromTheNamingRule)
{
    ScriptRuntimeTests::EnsureRuntime();
    using namespace ScriptRuntimeTests;
    auto generated = DescribeAll<Node, Holder>();
    std::map<std::string, std::string> handWritten;
    {
        ScopedUnregistered<Node, Holder> unregistered;
        ScriptRegistration<HandWrittenRegistration::RuntimeTestsModule>::Register(
            RegisterImage("HandWrittenRuntimeTests.dll"));
        handWritten = DescribeAll<Node, Holder>();
    }
    Expectations expected;
    // These pairs are name fragments, so one entry can need two of them: Tests.Node::next becomes
    // ScriptRuntimeTests.Node::m_Next. "Tests.Node" is also the tail of its own replacement, so
    // applying that pair twice would lengthen the name again.
    expected.renames = {{"Tests.Node", "ScriptRuntimeTests.Node"},   {"Tests.Holder", "ScriptRuntimeTests.Holder"},
                        {"Node::next", "Node::m_Next"},             {"Node::any", "Node::m_Any"},
                        {"Node::id", "Node::m_Id"},                 {"Holder::visible", "Holder::m_Visible"}};
    // Additions use the generated names, with the longer namespace. Only Holder gains a
    // constructor, since Node's chain already names one.
    expected.additions = {"field ScriptRuntimeTests.Holder::s_Destroyed", "field ScriptRuntimeTests.Node::s_Destroyed",
                          "method ScriptRuntimeTests.Holder::.ctor()"};
    ExpectSame(handWritten, generated, expected);
}
} // namespace HandWrittenRegistrationTests
