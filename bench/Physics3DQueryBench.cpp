// 10,000 closest-hit ray casts into a scene of 1,000 static unit boxes through the scene queries
// (`PhysicsQuery::Raycast`: the transform sync, the scene look-up, the kit's broad phase and shape
// tests, the layer and trigger filter, the hit record) against the same rays through Bullet's own ray
// test called directly on the same Bullet world (a closest-hit callback).
// Goal: the queries within 1.3x of Bullet's ray test. Both sides must find the same number of hits.
#include "Modules/Physics/PhysXContext.h"
#include "Modules/Physics/PhysicsQuery.h"
#include "Modules/Physics/PhysicsScene.h"
#include "Modules/Physics/Public/BoxCollider.h"
#include "Modules/Physics/Public/PhysicsManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Misc/EngineStartup.h"
#include "bench/CheckResult.h"
#include "bench/MedianTime.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace Physics3DQueryBench
{
constexpr int kBoxesPerSide = 10; // 10 x 10 x 10 boxes
constexpr float kSpacing = 3.0f;
constexpr int kRayCount = 10000;
constexpr float kRayLength = 100.0f;

struct Ray
{
    Vector3f origin;
    Vector3f direction;
};

struct QueryScene
{
    PhysicsManager* manager = nullptr;
    btDiscreteDynamicsWorld* world = nullptr;
    std::vector<Ray> rays;

    void Create()
    {
        RegisterPhysicsStatics();
        RunStartup(StartupStage::ObjectModel, StartupOptions());
        GetMessageHandler().ResolveCallbacks();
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

    int CastThroughQueries() const
    {
        const PhysicsQuery& query = manager->GetPhysicsQuery();
        const int32_t scene = manager->GetDefaultPhysicsSceneHandle();
        int hits = 0;
        for (const Ray& ray : rays)
        {
            RaycastHit hit;
            if (query.Raycast(scene, ray.origin, ray.direction, kRayLength, hit, -5, QueryTriggerInteraction::UseGlobal))
                ++hits;
        }
        return hits;
    }

    int CastThroughBullet() const
    {
        int hits = 0;
        for (const Ray& ray : rays)
        {
            const btVector3 from(ray.origin.x, ray.origin.y, ray.origin.z);
            const btVector3 to = from + btVector3(ray.direction.x, ray.direction.y, ray.direction.z) * kRayLength;
            btCollisionWorld::ClosestRayResultCallback callback(from, to);
            world->rayTest(from, to, callback);
            if (callback.hasHit())
                ++hits;
        }
        return hits;
    }
};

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
    int hits = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(hits = scene.CastThroughQueries());
    CheckResult(hits == scene.CastThroughBullet(), "the queries and Bullet's ray test found different hit counts");
    CheckResult(hits > kRayCount / 2, "most rays should hit a box");
    state.SetItemsProcessed(state.iterations() * kRayCount);
}
BENCHMARK(BM_QueryRaycasts)->Unit(benchmark::kMicrosecond);

void BM_BulletRayTestPeer(benchmark::State& state)
{
    const QueryScene& scene = Scene();
    int hits = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(hits = scene.CastThroughBullet());
    CheckResult(hits > kRayCount / 2, "most rays should hit a box");
    state.SetItemsProcessed(state.iterations() * kRayCount);
}
BENCHMARK(BM_BulletRayTestPeer)->Unit(benchmark::kMicrosecond);
} // namespace Physics3DQueryBench

int main(int argc, char** argv)
{
    Physics3DQueryBench::Scene();
    return RunBenchmarksOrGoals(argc, argv, {{"BM_QueryRaycasts", "BM_BulletRayTestPeer", 1.3}});
}
