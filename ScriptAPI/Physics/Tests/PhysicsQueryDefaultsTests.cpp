// What each 3D query overload hands the engine: the natives a script call makes, in order, with the
// distance, layer mask and trigger rule the overload fills in where the caller leaves them out, and the
// unit direction; unusable directions answering without a query; the force mode a force without one
// applies; and a native found missing at its first call being looked up again at the next.
#include "Modules/Physics/Public/BoxCollider.h"
#include "Modules/Physics/Public/PhysicsManager.h"
#include "Modules/Physics/Public/Rigidbody.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Physics/Collider.h"
#include "ScriptAPI/Physics/Physics.h"
#include "ScriptAPI/Physics/Rigidbody.h"
#include "ScriptAPI/Physics/Tests/NativeCallLog.h"
#include "StandIns/ScriptRuntime/InternalCalls.h"

#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace PhysicsScriptTests
{
using ScriptAPIFixtures::RaisedBy;
using ScriptRuntime::Out;
using ScriptRuntime::Ref;
namespace Script = QuarnEngine;

namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Read as a bit mask, -5 has every bit set except bit 2 (value 4).
constexpr int32_t kDefaultLayers = -5;
constexpr int32_t kUseGlobal = 0;
// The given distance, mask and rule all differ from the defaults above, so an overload that
// dropped an argument and used its default would be caught.
constexpr float kGivenDistance = 7.0f;
constexpr int32_t kGivenMask = 9;
constexpr Script::QueryTriggerInteraction kGivenRule = Script::QueryTriggerInteraction::Collide;
// The integer expected for Collide is written out rather than cast from the enum, so a changed
// enum value fails the test instead of passing on both sides.
constexpr int32_t kGivenRuleValue = 2;
const char* const kDefaultScene = "get_defaultPhysicsScene_Injected";

using HitArray = System::Array<Script::RaycastHit>;

Script::Vector3 Vec(float x, float y, float z)
{
    return Script::Vector3{x, y, z};
}

// Compares the raw bytes of the whole struct, which covers each field without naming it. It is
// stricter than comparing values: a float of -0.0 counts as not zero.
bool IsZeroHit(const Script::RaycastHit& hit)
{
    const Script::RaycastHit zero{};
    return std::memcmp(&hit, &zero, sizeof(hit)) == 0;
}
} // namespace

// Provides a physics manager and an empty call log for each test. No colliders are added, as these
// tests look at what a query asks for, not at what it hits.
class PhysicsQueryDefaultsTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    PhysicsQueryDefaultsTest() : ScriptAPIFixture({"QuarnEngine.PhysicsModule.dll"}) {}
    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        m_Manager = Object::Produce<PhysicsManager>();
        m_Manager->Reset();
        SetManagerInContext(kPhysicsManagerSlot, m_Manager);
        // The recording pass-throughs must be in place before this point. Without them the log
        // would stay empty and the comparisons would say nothing about the overloads.
        ASSERT_TRUE(NativeCallLog::IsInstalled());
        // Drops what the setup itself may have called, so a test's log begins with its own calls.
        NativeCallLog::Clear();
    }
    void TearDown() override
    {
        NativeCallLog::Clear();
        ScriptAPIFixture::TearDown();
        // The base fixture has gone down by now; the slot is emptied before the manager is
        // destroyed, so it never holds a dead pointer.
        SetManagerInContext(kPhysicsManagerSlot, nullptr);
        DestroySingleObject(m_Manager);
    }

    PhysicsManager* m_Manager = nullptr;
};

// Each overload with a usable direction: the default scene first, then one query with the unit
// direction and the filled-in arguments.
TEST_F(PhysicsQueryDefaultsTest, EachOverloadQueriesTheDefaultSceneWithItsDefaults)
{
    const Script::Vector3 origin = Vec(1, 2, 3);
    const Script::Vector3 direction = Vec(0, 0, 2); // made unit before the engine sees it
    Script::Ray ray{};
    ray.Ctor(origin, direction);
    Script::RaycastHit hit{};
    // Only a destination for the non-allocating overloads; its contents are not checked in this
    // test.
    const Ref<HitArray> results = HitArray::New(4);
    namespace P = Script;
    using Physics = P::Physics;

    // One row pairs a labelled call with the native it must reach and the three arguments that
    // native must get. The label is what a failure prints.
    struct Case
    {
        const char* overload;
        std::function<void()> call;
        const char* native;
        float maxDistance;
        int32_t layerMask;
        int32_t interaction;
    };
    const char* const test = "Internal_RaycastTest_Injected";
    const char* const closest = "Internal_Raycast_Injected";
    const char* const all = "Internal_RaycastAll_Injected";
    const char* const into = "Internal_RaycastNonAlloc_Injected";
    // Within a family the rows leave out one more argument at a time: first the rule becomes 0,
    // then the mask becomes -5, then the distance becomes infinity. Linecast takes no distance;
    // its 2.0 is the length from (1, 2, 3) to (1, 2, 5), while the direction it sends is (0, 0,
    // 1). The lambdas capture the locals above by reference, so the table must not outlive them.
    const Case cases[] = {
        {"Raycast(o, d, dist, mask, rule)", [&] { Physics::Raycast(origin, direction, kGivenDistance, kGivenMask, kGivenRule); }, test, kGivenDistance, kGivenMask, kGivenRuleValue},
        {"Raycast(o, d, dist, mask)", [&] { Physics::Raycast(origin, direction, kGivenDistance, kGivenMask); }, test, kGivenDistance, kGivenMask, kUseGlobal},
        {"Raycast(o, d, dist)", [&] { Physics::Raycast(origin, direction, kGivenDistance); }, test, kGivenDistance, kDefaultLayers, kUseGlobal},
        {"Raycast(o, d)", [&] { Physics::Raycast(origin, direction); }, test, kInfinity, kDefaultLayers, kUseGlobal},
        {"Raycast(o, d, hit, dist, mask, rule)", [&] { Physics::Raycast(origin, direction, Out(hit), kGivenDistance, kGivenMask, kGivenRule); }, closest, kGivenDistance, kGivenMask, kGivenRuleValue},
        {"Raycast(o, d, hit, dist, mask)", [&] { Physics::Raycast(origin, direction, Out(hit), kGivenDistance, kGivenMask); }, closest, kGivenDistance, kGivenMask, kUseGlobal},
        {"Raycast(o, d, hit, dist)", [&] { Physics::Raycast(origin, direction, Out(hit), kGivenDistance); }, closest, kGivenDistance, kDefaultLayers, kUseGlobal},
        {"Raycast(o, d, hit)", [&] { Physics::Raycast(origin, direction, Out(hit)); }, closest, kInfinity, kDefaultLayers, kUseGlobal},
        {"Raycast(ray, dist, mask, rule)", [&] { Physics::Raycast(ray, kGivenDistance, kGivenMask, kGivenRule); }, test, kGivenDistance, kGivenMask, kGivenRuleValue},
        {"Raycast(ray, dist, mask)", [&] { Physics::Raycast(ray, kGivenDistance, kGivenMask); }, test, kGivenDistance, kGivenMask, kUseGlobal},
        {"Raycast(ray, dist)", [&] { Physics::Raycast(ray, kGivenDistance); }, test, kGivenDistance, kDefaultLayers, kUseGlobal},
        {"Raycast(ray)", [&] { Physics::Raycast(ray); }, test, kInfinity, kDefaultLayers, kUseGlobal},
        {"Raycast(ray, hit, dist, mask, rule)", [&] { Physics::Raycast(ray, Out(hit), kGivenDistance, kGivenMask, kGivenRule); }, closest, kGivenDistance, kGivenMask, kGivenRuleValue},
        {"Raycast(ray, hit, dist, mask)", [&] { Physics::Raycast(ray, Out(hit), kGivenDistance, kGivenMask); }, closest, kGivenDistance, kGivenMask, kUseGlobal},
        {"Raycast(ray, hit, dist)", [&] { Physics::Raycast(ray, Out(hit), kGivenDistance); }, closest, kGivenDistance, kDefaultLayers, kUseGlobal},
        {"Raycast(ray, hit)", [&] { Physics::Raycast(ray, Out(hit)); }, closest, kInfinity, kDefaultLayers, kUseGlobal},
        {"RaycastAll(o, d, dist, mask, rule)", [&] { Physics::RaycastAll(origin, direction, kGivenDistance, kGivenMask, kGivenRule); }, all, kGivenDistance, kGivenMask, kGivenRuleValue},
        {"RaycastAll(o, d, dist, mask)", [&] { Physics::RaycastAll(origin, direction, kGivenDistance, kGivenMask); }, all, kGivenDistance, kGivenMask, kUseGlobal},
        {"RaycastAll(o, d, dist)", [&] { Physics::RaycastAll(origin, direction, kGivenDistance); }, all, kGivenDistance, kDefaultLayers, kUseGlobal},
        {"RaycastAll(o, d)", [&] { Physics::RaycastAll(origin, direction); }, all, kInfinity, kDefaultLayers, kUseGlobal},
        {"RaycastAll(ray, dist, mask, rule)", [&] { Physics::RaycastAll(ray, kGivenDistance, kGivenMask, kGivenRule); }, all, kGivenDistance, kGivenMask, kGivenRuleValue},
        {"RaycastAll(ray, dist, mask)", [&] { Physics::RaycastAll(ray, kGivenDistance, kGivenMask); }, all, kGivenDistance, kGivenMask, kUseGlobal},
        {"RaycastAll(ray, dist)", [&] { Physics::RaycastAll(ray, kGivenDistance); }, all, kGivenDistance, kDefaultLayers, kUseGlobal},
        {"RaycastAll(ray)", [&] { Physics::RaycastAll(ray); }, all, kInfinity, kDefaultLayers, kUseGlobal},
        {"RaycastNonAlloc(ray, r, dist, mask, rule)", [&] { Physics::RaycastNonAlloc(ray, results, kGivenDistance, kGivenMask, kGivenRule); }, into, kGivenDistance, kGivenMask, kGivenRuleValue},
        {"RaycastNonAlloc(ray, r, dist, mask)", [&] { Physics::RaycastNonAlloc(ray, results, kGivenDistance, kGivenMask); }, into, kGivenDistance, kGivenMask, kUseGlobal},
        {"RaycastNonAlloc(ray, r, dist)", [&] { Physics::RaycastNonAlloc(ray, results, kGivenDistance); }, into, kGivenDistance, kDefaultLayers, kUseGlobal},
        {"RaycastNonAlloc(ray, r)", [&] { Physics::RaycastNonAlloc(ray, results); }, into, kInfinity, kDefaultLayers, kUseGlobal},
        {"RaycastNonAlloc(o, d, r, dist, mask, rule)", [&] { Physics::RaycastNonAlloc(origin, direction, results, kGivenDistance, kGivenMask, kGivenRule); }, into, kGivenDistance, kGivenMask, kGivenRuleValue},
        {"RaycastNonAlloc(o, d, r, dist, mask)", [&] { Physics::RaycastNonAlloc(origin, direction, results, kGivenDistance, kGivenMask); }, into, kGivenDistance, kGivenMask, kUseGlobal},
        {"RaycastNonAlloc(o, d, r, dist)", [&] { Physics::RaycastNonAlloc(origin, direction, results, kGivenDistance); }, into, kGivenDistance, kDefaultLayers, kUseGlobal},
        {"RaycastNonAlloc(o, d, r)", [&] { Physics::RaycastNonAlloc(origin, direction, results); }, into, kInfinity, kDefaultLayers, kUseGlobal},
        {"Linecast(o, o + d, hit, mask, rule)", [&] { Physics::Linecast(origin, origin + direction, Out(hit), kGivenMask, kGivenRule); }, closest, 2.0f, kGivenMask, kGivenRuleValue},
        {"CapsuleCastAll(p, p, r, d, dist, mask, rule)", [&] { Physics::CapsuleCastAll(origin, origin, 0.5f, direction, kGivenDistance, kGivenMask, kGivenRule); }, "Query_CapsuleCastAll_Injected", kGivenDistance, kGivenMask, kGivenRuleValue},
        {"CapsuleCastAll(p, p, r, d, dist, mask)", [&] { Physics::CapsuleCastAll(origin, origin, 0.5f, direction, kGivenDistance, kGivenMask); }, "Query_CapsuleCastAll_Injected", kGivenDistance, kGivenMask, kUseGlobal},
        {"SphereCastAll(o, r, d, dist, mask, rule)", [&] { Physics::SphereCastAll(origin, 0.5f, direction, kGivenDistance, kGivenMask, kGivenRule); }, "Query_SphereCastAll_Injected", kGivenDistance, kGivenMask, kGivenRuleValue},
        {"SphereCastAll(ray, r, dist, mask, rule)", [&] { Physics::SphereCastAll(ray, 0.5f, kGivenDistance, kGivenMask, kGivenRule); }, "Query_SphereCastAll_Injected", kGivenDistance, kGivenMask, kGivenRuleValue},
        {"SphereCastAll(ray, r, dist, mask)", [&] { Physics::SphereCastAll(ray, 0.5f, kGivenDistance, kGivenMask); }, "Query_SphereCastAll_Injected", kGivenDistance, kGivenMask, kUseGlobal},
    };
    for (const Case& query : cases)
    {
        SCOPED_TRACE(query.overload);
        // Emptied for each row, so the exact comparison below sees this overload's calls alone.
        NativeCallLog::Clear();
        query.call();
        // Compares the whole list, so an extra native, a missing one or a changed order all fail.
        // It is an assertion because the next line takes the last entry, which must be the query
        // and not the scene lookup.
        ASSERT_EQ(NativeCallLog::Methods(), (std::vector<std::string>{kDefaultScene, query.native}));
        const NativeCall& made = NativeCallLog::Calls().back();
        EXPECT_EQ(made.origin, Vector3f(1, 2, 3));
        // The input direction was (0, 0, 2), so this checks that the script side divided it by its
        // length; the distance is expected exactly as given and not rescaled to match.
        EXPECT_EQ(made.direction, Vector3f(0, 0, 1));
        EXPECT_EQ(made.maxDistance, query.maxDistance);
        EXPECT_EQ(made.layerMask, query.layerMask);
        EXPECT_EQ(made.interaction, query.interaction);
        // The search is case-sensitive: "Cast" occurs in the capsule and sphere sweep names but
        // not in "Raycast" with its small c, so the radius is checked only for sweeps.
        if (std::string(query.native).find("Cast") != std::string::npos)
            EXPECT_EQ(made.radius, 0.5f);
    }

    // Kept out of the table because an overlap has no direction or distance; only the radius, the
    // mask and the rule are checked. The overload without a rule must send 0.
    for (const bool withRule : {true, false})
    {
        SCOPED_TRACE(withRule ? "OverlapSphere(p, r, mask, rule)" : "OverlapSphere(p, r, mask)");
        NativeCallLog::Clear();
        if (withRule)
            Physics::OverlapSphere(origin, 1.5f, kGivenMask, kGivenRule);
        else
            Physics::OverlapSphere(origin, 1.5f, kGivenMask);
        ASSERT_EQ(NativeCallLog::Methods(), (std::vector<std::string>{kDefaultScene, "OverlapSphere_Internal_Injected"}));
        EXPECT_EQ(NativeCallLog::Calls().back().radius, 1.5f);
        EXPECT_EQ(NativeCallLog::Calls().back().layerMask, kGivenMask);
        EXPECT_EQ(NativeCallLog::Calls().back().interaction, withRule ? kGivenRuleValue : kUseGlobal);
    }
}

// A zero or denormal direction answers without a query: the ray casts still ask for the default
// scene first, the "all" casts ask nothing; out hits are all zero, caller arrays untouched.
TEST_F(PhysicsQueryDefaultsTest, UnusableDirectionsAnswerWithoutAQuery)
{
    using Physics = Script::Physics;
    const Script::Vector3 origin = Vec(1, 2, 3);
    // The two expected logs. They are named variables because the rows below hold references to
    // them.
    const std::vector<std::string> sceneOnly = {kDefaultScene};
    const std::vector<std::string> nothing = {};
    // 1e-45f is stored as the smallest denormal float. It is not equal to zero, but its square
    // underflows to 0 in float, so it has no usable length; a check for an exactly zero vector
    // alone would let it through.
    for (const Script::Vector3 direction : {Vec(0, 0, 0), Vec(1e-45f, 0, 0)})
    {
        SCOPED_TRACE(direction.x);
        Script::Ray ray{};
        // The fields are written directly instead of through Ctor, so the ray carries the unusable
        // direction exactly as given into the overloads that take a ray.
        ray.m_Origin = origin;
        ray.m_Direction = direction;
        Script::RaycastHit hit{};
        const Ref<HitArray> results = HitArray::New(2);
        // An answer of 0 (false, no hits, an empty array) is what every case must give; -1 marks an out
        // hit left dirty or a caller's array written.
        auto zeroed = [&](bool answer) { return IsZeroHit(hit) ? static_cast<int>(answer) : -1; };
        // The loop writes 8 into the first element before each row, so finding any other value
        // there means the query wrote to the caller's array. The query runs as this function's
        // argument, so it has finished before the element is read.
        auto untouched = [&](int32_t count) { return (*results)[0].distance == 8.0f ? count : -1; };
        struct Case
        {
            const char* overload;
            std::function<int()> call;
            const std::vector<std::string>& natives;
        };
        // Rows with an out hit first set its distance to 3. A query that returned false without
        // clearing the hit would then give -1 rather than pass on a hit that was zero already. The
        // Linecast row reaches the same case through its end points: the direction times 0 makes
        // both ends equal.
        const Case cases[] = {
            {"Raycast(o, d)", [&] { return static_cast<int>(Physics::Raycast(origin, direction)); }, sceneOnly},
            {"Raycast(o, d, hit)", [&] { hit.distance = 3.0f; return zeroed(Physics::Raycast(origin, direction, Out(hit))); }, sceneOnly},
            {"Raycast(ray, dist)", [&] { return static_cast<int>(Physics::Raycast(ray, kGivenDistance)); }, sceneOnly},
            {"Raycast(ray, hit, dist, mask, rule)", [&] { hit.distance = 3.0f; return zeroed(Physics::Raycast(ray, Out(hit), kGivenDistance, kGivenMask, kGivenRule)); }, sceneOnly},
            {"RaycastNonAlloc(o, d, r)", [&] { return untouched(Physics::RaycastNonAlloc(origin, direction, results)); }, sceneOnly},
            {"RaycastNonAlloc(ray, r, dist, mask, rule)", [&] { return untouched(Physics::RaycastNonAlloc(ray, results, kGivenDistance, kGivenMask, kGivenRule)); }, sceneOnly},
            {"RaycastAll(o, d)", [&] { return Physics::RaycastAll(origin, direction)->Length(); }, nothing},
            {"RaycastAll(ray, dist, mask, rule)", [&] { return Physics::RaycastAll(ray, kGivenDistance, kGivenMask, kGivenRule)->Length(); }, nothing},
            {"CapsuleCastAll(p, p, r, d, dist, mask)", [&] { return Physics::CapsuleCastAll(origin, origin, 0.5f, direction, kGivenDistance, kGivenMask)->Length(); }, nothing},
            {"SphereCastAll(o, r, d, dist, mask, rule)", [&] { return Physics::SphereCastAll(origin, 0.5f, direction, kGivenDistance, kGivenMask, kGivenRule)->Length(); }, nothing},
            {"SphereCastAll(ray, r, dist, mask)", [&] { return Physics::SphereCastAll(ray, 0.5f, kGivenDistance, kGivenMask)->Length(); }, nothing},
            {"Linecast(o, o, hit, mask, rule)", [&] { hit.distance = 3.0f; return zeroed(Physics::Linecast(origin, origin + direction * 0.0f, Out(hit), kGivenMask, kGivenRule)); }, sceneOnly},
        };
        for (const Case& query : cases)
        {
            SCOPED_TRACE(query.overload);
            (*results)[0].distance = 8.0f;
            NativeCallLog::Clear();
            // The answer alone is not enough, since a real query into an empty scene could also
            // give 0. The list of natives on the next line is what shows that no query was made.
            EXPECT_EQ(query.call(), 0);
            EXPECT_EQ(NativeCallLog::Methods(), query.natives);
        }
        // Each "all" cast with an unusable direction makes its own empty array.
        EXPECT_NE(Physics::RaycastAll(origin, direction).Get(), Physics::RaycastAll(origin, direction).Get());
    }
}

// Both overloads must make exactly one native call each. The logged interaction is the force mode
// here: 0 when the caller names none and 1 for Impulse. The force arrives as (0, 10, 0), not made
// unit as a query direction would be.
TEST_F(PhysicsQueryDefaultsTest, AForceWithoutAModeIsAppliedAsMode0)
{
    GameObject& gameObject = MakeGameObject("Pushed");
    Rigidbody& body = *static_cast<Rigidbody*>(AddComponent(gameObject, Rigidbody::GetTypeStatic()));
    // The component is made on the engine side, and the calls go through its script wrapper, so
    // they take the same path as a script's own calls.
    const Ref<Script::Rigidbody> wrapper = WrapperOf<Script::Rigidbody>(&body);
    wrapper->AddForce(Vec(0, 10, 0));
    wrapper->AddForce(Vec(0, 1, 0), Script::ForceMode::Impulse);
    ASSERT_EQ(NativeCallLog::Methods(), (std::vector<std::string>{"AddForce_Injected", "AddForce_Injected"}));
    EXPECT_EQ(NativeCallLog::Calls()[0].interaction, 0);
    EXPECT_EQ(NativeCallLog::Calls()[0].direction, Vector3f(0, 10, 0));
    EXPECT_EQ(NativeCallLog::Calls()[1].interaction, 1);
}

// The slot every member keeps: a name no native has raises MissingMethodException at each call and
// caches nothing, so once the native is registered the next call finds it.
TEST_F(PhysicsQueryDefaultsTest, AMissingNativeRaisesAtItsCallAndIsLookedUpAgainAtTheNext)
{
    // The name under which the native is registered later. It has no parameter list, while the
    // slot's text below is the same name followed by "()".
    static constexpr const char* kName = "QuarnEngine.Physics::get_defaultContactOffset_Late";
    // The slot borrows the signature type of the real getter, so once the late name exists the
    // call has the right shape. Being static, it is the same slot in each call below, which is
    // what lets the test see whether a failed lookup was remembered.
    static ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Physics__get_defaultContactOffset> s_Late(
        "QuarnEngine.Physics::get_defaultContactOffset_Late()");
    // The second attempt shows that a failure does not change the slot: it raises the same
    // exception again, with the missing method's name in the message.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        const ScriptAPIFixtures::Raised raised = RaisedBy([] { s_Late(); });
        EXPECT_EQ(raised.className, "MissingMethodException") << attempt;
        EXPECT_NE(raised.message.find("get_defaultContactOffset_Late"), std::string::npos) << raised.message;
    }
    // Registers the real getter's address a second time, under the late name, so no separate
    // native has to be written for the test.
    ScriptRuntime::RuntimeAddInternalCall(
        kName, ScriptRuntime::FindInternalCall("QuarnEngine.Physics::get_defaultContactOffset"));
    // Set to a chosen value so that the results below prove the call reached this manager.
    m_Manager->SetDefaultContactOffset(0.03f);
    EXPECT_FLOAT_EQ(s_Late(), 0.03f);
    // The slot has resolved by now, so this call also covers its use after a successful lookup;
    // the result must agree with the regular script getter.
    EXPECT_FLOAT_EQ(s_Late(), Script::Physics::get_defaultContactOffset());
}
} // namespace PhysicsScriptTests
