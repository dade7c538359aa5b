// 10,000 closest-hit ray casts into a scene of 1,000 static unit boxes through the scene queries
// (`PhysicsQuery::Raycast`: the transform sync, the scene look-up, the kit's broad phase and shape
// tests, the layer and trigger filter, the hit record) against the same work with Bullet alone on the
// same Bullet world: its broad phase walked along each ray, a filter that admits what the query's does
// (the collider's layer in the same mask, triggers as the global setting says, read from a table by the
// objects' world index made once) and each candidate box met by slabs, keeping the nearest. Beside them
// the same rays through the script API (`Physics.Raycast` with an out hit: the default scene asked from
// the engine, the direction's test and division, the native call, the hit written back), and through
// Bullet's general ray test (`rayTest`, a convex cast against each candidate: other work, for
// comparison). Goals: the queries and the script casts each within 1.3x of the broad phase and slabs.
// Every side must find the same closest hit of every ray (its collider), checked once.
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

#include <algorithm>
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

// The subject's work with Bullet alone: the world's broad phase walked along the ray, the same filter,
// and each candidate's box met by slabs in the box's own frame, keeping the nearest.
struct BroadPhaseSlabRay final : btBroadphaseRayCallback
{
    BroadPhaseSlabRay(const btVector3& from, const btVector3& to, const std::vector<FilterEntry>& table,
                      bool hitTriggers)
        : m_From(from), m_To(to), m_Table(table), m_HitTriggers(hitTriggers)
    {
        const btVector3 direction = (to - from).normalized();
        for (int axis = 0; axis < 3; ++axis)
        {
            m_rayDirectionInverse[axis] = direction[axis] == 0.0f ? BT_LARGE_FLOAT : 1.0f / direction[axis];
            m_signs[axis] = m_rayDirectionInverse[axis] < 0.0f;
        }
        m_lambda_max = direction.dot(to - from);
    }
    bool process(const btBroadphaseProxy* proxy) override
    {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const FilterEntry& entry = m_Table[static_cast<size_t>(object->getWorldArrayIndex())];
        if ((entry.trigger && !m_HitTriggers) || entry.layer >= 32 ||
            (static_cast<uint32_t>(kLayerMask) & (1u << entry.layer)) == 0)
            return true;
        // The world's objects hold their shapes in compounds, a child each.
        const btCollisionShape* shape = object->getCollisionShape();
        if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE)
        {
            const auto* compound = static_cast<const btCompoundShape*>(shape);
            for (int child = 0; child < compound->getNumChildShapes(); ++child)
                MeetBox(*object, *compound->getChildShape(child),
                        object->getWorldTransform() * compound->getChildTransform(child));
            return true;
        }
        MeetBox(*object, *shape, object->getWorldTransform());
        return true;
    }

    void MeetBox(const btCollisionObject& object, const btCollisionShape& shape, const btTransform& transform)
    {
        if (shape.getShapeType() != BOX_SHAPE_PROXYTYPE)
            return;
        const btVector3 half = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
        const btVector3 origin = transform.invXform(m_From);
        const btVector3 along = transform.getBasis().transpose() * (m_To - m_From);
        float enter = 0.0f;
        float leave = 1.0f;
        for (int axis = 0; axis < 3; ++axis)
        {
            if (along[axis] == 0.0f)
            {
                if (origin[axis] < -half[axis] || origin[axis] > half[axis])
                    return;
                continue;
            }
            float near = (-half[axis] - origin[axis]) / along[axis];
            float far = (half[axis] - origin[axis]) / along[axis];
            if (near > far)
                std::swap(near, far);
            enter = std::max(enter, near);
            leave = std::min(leave, far);
            if (enter > leave)
                return;
        }
        if (enter < m_Nearest)
        {
            m_Nearest = enter;
            m_Hit = &object;
        }
    }

    const btVector3 m_From;
    const btVector3 m_To;
    const std::vector<FilterEntry>& m_Table;
    const bool m_HitTriggers;
    float m_Nearest = 2.0f; // a fraction of the ray; past its end: no hit
    const btCollisionObject* m_Hit = nullptr;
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

    int CastThroughBulletBroadPhase(std::vector<int32_t>* hitColliders = nullptr) const
    {
        btBroadphaseInterface& broadPhase = *world->getBroadphase();
        int hits = 0;
        for (const Ray& ray : rays)
        {
            const btVector3 from(ray.origin.x, ray.origin.y, ray.origin.z);
            const btVector3 to = from + btVector3(ray.direction.x, ray.direction.y, ray.direction.z) * kRayLength;
            BroadPhaseSlabRay callback(from, to, filter, hitTriggers);
            broadPhase.rayTest(from, to, callback);
            hits += callback.m_Hit != nullptr ? 1 : 0;
            if (hitColliders != nullptr)
                hitColliders->push_back(
                    callback.m_Hit != nullptr ? filter[static_cast<size_t>(callback.m_Hit->getWorldArrayIndex())].collider
                                              : 0);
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
    std::vector<int32_t> queries, script, bullet, broadPhase;
    const int hits = scene.CastThroughQueries(&queries);
    scene.CastThroughScript(&script);
    scene.CastThroughBullet(&bullet);
    scene.CastThroughBulletBroadPhase(&broadPhase);
    CheckResult(hits > kRayCount / 2, "most rays should hit a box");
    size_t differing = 0;
    size_t scriptDiffering = 0;
    size_t broadPhaseDiffering = 0;
    for (size_t i = 0; i < queries.size(); ++i)
    {
        differing += queries[i] != bullet[i] ? 1 : 0;
        scriptDiffering += script[i] != queries[i] ? 1 : 0;
        broadPhaseDiffering += broadPhase[i] != queries[i] ? 1 : 0;
    }
    std::fprintf(stderr,
                 "Physics3DQueryBench: %d of %d rays hit; %zu name another collider on the two sides, %zu through "
                 "the script API, %zu through Bullet's broad phase and slabs\n",
                 hits, kRayCount, differing, scriptDiffering, broadPhaseDiffering);
    CheckResult(differing == 0, "a ray's closest hit differs between the queries and Bullet's ray test");
    CheckResult(scriptDiffering == 0, "a ray's closest hit differs between the script API and the queries");
    CheckResult(broadPhaseDiffering == 0,
                "a ray's closest hit differs between the queries and Bullet's broad phase with slabs");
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

void BM_BulletBroadPhaseSlabPeer(benchmark::State& state)
{
    const QueryScene& scene = Scene();
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.CastThroughBulletBroadPhase());
    CheckSameHits(scene);
    state.SetItemsProcessed(state.iterations() * kRayCount);
}
BENCHMARK(BM_BulletBroadPhaseSlabPeer)->Unit(benchmark::kMicrosecond);
} // namespace Physics3DQueryBench

int main(int argc, char** argv)
{
    Physics3DQueryBench::CheckSameHits(Physics3DQueryBench::Scene());
    return RunBenchmarksOrGoals(argc, argv, {{"BM_QueryRaycasts", "BM_BulletBroadPhaseSlabPeer", 1.3}, {"BM_ScriptRaycasts", "BM_BulletBroadPhaseSlabPeer", 1.3}});
}
