// Engine 2D physics reached from script code, against the same work on the engine's own calls:
// 1,000,000 Rigidbody2D.velocity get/set pairs through the script wrapper (each call through its
// native) against Rigidbody2D::GetVelocity/SetVelocity, goal <= 1.5x; and 100,000 layer-mask
// Physics2D.Raycast calls against PhysicsQuery2D::Raycast with the filter the script side builds, on
// the same row of 30 static boxes, goal <= 1.2x (the query is most of the cost). The script ray
// casts must make no script object: the calling thread's deferred-release list stays as it was.
// Each side has a body of its own, and every set changes the velocity (x alternates between two
// values), so no set is a repeat.
// `--check-goals` times subject and peer interleaved (medians of 7) and exits 1 when a goal is missed;
// both that and the benchmark run first check that both sides give the same results.
#include "Generated/ScriptBindingRegistration.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/PhysicsQuery2D.h"
#include "Modules/Physics2D/PhysicsScene2D.h"
#include "Modules/Physics2D/Public/PolygonCollider2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Startup/EngineStartup.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "ScriptAPI/Core/CoreModuleScripts.h"
#include "ScriptAPI/Physics2D/Physics2D.h"
#include "ScriptAPI/Physics2D/Physics2DModuleScripts.h"
#include "ScriptAPI/Physics2D/Rigidbody2D.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"
#include "bench/CheckResult.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/MedianTime.h"
#include "bench/Physics2DBenchWorld.h"
#include "bench/PinToOneCore.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace Physics2DScriptBench
{
constexpr int64_t kPairCount = 1000000;
constexpr int kRayCount = 100000;
constexpr int kBoxes = 30;
constexpr float kSpacing = 2.0f;
constexpr float kRayLength = kSpacing * kBoxes + 4.0f;
// Every layer but 2; the boxes sit on layer 0.
constexpr int32_t kLayerMask = -5;

// The x a pair's set writes: a whole unit from the previous pair's.
inline float NextX(int64_t pair)
{
    return (pair & 1) != 0 ? 1.0f : 2.0f;
}

struct Fixture
{
    ::Rigidbody2D* native = nullptr;
    ScriptRuntime::Ref<QuarnEngine::Rigidbody2D> script;
    int32_t sceneHandle = 0;
    std::vector<Vector2f> rayOrigins;
    int64_t subjectSum = 0;
    int64_t peerSum = 0;
};

::Rigidbody2D* CreateBody(const char* name)
{
    const char* const components[] = {"Transform", nullptr};
    GameObject& gameObject = CreateGameObjectWithComponents(name, true, 0, components);
    return static_cast<::Rigidbody2D*>(AddComponent(gameObject, ::Rigidbody2D::GetTypeStatic()));
}

Fixture& GetFixture()
{
    static Fixture* s_Fixture = nullptr;
    if (s_Fixture != nullptr)
        return *s_Fixture;
    RunStartup(StartupStage::ObjectModel, StartupOptions());
    GetMessageHandler().ResolveCallbacks();
    ScriptRuntime::Initialize();
    QuarnEngine::RegisterCoreModuleScripts();
    QuarnEngine::RegisterPhysics2DModuleScripts();
    RegisterAllBindings();
    StartPhysics2DForBench(-10.0f, 0.02f);
    s_Fixture = new Fixture();
    Fixture& fixture = *s_Fixture;
    fixture.native = CreateBody("NativeBody");
    fixture.script = ScriptRuntime::New<QuarnEngine::Rigidbody2D>();
    ScriptingObjectWithIntPtrField<::Rigidbody2D>(fixture.script.GetObject()).SetPtr(CreateBody("ScriptBody"));

    const Vector2f square[] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    const char* const components[] = {"Transform", nullptr};
    for (int i = 0; i < kBoxes; ++i)
    {
        GameObject& box = CreateGameObjectWithComponents("box", true, 0, components);
        box.QueryTransform()->SetPosition(Vector3f(kSpacing * static_cast<float>(i), 100.0f, 0.0f));
        auto& collider = *static_cast<PolygonCollider2D*>(AddComponent(box, PolygonCollider2D::GetTypeStatic()));
        collider.SetPoints(square, 4);
    }
    fixture.sceneHandle = GetPhysicsManager2D()->GetDefaultScene()->GetHandle();
    // Rays along the row at heights across the boxes (and a few above them), from further and
    // further along it, so the nearest box changes from ray to ray.
    for (int r = 0; r < kRayCount; ++r)
    {
        const float height = 100.0f + 1.2f * (static_cast<float>(r % 13) / 12.0f - 0.5f);
        fixture.rayOrigins.emplace_back(-2.0f + kSpacing * static_cast<float>(r % (kBoxes - 1)), height);
    }
    return fixture;
}

void ScriptVelocityPairs(Fixture& fixture)
{
    QuarnEngine::Rigidbody2D& body = *fixture.script;
    for (int64_t i = 0; i < kPairCount; ++i)
    {
        QuarnEngine::Vector2 velocity = body.get_velocity();
        velocity.x = NextX(i);
        body.set_velocity(velocity);
    }
    benchmark::ClobberMemory();
}

void NativeVelocityPairs(Fixture& fixture)
{
    ::Rigidbody2D& body = *fixture.native;
    for (int64_t i = 0; i < kPairCount; ++i)
    {
        Vector2f velocity = body.GetVelocity();
        velocity.x = NextX(i);
        body.SetVelocity(velocity);
    }
    benchmark::ClobberMemory();
}

void CheckVelocities(Fixture& fixture)
{
    CheckResult(std::fabs(fixture.script->get_velocity().x - NextX(kPairCount - 1)) < 1e-6f,
                "the script body does not hold the last velocity set");
    CheckResult(std::fabs(fixture.native->GetVelocity().x - NextX(kPairCount - 1)) < 1e-6f,
                "the native body does not hold the last velocity set");
}

void ScriptRays(Fixture& fixture)
{
    int64_t sum = 0;
    for (const Vector2f& origin : fixture.rayOrigins)
        sum += QuarnEngine::Physics2D::Raycast(QuarnEngine::Vector2{origin.x, origin.y}, QuarnEngine::Vector2{1, 0},
                                               kRayLength, kLayerMask)
                   .collider;
    fixture.subjectSum = sum;
}

// The filter the script side's layer-mask overloads build: the mask, the whole depth range, and the
// settings' trigger flag read at every call.
void NativeRays(Fixture& fixture)
{
    int64_t sum = 0;
    RaycastHit2D hit;
    for (const Vector2f& origin : fixture.rayOrigins)
    {
        ContactFilter filter;
        filter.m_UseTriggers = GetPhysics2DSettingsIfExists()->GetQueriesHitTriggers();
        filter.m_UseLayerMask = true;
        filter.m_LayerMask = kLayerMask;
        filter.m_UseDepth = true;
        filter.m_MinDepth = -INFINITY;
        filter.m_MaxDepth = INFINITY;
        filter.Normalize();
        PhysicsQuery2D::Raycast(fixture.sceneHandle, origin, Vector2f(1, 0), kRayLength, filter, hit);
        sum += hit.collider;
    }
    fixture.peerSum = sum;
}

bool SidesAgree(Fixture& fixture)
{
    ScriptVelocityPairs(fixture);
    NativeVelocityPairs(fixture);
    CheckVelocities(fixture);
    const size_t deferred = ScriptRuntime::GetDeferredReleaseCount();
    ScriptRays(fixture);
    CheckResult(ScriptRuntime::GetDeferredReleaseCount() == deferred, "the script ray casts made script objects");
    NativeRays(fixture);
    CheckResult(fixture.subjectSum == fixture.peerSum && fixture.subjectSum != 0,
                "the script ray casts found other colliders than the native ones");
    return true;
}

void BM_ScriptVelocityGetSet(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    for (auto _ : state)
        ScriptVelocityPairs(fixture);
    CheckVelocities(fixture);
    state.SetItemsProcessed(state.iterations() * kPairCount);
}
BENCHMARK(BM_ScriptVelocityGetSet)->Unit(benchmark::kMillisecond);

void BM_NativeVelocityGetSetPeer(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    for (auto _ : state)
        NativeVelocityPairs(fixture);
    CheckVelocities(fixture);
    state.SetItemsProcessed(state.iterations() * kPairCount);
}
BENCHMARK(BM_NativeVelocityGetSetPeer)->Unit(benchmark::kMillisecond);

void BM_ScriptLayerMaskRaycast(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    for (auto _ : state)
        ScriptRays(fixture);
    CheckResult(fixture.subjectSum != 0, "the script ray casts hit nothing");
    state.SetItemsProcessed(state.iterations() * kRayCount);
}
BENCHMARK(BM_ScriptLayerMaskRaycast)->Unit(benchmark::kMillisecond);

void BM_NativeRaycastPeer(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    for (auto _ : state)
        NativeRays(fixture);
    CheckResult(fixture.peerSum != 0, "the native ray casts hit nothing");
    state.SetItemsProcessed(state.iterations() * kRayCount);
}
BENCHMARK(BM_NativeRaycastPeer)->Unit(benchmark::kMillisecond);

int CheckGoals()
{
    Fixture& fixture = GetFixture();
    const bool met = MeetsRatioGoals({{"1,000,000 script velocity get/set pairs / the native calls", 1.5,
                                       [&] { ScriptVelocityPairs(fixture); }, [&] { NativeVelocityPairs(fixture); }},
                                      {"100,000 script layer-mask ray casts / the native query", 1.2,
                                       [&] { ScriptRays(fixture); }, [&] { NativeRays(fixture); }}},
                                     1, kMinimumPairs);
    return met ? 0 : kGoalMissedStatus;
}
} // namespace Physics2DScriptBench

int main(int argc, char** argv)
{
    PinToOneCore();
    if (!Physics2DScriptBench::SidesAgree(Physics2DScriptBench::GetFixture()))
        return 1;
    if (argc == 2 && std::strcmp(argv[1], "--check-goals") == 0)
        return Physics2DScriptBench::CheckGoals();
    return RunInterleavedRepetitions(argc, argv, 7);
}
