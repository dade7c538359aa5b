// 10,000 transforms in 40 trees of 250, each tree 8 levels deep (node i under node (i - 1) / 2):
// set every local position, then read every world position. Ours keeps each tree's values in one
// hierarchy record and composes world positions through the parent slots; the peer is a naive
// pointer tree whose nodes are separate heap objects and which recomputes world matrices
// recursively through the parent pointers. Goal: ours / naive <= 1.0.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Startup/EngineStartup.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "bench/CheckResult.h"
#include "bench/MedianTime.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace TransformHierarchyBench
{
constexpr size_t kTreeCount = 40;
// The last node, 249, climbs through 124, 61, 30, 14, 6 and 2 to the root 0: seven steps, so eight
// levels.
constexpr size_t kTreeSize = 250; // levels 0..7
constexpr size_t kTransformCount = kTreeCount * kTreeSize;

// A turn about y by twice `half`: i = 16 gives half = 0.8, a turn of 1.6 radians. Sine and cosine
// of the same angle keep the quaternion at unit length. Both tree builders pass the index within
// the tree.
Quaternionf RotationFor(size_t i)
{
    const float half = 0.05f * static_cast<float>(i % 17);
    return Quaternionf(0.0f, std::sin(half), 0.0f, std::cos(half));
}

// The iteration shifts x a little, so a pass writes other values than the pass before it: i = 9 at
// iteration 3 gives x = 2 + 0.003. Callers pass the index over all trees, not the one within a
// tree.
Vector3f PositionFor(size_t i, int iteration)
{
    return Vector3f(static_cast<float>(i % 7) + 0.001f * static_cast<float>(iteration), 1.0f, -0.5f);
}

// --- ours ---
std::vector<GameObject*> s_GameObjects;
// Runs parallel to s_GameObjects and s_NaiveNodes: one index names the same node on both sides,
// which the agreement check relies on.
std::vector<Transform*> s_Transforms;

// Appends the trees one after another, parents before children. Node 5 of tree 2 has first = 500
// and hangs under entry 500 + (5 - 1) / 2 = 502.
void BuildEngineTrees()
{
    s_Transforms.reserve(kTransformCount);
    for (size_t tree = 0; tree < kTreeCount; ++tree)
    {
        const size_t first = s_Transforms.size();
        for (size_t i = 0; i < kTreeSize; ++i)
        {
            GameObject* gameObject = Object::Produce<GameObject>();
            // Reset and AwakeFromLoad complete the object made by Produce before a component is
            // added to it.
            gameObject->Reset();
            gameObject->AwakeFromLoad(AwakeFromLoadMode::InstantiateOrCreateFromCode);
            Transform* transform = static_cast<Transform*>(AddComponent(*gameObject, Transform::GetTypeStatic()));
            // The root is left out because i - 1 would wrap around in size_t. For the others (i -
            // 1) / 2 is below i, so the parent is already in the vector.
            if (i > 0)
                transform->SetParent(s_Transforms[first + (i - 1) / 2], Transform::SetParentMode::LocalValuesStay);
            transform->SetLocalRotation(RotationFor(i));
            transform->SetLocalScale(Vector3f(1.0f, 1.01f, 0.99f));
            s_GameObjects.push_back(gameObject);
            s_Transforms.push_back(transform);
        }
    }
}

// The countdown tests i before it decrements, so it reaches index 0 without wrapping the unsigned
// counter. The vectors are cleared afterwards because their pointers no longer name live objects.
void DestroyEngineTrees()
{
    // Leaves first: each destroyed transform leaves its father's children.
    for (size_t i = s_Transforms.size(); i-- > 0;)
    {
        // The component goes before the game object that carries it.
        DestroySingleObject(s_Transforms[i]);
        DestroySingleObject(s_GameObjects[i]);
    }
    s_Transforms.clear();
    s_GameObjects.clear();
}

// Declared ahead because its body needs s_NaiveNodes, which is defined further down.
void CheckWorldPositionsAgree(int iteration);

void BM_HierarchySetLocalReadWorld(benchmark::State& state)
{
    int iteration = 0;
    for (auto _ : state)
    {
        ++iteration;
        // Writes finish for the whole forest before the first read, so a read sees its ancestors
        // at their positions of this iteration.
        for (size_t i = 0; i < s_Transforms.size(); ++i)
            s_Transforms[i]->SetLocalPosition(PositionFor(i, iteration));
        for (Transform* transform : s_Transforms)
            benchmark::DoNotOptimize(transform->GetPosition());
    }
    // Runs after the timed loop, so the comparison costs no measured time. It needs both forests
    // built, whichever benchmark was selected.
    CheckWorldPositionsAgree(iteration);
    state.SetItemsProcessed(state.iterations() * kTransformCount);
}
BENCHMARK(BM_HierarchySetLocalReadWorld)->Unit(benchmark::kMicrosecond);

// --- the naive peer ---
struct NaiveNode
{
    Vector3f localPosition;
    Quaternionf localRotation;
    Vector3f localScale{1.0f, 1.0f, 1.0f};
    // Null marks a root and ends the recursion. The links between nodes do not own; s_NaiveNodes
    // does.
    NaiveNode* parent = nullptr;
    std::vector<NaiveNode*> children;

    void SetLocalPosition(const Vector3f& position) { localPosition = position; }
    // Climbs to the root and multiplies on the way back, caching nothing: a node on level 7 builds
    // eight local matrices for one read.
    Matrix4x4f ComputeWorldMatrix() const
    {
        Matrix4x4f local;
        local.SetTRS(localPosition, localRotation, localScale);
        if (parent == nullptr)
            return local;
        Matrix4x4f world = parent->ComputeWorldMatrix();
        // The parent's matrix stands on the left, so the local transform applies first; matrix
        // products do not commute, and swapping them would give other positions.
        world *= local;
        return world;
    }
    Vector3f GetPosition() const { return ComputeWorldMatrix().GetPosition(); }
};
std::vector<std::unique_ptr<NaiveNode>> s_NaiveNodes;

void BuildNaiveTrees()
{
    s_NaiveNodes.reserve(kTransformCount);
    for (size_t tree = 0; tree < kTreeCount; ++tree)
    {
        const size_t first = s_NaiveNodes.size();
        for (size_t i = 0; i < kTreeSize; ++i)
        {
            // Each node has its own heap block, so the raw parent and child pointers stay valid
            // when its unique_ptr is moved into the vector.
            auto node = std::make_unique<NaiveNode>();
            node->localRotation = RotationFor(i);
            node->localScale = Vector3f(1.0f, 1.01f, 0.99f);
            if (i > 0)
            {
                node->parent = s_NaiveNodes[first + (i - 1) / 2].get();
                node->parent->children.push_back(node.get());
            }
            s_NaiveNodes.push_back(std::move(node));
        }
    }
}

// Makes the same two passes with the same positions as the engine's benchmark, so the two times
// can be divided.
void BM_NaivePointerTreeSetLocalReadWorld(benchmark::State& state)
{
    int iteration = 0;
    for (auto _ : state)
    {
        ++iteration;
        for (size_t i = 0; i < s_NaiveNodes.size(); ++i)
            s_NaiveNodes[i]->SetLocalPosition(PositionFor(i, iteration));
        for (const auto& node : s_NaiveNodes)
            benchmark::DoNotOptimize(node->GetPosition());
    }
    CheckWorldPositionsAgree(iteration);
    state.SetItemsProcessed(state.iterations() * kTransformCount);
}
BENCHMARK(BM_NaivePointerTreeSetLocalReadWorld)->Unit(benchmark::kMicrosecond);

// Both sides with the local positions of the iteration, the engine's world positions as the peer's
// matrices give them (to float rounding).
void CheckWorldPositionsAgree(int iteration)
{
    for (size_t i = 0; i < kTransformCount; ++i)
    {
        // Each benchmark moves just its own side, so both sides are set to the same iteration
        // before they are compared.
        s_Transforms[i]->SetLocalPosition(PositionFor(i, iteration));
        s_NaiveNodes[i]->SetLocalPosition(PositionFor(i, iteration));
    }
    for (size_t i = 0; i < kTransformCount; ++i)
    {
        const Vector3f ours = s_Transforms[i]->GetPosition();
        const Vector3f peer = s_NaiveNodes[i]->GetPosition();
        // The tolerance grows with the position's size: a peer at (3, 1, -0.5) allows 0.001 * 5.5
        // = 0.0055. The leading 1 keeps it above zero near the origin.
        const float tolerance = 1e-3f * (1.0f + std::fabs(peer.x) + std::fabs(peer.y) + std::fabs(peer.z));
        // A NaN on either side fails the check too, because comparisons with NaN are false.
        CheckResult(std::fabs(ours.x - peer.x) <= tolerance && std::fabs(ours.y - peer.y) <= tolerance &&
                        std::fabs(ours.z - peer.z) <= tolerance,
                    "the engine's world positions differ from the peer's");
    }
}
} // namespace TransformHierarchyBench

int main(int argc, char** argv)
{
    RunStartup(StartupStage::ObjectModel, StartupOptions());
    // Startup comes first, as the objects need the object model. Both forests must stand before a
    // benchmark runs, since either one ends by comparing them.
    TransformHierarchyBench::BuildEngineTrees();
    TransformHierarchyBench::BuildNaiveTrees();
    const int result = RunBenchmarksOrGoals(
        argc, argv, {{"BM_HierarchySetLocalReadWorld", "BM_NaivePointerTreeSetLocalReadWorld", 1.0}});
    TransformHierarchyBench::DestroyEngineTrees();
    TransformHierarchyBench::s_NaiveNodes.clear();
    return result;
}
