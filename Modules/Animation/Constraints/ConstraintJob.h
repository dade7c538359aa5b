#pragma once
// The constraint evaluation job: one flat record per constraint (everything the evaluation reads, so
// the job never touches a component), the batch that carries one dependency group into the job, and
// the job function that evaluates a row of records into local results and write flags. The
// mathematics of every constraint kind lives in ConstraintJob.cpp.
//
// Threads: EvaluateConstraintsJob runs on job workers, several rows of one batch at once; it only
// reads the transform hierarchies and writes the results and flags of its own row. The records and
// the batch are built and read on the main thread around the job.
#include "Modules/Animation/kinetra/Float4.h"
#include "Runtime/BaseClasses/Transform/TransformAccess.h"
#include "Runtime/Jobs/BlockRange.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

enum class ConstraintKind : int32_t
{
    kPosition = 1,
    kRotation = 2,
    kScale = 3,
    kParent = 4,
    kAim = 6, // aim and look-at constraints
};

// Which local values the manager writes back for a record.
namespace ConstraintResultFlag
{
constexpr int32_t kPosition = 1 << 0;
constexpr int32_t kRotation = 1 << 1;
constexpr int32_t kScale = 1 << 2;
} // namespace ConstraintResultFlag

// Axis mask bits: a set bit takes the constrained value, a clear one keeps the current local value.
constexpr int32_t kConstraintAllAxes = 7;

// Where the roll about the aim axis looks for "up".
enum class ConstraintWorldUpMode : int32_t
{
    kSceneUp = 0,      // (0, 1, 0); also any value above kNone
    kObjectUp = 1,     // towards the world-up object (the origin without one)
    kObjectRotationUp = 2, // the world-up vector turned by the object's world rotation
    kVector = 3,       // the world-up vector
    kNone = 4,         // no roll correction
};

// One constraint of one evaluation. Angles are Euler degrees (y, then x, then z applied last-first).
struct alignas(16) ConstraintJobData
{
    explicit ConstraintJobData(MemLabelId label)
        : sources(label), sourceWeights(label), sourceTranslationOffsets(label), sourceRotationOffsets(label)
    {
    }

    ConstraintKind kind = ConstraintKind::kPosition;
    Vector3f atRestTranslation{0, 0, 0};
    Vector3f atRestRotation{0, 0, 0};
    Vector3f atRestScale{1, 1, 1};
    Vector3f translationOffset{0, 0, 0};
    Vector3f rotationOffset{0, 0, 0};
    Vector3f scaleOffset{1, 1, 1};
    float weight = 0.0f;
    int32_t translationAxes = 0;
    int32_t rotationAxes = 0;
    int32_t scaleAxes = 0;
    kinetra::float4 aimVector;
    kinetra::float4 upVector;
    kinetra::float4 worldUpVector;
    TransformAccess worldUpObject; // null hierarchy: none
    int32_t worldUpMode = 0;
    dynamic_array<TransformAccess> sources; // resolvable sources only
    dynamic_array<float> sourceWeights;     // their weights, same order
    dynamic_array<Vector3f> sourceTranslationOffsets; // per kept source; read by the parent kind only
    dynamic_array<Vector3f> sourceRotationOffsets;
    TransformAccess target;
};

struct ConstraintLocalResult
{
    kinetra::float4 position{0, 0, 0, 0};
    kinetra::float4 rotation{0, 0, 0, 1};
    kinetra::float4 scale{1, 1, 1, 1};
};

// One dependency group's evaluation: rows of records, and one result and flag word per record.
struct ConstraintJobBatch
{
    explicit ConstraintJobBatch(MemLabelId label) : records(label), localResults(label), resultFlags(label) {}

    BlockRange rows[kMaxBlockRanges];
    dynamic_array<ConstraintJobData> records;
    dynamic_array<ConstraintLocalResult> localResults;
    dynamic_array<int32_t> resultFlags;
};

// Evaluates the records of batch->rows[row] in index order (a for-each job function).
void EvaluateConstraintsJob(ConstraintJobBatch* batch, uint32_t row);
// Evaluates one record into its result and flags (the job's per-record step; also the tests' oracle).
void EvaluateConstraintRecord(const ConstraintJobData& record, ConstraintLocalResult& result, int32_t& flags);

// The shared math of the evaluation.
namespace ConstraintMath
{
// Euler degrees to a quaternion with the polynomial sine and cosine (y, x, z order).
kinetra::float4 EulerDegreesToQuaternion(const Vector3f& degrees);
kinetra::float4 EulerRadiansToQuaternion(const Vector3f& radians);
// The shortest rotation taking direction a to direction b.
kinetra::float4 FromToQuaternion(const kinetra::float4& a, const kinetra::float4& b);
// Normalisations guarded at a squared length of 1e-30: the zero vector for directions (over x, y, z),
// the identity for rotations.
kinetra::float4 NormalizeDirection(const kinetra::float4& v);
kinetra::float4 NormalizeRotation(const kinetra::float4& q);
float FastLog2(float x); // x > 0
float FastExp2(float y);
} // namespace ConstraintMath
