#pragma once
// Checks shared by the transform tests: the hierarchy record's invariants against the tree of
// m_Father / m_Children, and world values recomputed naively through the father pointers.
#include "Runtime/BaseClasses/Tests/ObjectModelTestSupport.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/BaseClasses/Transform/TransformAccess.h"

#include <cstddef>
#include <string>
#include <vector>

class QuarnScene;

// Empty when the tree of `root` and its hierarchy record agree (chain = depth-first order of the
// children, depths, parent slots, owners, the count in use, free chain); otherwise what is wrong.
std::string DescribeHierarchyFaults(Transform& root);
// World position and rotation composed level by level through m_Father from the local values.
Vector3f NaiveWorldPosition(Transform& transform);
Quaternionf NaiveWorldRotation(Transform& transform);
// Rotations q and -q are the same rotation.
bool SameRotation(const Quaternionf& a, const Quaternionf& b, float tolerance);

// A rotation of `degrees` about `axis`.
Quaternionf AxisAngle(const Vector3f& axis, float degrees);

// Streamed layout of a transform with one child: m_GameObject (12 bytes), rotation (16), position (12),
// scale (12), the child count (4), the child (12), then m_Father (12).
namespace StreamedTransform
{
constexpr size_t kGameObjectOffset = 0;
constexpr size_t kPositionXOffset = 28;
constexpr size_t kChildCountOffset = 52;
constexpr size_t kChildOffset = 56;
constexpr size_t kFatherOffset = 68;
} // namespace StreamedTransform
// Writes a reference to instanceID (path 0) at offset into streamed bytes.
void PatchStreamedReference(ByteBuffer& bytes, size_t offset, int32_t instanceID);

// The depth of the deep-hierarchy tests: far more levels than the thread's stack has room for calls
// (a call per level overflows between 5,000 and 7,000 levels in the sanitizer build), and enough that
// a walk over every ancestor for each level would take hours.
constexpr size_t kDeepChainLength = 100000;
// Game objects "Top", then "Link"s, each with a Transform at local (1, 0, 0) below the one before (local
// values kept), every link switched on and the top switched off, so building wakes nothing. Top first.
// Not destroyed by the fixture: the caller destroys the top.
std::vector<GameObject*> MakeDeepChain(size_t length);

// A hierarchy-change callback that keeps the entries of its last call.
extern std::vector<TransformAccess> g_DispatchedTransforms;
void RecordDispatchedTransforms(const TransformAccess* transforms, size_t count);

// The object-model fixture with a loaded, active scene of its own (removed again afterwards).
class TransformTest : public ObjectModelTest
{
protected:
    static constexpr float kTolerance = 1e-4f;

    void SetUp() override;
    void TearDown() override;
    // A transform on its own active game object, under `parent` (local values kept) when given.
    Transform* MakeTransform(const char* name, Transform* parent = nullptr);
    void ExpectWorldAgrees(Transform& transform);

    QuarnScene* m_Scene = nullptr;
    // Hierarchies alive before the test: every one the test made must be gone after TearDown.
    size_t m_HierarchiesBefore = 0;
};
