#pragma once
// The 2D particle scene of the particle benchmarks: 10,000 particles (2,500 blocks of four) falling 0.5
// a step among 100 static unit boxes (polygon colliders, a 10 x 10 grid 3 apart), and the direct
// Box2D loop they are measured against: for each particle, b2World::QueryAABB over its swept box, then
// b2TimeOfImpact against every fixture reported whose own box the swept box meets, keeping the earliest.
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/PhysicsScene2D.h"
#include "Modules/Physics2D/Public/PolygonCollider2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Startup/EngineStartup.h"
#include "bench/Physics2DBenchWorld.h"

#include <box2d/b2_time_of_impact.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Physics2DParticleScene
{
constexpr int kColumns = 10;
constexpr int kBoxes = kColumns * kColumns;
constexpr float kSpacing = 3.0f;
constexpr int kParticles = 10000;
constexpr int kBlocks = kParticles / 4;
constexpr float kFall = 0.5f;
constexpr float kRadius = 0.05f;
constexpr float kTimeStep = 0.02f;
// The subject's query box margin beyond the largest radius.
constexpr float kBoxMargin = 0.00001f;

struct Scene
{
    PhysicsScene2D* scene = nullptr;
    std::vector<ParticleSegmentBlock> blocks;
    ParticleCollisionSettings settings;
    dynamic_array<ParticleCollisionRecord> collisions{kMemTempAlloc};
    dynamic_array<ParticleForceRecord> forces{kMemTempAlloc};
    std::vector<int32_t> peerHits;
    size_t subjectHits = 0;
};

// Spread over the grid and a little beyond it, each particle at a deterministic place.
inline void FillBlocks(std::vector<ParticleSegmentBlock>& blocks)
{
    uint32_t state = 12345u;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    };
    const float extent = kSpacing * kColumns;
    blocks.assign(kBlocks, ParticleSegmentBlock{});
    for (int i = 0; i < kParticles; ++i)
    {
        ParticleSegmentBlock& block = blocks[i / 4];
        const int lane = i % 4;
        const float x = next() * extent - 1.0f;
        const float y = next() * extent - 1.0f;
        block.m_Index[lane] = i;
        block.m_StartX[lane] = x;
        block.m_StartY[lane] = y;
        block.m_EndX[lane] = x;
        block.m_EndY[lane] = y - kFall;
        block.m_Radius[lane] = kRadius;
    }
}

inline Scene& GetScene()
{
    static Scene* s_Scene = nullptr;
    if (s_Scene != nullptr)
        return *s_Scene;
    RunStartup(StartupStage::ObjectModel);
    GetMessageHandler().ResolveCallbacks();
    StartPhysics2DForBench(-10.0f, kTimeStep);
    s_Scene = new Scene();
    Scene& scene = *s_Scene;
    scene.scene = GetPhysicsManager2D()->GetDefaultScene();
    const Vector2f square[] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    const char* const components[] = {"Transform", nullptr};
    for (int i = 0; i < kBoxes; ++i)
    {
        GameObject& box = CreateGameObjectWithComponents("box", true, 0, components);
        box.QueryTransform()->SetPosition(Vector3f(kSpacing * (i % kColumns), kSpacing * (i / kColumns), 0.0f));
        auto& collider = *static_cast<PolygonCollider2D*>(AddComponent(box, PolygonCollider2D::GetTypeStatic()));
        collider.SetPoints(square, 4);
    }
    scene.scene->GetWorld()->Step(0.0f, 0, 0);
    FillBlocks(scene.blocks);
    scene.settings.m_MaxCandidates = kBoxes;
    return scene;
}

class CollectingQuery final : public b2QueryCallback
{
public:
    bool ReportFixture(b2Fixture* fixture) override
    {
        fixtures.push_back(fixture);
        return true;
    }
    std::vector<b2Fixture*> fixtures;
};

inline b2AABB SegmentBox(const ParticleSegmentBlock& block, int lane, float grow)
{
    b2AABB box;
    box.lowerBound.Set(std::min(block.m_StartX[lane], block.m_EndX[lane]) - grow,
                       std::min(block.m_StartY[lane], block.m_EndY[lane]) - grow);
    box.upperBound.Set(std::max(block.m_StartX[lane], block.m_EndX[lane]) + grow,
                       std::max(block.m_StartY[lane], block.m_EndY[lane]) + grow);
    return box;
}

// The particles whose circles meet a box within their fall.
inline void Peer(Scene& scene)
{
    scene.peerHits.clear();
    const b2Vec2 centre(0.0f, 0.0f);
    b2TOIInput input;
    input.tMax = 1.0f;
    CollectingQuery query;
    query.fixtures.reserve(kBoxes);
    for (const ParticleSegmentBlock& block : scene.blocks)
    {
        for (int lane = 0; lane < 4; ++lane)
        {
            // Each particle asks the broad phase for the boxes its swept box meets, as a program
            // using Box2D alone would.
            const b2AABB swept = SegmentBox(block, lane, kRadius + kBoxMargin);
            query.fixtures.clear();
            scene.scene->GetWorld()->QueryAABB(&query, swept);
            if (query.fixtures.empty())
                continue;
            input.proxyA.Set(&centre, 1, block.m_Radius[lane]);
            input.sweepA = b2Sweep{b2Vec2(0.0f, 0.0f), b2Vec2(block.m_StartX[lane], block.m_StartY[lane]),
                                   b2Vec2(block.m_EndX[lane], block.m_EndY[lane]), 0.0f, 0.0f, 0.0f};
            float earliest = 1.0f;
            bool hit = false;
            for (b2Fixture* fixture : query.fixtures)
            {
                // The tree's boxes are fattened: the fixture's own box first.
                if (!b2TestOverlap(swept, fixture->GetAABB(0)))
                    continue;
                const b2Body& body = *fixture->GetBody();
                input.proxyB.Set(fixture->GetShape(), 0);
                input.sweepB = b2Sweep{b2Vec2(0.0f, 0.0f), body.GetPosition(), body.GetPosition(), body.GetAngle(),
                                       body.GetAngle(), 0.0f};
                b2TOIOutput output;
                b2TimeOfImpact(&output, &input);
                if ((output.state == b2TOIOutput::e_overlapped || output.state == b2TOIOutput::e_touching) &&
                    output.t <= earliest)
                {
                    earliest = output.t;
                    hit = true;
                }
            }
            if (hit)
                scene.peerHits.push_back(block.m_Index[lane]);
        }
    }
}

} // namespace Physics2DParticleScene
