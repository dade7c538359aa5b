// 10,000 closest-hit ray casts into a scene of 1,000 static unit boxes through the scene queries
// (`PhysicsQuery::Raycast`: the transform sync, the scene look-up, the kit's broad phase and shape
// tests, the layer and trigger filter, the hit record) against the same rays through Bullet's own ray
// test called directly on the same Bullet world: a closest-hit callback whose collision filter admits
// what the query's does (the collider's layer in the same mask, triggers as the global setting says),
// read from a table by the objects' world index made once. Beside them the same rays through the script
// API (`Physics.Raycast` with an out hit: the default scene asked from the engine, the direction's test
// and division, the native call, the hit written back). Goals: the queries and the script casts each
// within 1.3x of Bullet's ray test. Every side must find the same closest hit of every ray (its
// collider), checked once.
#include "Modules/Physics/PhysXContext.h"
#include "Modules/Physics/PhysicsQuery.h"
#include "Modules/Physics/PhysicsScene.h"
#include "Modules/Physics/Public/BoxCollider.h"
#include "Modules/Physics/Public/Collider.h"
#include "Modules/Physics/Public/PhysicsManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Generated/ScriptBindingRegistration.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "ScriptAPI/Core/CoreModuleScripts.h"
#include "ScriptAPI/Physics/Physics.h"
#include "ScriptAPI/Physics/PhysicsModuleScripts.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"
#include "Startup/EngineStartup.h"
#include "StandIns/PhysicsKit/PxPhysics.h"
#include "bench/CheckResult.h"
#include "bench/MedianTime.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <vector>

namespace Physics3DQueryBench
{
constexpr int kBoxesPerSide = 10; // 10 x 10 x 10 boxes
constexpr float kSpacing = 3.0f;
constexpr int kRayCount = 10000;
constexpr float kRayLength = 100.0f;
constexpr int32_t kLayerMask = -5; // every layer but "Ignore Raycast"

struct Ray
{
    Vector3f origin;
    Vector3f direction;
};

// What the query's filter reads of one world object: its collider's layer and whether it is a trigger.
struct FilterEntry
{
    uint32_t layer = 0;
    bool trigger = false;
    int32_t collider = 0; // its instance ID, to name the hit
};

// Bullet's closest-hit callback with the query's filter over the table.
struct FilteredClosestRay final : btCollisionWorld::ClosestRayResultCallback
{
    FilteredClosestRay(const btVector3& from, const btVector3& to, const std::vector<FilterEntry>& table, bool hitTriggers)
        : ClosestRayResultCallback(from, to), m_Table(table), m_HitTriggers(hitTriggers)
    {
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        if (!ClosestRayResultCallback::needsCollision(proxy))
            return false;
        const int index = static_cast<const btCollisionObject*>(proxy->m_clientObject)->getWorldArrayIndex();
        const FilterEntry& entry = m_Table[static_cast<size_t>(index)];
        return (!entry.trigger || m_HitTriggers) && entry.layer < 32 &&
               (static_cast<uint32_t>(kLayerMask) & (1u << entry.layer)) != 0;
    }

private:
    const std::vector<FilterEntry>& m_Table;
    bool m_HitTriggers;
};

struct QueryScene
{
    PhysicsManager* manager = nullptr;
    btDiscreteDynamicsWorld* world = nullptr;
    std::vector<Ray> rays;
    std::vector<FilterEntry> filter; // by world array index
    bool hitTriggers = true;

    void Create()
    {
        RegisterPhysicsStatics();
        RunStartup(StartupStage::ObjectModel, StartupOptions());
        GetMessageHandler().ResolveCallbacks();
        ScriptRuntime::Initialize();
        QuarnEngine::RegisterCoreModuleScripts();
        QuarnEngine::RegisterPhysicsModuleScripts();
        RegisterAllBindings();
        manager = Object::Produce<PhysicsManager>();
        manager->Reset();
        SetManagerInContext(kPhysicsManagerSlot, manager);
        const char* const components[] = {"Transform", nullptr};
        for (int x = 0; x < kBoxesPerSide; ++x)
            for (int y = 0; y < kBoxesPerSide; ++y)
                for (int z = 0; z < kBoxesPerSide; ++z)
                {
                    GameObject& box = CreateGameObjectWithComponents("Box", true, 0, components);
                    box.QueryTransform()->SetPosition(Vector3f(x * kSpacing, y * kSpacing, z * kSpacing));
                    AddComponent(box, BoxCollider::GetTypeStatic());
                }
        world = manager->GetDefaultPhysicsScene()->GetKitScene()->getBulletWorld();
        // The filter's table: each world object's collider (the kit's shape's owner), its layer and trigger.
        hitTriggers = manager->GetQueriesHitTriggers();
        const btCollisionObjectArray& objects = world->getCollisionObjectArray();
        filter.resize(static_cast<size_t>(objects.size()));
        for (int i = 0; i < objects.size(); ++i)
        {
            const physx::PxRigidActor* actor = static_cast<const physx::PxRigidActor*>(objects[i]->getUserPointer());
            physx::PxShape* shape = nullptr;
            if (actor == nullptr || actor->getShapes(&shape, 1) != 1 || shape->userData == nullptr)
                continue;
            const Collider& collider = *static_cast<const Collider*>(shape->userData);
            filter[static_cast<size_t>(objects[i]->getWorldArrayIndex())] =
                FilterEntry{collider.GetGameObject().GetLayer(), collider.GetIsTrigger(), collider.GetInstanceID()};
        }
        // Rays from a shell around the grid towards points inside it (a fixed linear congruential walk).
        uint32_t seed = 12345u;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
        };
        const float extent = kSpacing * (kBoxesPerSide - 1);
        for (int i = 0; i < kRayCount; ++i)
        {
            const Vector3f origin(next() * extent * 2.0f - extent * 0.5f, next() * extent * 2.0f - extent * 0.5f,
                                  -10.0f);
            const Vector3f target(next() * extent, next() * extent, next() * extent);
            Vector3f d = target - origin;
            const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            rays.push_back({origin, d / length});
        }
    }

    // Each ray's closest hit collider (its instance ID), or 0 without a hit; the count of hits.
    int CastThroughQueries(std::vector<int32_t>* hitColliders = nullptr) const
    {
        const PhysicsQuery& query = manager->GetPhysicsQuery();
        const int32_t scene = manager->GetDefaultPhysicsSceneHandle();
        int hits = 0;
        for (const Ray& ray : rays)
        {
            RaycastHit hit;
            const bool found =
                query.Raycast(scene, ray.origin, ray.direction, kRayLength, hit, kLayerMask, QueryTriggerInteraction::UseGlobal);
            hits += found ? 1 : 0;
            if (hitColliders != nullptr)
                hitColliders->push_back(found ? hit.m_Collider : 0);
        }
        return hits;
    }

    // The same through the script API, as game code casts.
    int CastThroughScript(std::vector<int32_t>* hitColliders = nullptr) const
    {
        int hits = 0;
        for (const Ray& ray : rays)
        {
            QuarnEngine::RaycastHit hit{};
            const bool found = QuarnEngine::Physics::Raycast(
                QuarnEngine::Vector3{ray.origin.x, ray.origin.y, ray.origin.z},
                QuarnEngine::Vector3{ray.direction.x, ray.direction.y, ray.direction.z}, ScriptRuntime::Out(hit),
                kRayLength, kLayerMask);
            hits += found ? 1 : 0;
            if (hitColliders != nullptr)
                hitColliders->push_back(found ? hit.collider : 0);
        }
        return hits;
    }

    int CastThroughBullet(std::vector<int32_t>* hitColliders = nullptr) const
    {
        int hits = 0;
        for (const Ray& ray : rays)
        {
            const btVector3 from(ray.origin.x, ray.origin.y, ray.origin.z);
            const btVector3 to = from + btVector3(ray.direction.x, ray.direction.y, ray.direction.z) * kRayLength;
            FilteredClosestRay callback(from, to, filter, hitTriggers);
            world->rayTest(from, to, callback);
            hits += callback.hasHit() ? 1 : 0;
            if (hitColliders != nullptr)
                hitColliders->push_back(
                    callback.hasHit() ? filter[static_cast<size_t>(callback.m_collisionObject->getWorldArrayIndex())].collider : 0);
        }
        return hits;
    }
};

// Both sides find the same closest hit of every ray: the same collider, or no hit on both. (The
// distances differ by Bullet's collision margin: its convex ray test meets the box's rounded margin.)
void CheckSameHits(const QueryScene& scene)
{
    std::vector<int32_t> queries, script, bullet;
    const int hits = scene.CastThroughQueries(&queries);
    scene.CastThroughScript(&script);
    scene.CastThroughBullet(&bullet);
    CheckResult(hits > kRayCount / 2, "most rays should hit a box");
    size_t differing = 0;
    size_t scriptDiffering = 0;
    for (size_t i = 0; i < queries.size(); ++i)
    {
        differing += queries[i] != bullet[i] ? 1 : 0;
        scriptDiffering += script[i] != queries[i] ? 1 : 0;
    }
    std::fprintf(stderr,
                 "Physics3DQueryBench: %d of %d rays hit; %zu name another collider on the two sides, %zu through "
                 "the script API\n",
                 hits, kRayCount, differing, scriptDiffering);
    CheckResult(differing == 0, "a ray's closest hit differs between the queries and Bullet's ray test");
    CheckResult(scriptDiffering == 0, "a ray's closest hit differs between the script API and the queries");
}

QueryScene& Scene()
{
    static QueryScene* const s_Scene = [] {
        QueryScene* scene = new QueryScene();
        scene->Create();
        return scene;
    }();
    return *s_Scene;
}

void BM_QueryRaycasts(benchmark::State& state)
{
    const QueryScene& scene = Scene();
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.CastThroughQueries());
    CheckSameHits(scene);
    state.SetItemsProcessed(state.iterations() * kRayCount);
}
BENCHMARK(BM_QueryRaycasts)->Unit(benchmark::kMicrosecond);

void BM_ScriptRaycasts(benchmark::State& state)
{
    const QueryScene& scene = Scene();
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.CastThroughScript());
    CheckSameHits(scene);
    state.SetItemsProcessed(state.iterations() * kRayCount);
}
BENCHMARK(BM_ScriptRaycasts)->Unit(benchmark::kMicrosecond);

void BM_BulletRayTestPeer(benchmark::State& state)
{
    const QueryScene& scene = Scene();
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.CastThroughBullet());
    CheckSameHits(scene);
    state.SetItemsProcessed(state.iterations() * kRayCount);
}
BENCHMARK(BM_BulletRayTestPeer)->Unit(benchmark::kMicrosecond);
} // namespace Physics3DQueryBench

int main(int argc, char** argv)
{
    Physics3DQueryBench::CheckSameHits(Physics3DQueryBench::Scene());
    return RunBenchmarksOrGoals(argc, argv, {{"BM_QueryRaycasts", "BM_BulletRayTestPeer", 1.3}, {"BM_ScriptRaycasts", "BM_BulletRayTestPeer", 1.3}});
}
