// The generated registrations of the scripting tests' script classes against the chains written by hand
// before them (kept here until this test has shown they agree), apart from the renames of the naming rule
// and what the hand-written chains left out.
#include "Runtime/Scripting/Tests/ScriptingTestEnvironment.h"
#include "Runtime/Scripting/Tests/ScriptingTestScripts.h"
#include "StandIns/ScriptRuntime/Tests/RegistrationComparison.h"

namespace HandWrittenRegistration
{
struct ScriptingTestsModules;
} // namespace HandWrittenRegistration

// The hand-written chains as they were, changed only where the C++ changed: the out masks went with Out<T>,
// the engine object is the production QuarnEngine::Object and the class path Route/Leg/Stop is nested in C++.
template <> struct ScriptRuntime::ScriptRegistration<HandWrittenRegistration::ScriptingTestsModules>
{
    static void Register(Image* core, Image* game)
    {
        const uint32_t kVirtual = kMethodPublic | kMethodVirtual;
        using namespace ::QuarnEngine;
        DefineClass<QuarnEngine::Object>(core, "QuarnEngine", "Object")
            .Field("m_CachedPtr", &QuarnEngine::Object::m_CachedPtr, kFieldPrivate);
        DefineClass<Behaviour>(core, "QuarnEngine", "Behaviour").Method<&Behaviour::Update>("Update", kVirtual);
        DefineClass<QuarnException>(core, "QuarnEngine", "QuarnException").Constructor();
        DefineClass<StackTraceUtility>(core, "QuarnEngine", "StackTraceUtility")
            .Method<&StackTraceUtility::ExtractStackTrace>("ExtractStackTrace")
            .Method<&StackTraceUtility::ExtractStringFromExceptionInternal>("ExtractStringFromExceptionInternal",
                                                                            kMethodPublic);

        using namespace ::Game;
        DefineClass<Vector2>(game, "Game", "Vector2")
            .Field("x", &Vector2::x)
            .Field("y", &Vector2::y)
            .Method<&Vector2::Scale>("Scale");
        DefineClass<MoverState>(game, "Game", "MoverState")
            .EnumValue("Idle", MoverState::Idle)
            .EnumValue("Moving", MoverState::Moving)
            .EnumValue("Arrived", MoverState::Arrived);
        DefineClass<Mover>(game, "Game", "Mover")
            .Field("speed", &Mover::m_Speed)
            .Field("position", &Mover::m_Position)
            .Field("state", &Mover::m_State)
            .Field("updateCount", &Mover::m_UpdateCount, kFieldPrivate)
            .Field("moved", &Mover::m_Moved)
            .StaticField("registry", &Mover::s_Registry)
            .Constructor()
            .Method<&Mover::Awake>("Awake", kMethodPrivate)
            .Method<&Mover::Update>("Update", kVirtual)
            .Method<&Mover::GetUpdateCount>("GetUpdateCount")
            .Method<&Mover::IsMoving>("IsMoving")
            .Method<&Mover::GetSpeed>("GetSpeed")
            .Method<&Mover::GetPosition>("GetPosition")
            .Method<&Mover::Fail>("Fail")
            .Method<&Mover::SetFlag>("SetFlag")
            .Method<&Mover::Describe>("Describe", kMethodPublic)
            .Method<&Mover::Add>("Add")
            .Method<&Mover::CallNative>("CallNative")
            .Method<&Mover::LeaveRegistry>("LeaveRegistry")
            .Method<&Mover::Subscribe>("Subscribe")
            .Method<&Mover::Unsubscribe>("Unsubscribe")
            .Method<&Mover::RaiseMoved>("RaiseMoved");
        DefineClass<FastMover>(game, "Game", "FastMover").Method<&FastMover::Update>("Update", kVirtual);
        Class* route = DefineClass<Route>(game, "Game", "Route");
        Class* leg = DefineClass<Route::Leg>(game, "", "Leg").NestedIn(route);
        DefineClass<Route::Leg::Stop>(game, "", "Stop").NestedIn(leg);
        DefineClass<Counter>(game, "Game", "Counter")
            .Field("total", &Counter::m_Total)
            .Method<&Counter::OnMoved>("OnMoved");
    }
};

namespace HandWrittenRegistrationTests
{
using namespace RegistrationComparison;
using namespace Game;
using QuarnEngine::Behaviour;
using QuarnEngine::QuarnException;
using QuarnEngine::StackTraceUtility;

TEST(HandWrittenRegistration, ScriptingTestModulesMatchApartFromTheNamingRule)
{
    auto generated = DescribeAll<QuarnEngine::Object, Behaviour, QuarnException, StackTraceUtility, Vector2,
                                 MoverState, Mover, FastMover, Route, Route::Leg, Route::Leg::Stop, Counter>();
    std::map<std::string, std::string> handWritten;
    {
        ScopedUnregistered<QuarnEngine::Object, Behaviour, QuarnException, StackTraceUtility, Vector2, MoverState,
                           Mover, FastMover, Route, Route::Leg, Route::Leg::Stop, Counter>
            unregistered;
        ScriptRegistration<HandWrittenRegistration::ScriptingTestsModules>::Register(
            RegisterImage("HandWrittenCore.dll"), RegisterImage("HandWrittenGame.dll"));
        handWritten = DescribeAll<QuarnEngine::Object, Behaviour, QuarnException, StackTraceUtility, Vector2,
                                  MoverState, Mover, FastMover, Route, Route::Leg, Route::Leg::Stop, Counter>();
    }
    Expectations expected;
    expected.renames = {{"Mover::speed", "Mover::m_Speed"},   {"Mover::position", "Mover::m_Position"},
                        {"Mover::state", "Mover::m_State"},   {"Mover::updateCount", "Mover::m_UpdateCount"},
                        {"Mover::moved", "Mover::m_Moved"},   {"Mover::registry", "Mover::s_Registry"},
                        {"Counter::total", "Counter::m_Total"}};
    // Every data member and method registers (the hand-written chains skipped some); classes without a
    // script constructor get the implicit one.
    expected.additions = {
        "field Game.Mover::m_AfterNative",         "method Game.Counter::.ctor()",
        "method Game.FastMover::.ctor()",          "method Game.Mover::Explode()",
        "method Game.Route/Leg/Stop::.ctor()",     "method Game.Route/Leg::.ctor()",
        "method Game.Route::.ctor()",              "method QuarnEngine.Behaviour::.ctor()",
        "method QuarnEngine.Object::.ctor()",      "method QuarnEngine.Object::GetCachedPtr()",
        "method QuarnEngine.StackTraceUtility::.ctor()"};
    // The tests write the update count directly, so it is public in C++ and now registers public.
    expected.changed = {"field Game.Mover::m_UpdateCount"};
    ExpectSame(handWritten, generated, expected);
}
} // namespace HandWrittenRegistrationTests
