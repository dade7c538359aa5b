#pragma once
// TrailRenderer (class ID 96, renderer type 5): leaves a strip behind its moving transform, one point with
// the game time each time it moves farther than the minimum vertex distance; expired points drop, the tail
// sliding along the last segment. The strip runs from the transform through the points, newest first,
// through the line renderers' strip pipeline. The ring and parameters are shared blocks, copied before a
// change while a geometry job holds them.
// Threads: main thread; the renderer update runs emission on job workers, one trail on one worker.
#include "Runtime/Renderers/LineRenderer/LineBuilder.h"
#include "Runtime/Renderers/LineRenderer/LineParameters.h"
#include "Runtime/Renderers/LineRenderer/SharedBlock.h"
#include "Runtime/Renderers/LineRenderer/LineRenderer.h"
#include "Runtime/Renderers/LineRenderer/StripGeometry.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>

struct TrailPoint
{
    Vector3f position;
    float time = 0.0f; // game time when recorded
    bool emitting = true;
};

// A trail's point ring: one heap block with its holders' count. The ring's capacity is the array's
// element count.
class SharedTrailPoints : public SharedBlock<SharedTrailPoints>
{
public:
    static SharedTrailPoints* Create(MemLabelId label);
    void CopyContentsFrom(const SharedTrailPoints& other) { points.assign(other.points.begin(), other.points.end()); }

    dynamic_array<TrailPoint> points;

    explicit SharedTrailPoints(MemLabelId label) : SharedBlock(label), points(label) {}
};

// What a trail's geometry job reads: the ring and parameters held by one reference each until it ends.
struct alignas(16) TrailGeometryJobData
{
    const LineParameters* parameters = nullptr;
    const SharedTrailPoints* points = nullptr;
    Matrix4x4f worldToView;
    Matrix4x4f viewToWorld;
    int32_t positionCount = 0; // stored points + 1 (the emitter leads)
    int32_t oldestIndex = 0;
    Vector3f emitterPosition;
    float now = 0.0f;
    float trailTime = 0.0f;
    float shadowBias = 0.0f;
    bool emitting = true;
};

class TrailRenderer final : public Renderer
{
    QUARN_DECLARE_OBJECT(TrailRenderer, Renderer)
    // Renderer's fields, "m_Time", "m_Parameters" ("LineParameters"), "m_MinVertexDistance",
    // "m_Autodestruct" and "m_Emitting". Version 1 data kept its widths ("m_StartWidth", "m_EndWidth")
    // and colours ("m_Colors" of five "ColorRGBA") in the trail; they read into the parameters.
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    static constexpr int32_t kVersion = 2;

    TrailRenderer(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();
    // Registers the type's update job with the process's renderer update manager once it exists.
    static void RegisterUpdateCallbacks();
    // The add-point system's handle (-1 before class initialisation).
    static int32_t GetAddPointSystem();

    // Trail time 5, minimum vertex distance 0.1, default parameters, no points; autodestruct and
    // emitting keep their values.
    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Clamps the parameters (LineParameters::ClampValues) and nothing else.
    void CheckConsistency() override;

    float GetTime() const { return m_Time; }
    void SetTime(float time) { m_Time = time; }
    float GetMinVertexDistance() const { return m_MinVertexDistance; }
    void SetMinVertexDistance(float distance) { m_MinVertexDistance = distance; }
    bool GetAutodestruct() const { return m_Autodestruct; }
    void SetAutodestruct(bool autodestruct) { m_Autodestruct = autodestruct; }
    bool GetEmitting() const { return m_Emitting; }
    void SetEmitting(bool emitting) { m_Emitting = emitting; }
    const LineParameters& GetParameters() const { return *m_Parameters; }
    LineParameters& GetWritableParameters();

    // --- points ---
    // Brings the transform up to date (which may record points), then drops every point.
    void Clear();
    // Records a point, growing the ring by one element when it is full (the ring is laid out oldest first
    // again then).
    void AddPoint(const Vector3f& position, float time);
    // Records a point when the trail has none or the position lies farther than the minimum vertex
    // distance from the newest point.
    void AddPointIfFar(const Vector3f& position, float time);
    // Drops the oldest point while the one after it has expired too (a last point once it has itself);
    // an empty trail with autodestruct that once held points destroys its game object while playing, when
    // allowed.
    void RemoveExpiredPoints(float now, bool allowDestroy);
    int32_t GetPointCount() const { return m_PointCount; }
    int32_t GetOldestIndex() const { return m_OldestIndex; }
    int32_t GetNewestIndex() const { return m_NewestIndex; }
    const SharedTrailPoints& GetSharedPoints() const { return *m_Points; }
    bool HasHadPoints() const { return m_HasHadPoints; }
    // Componentwise limits of the points; (+inf, -inf) when empty.
    const Vector3f& GetPointBoundsMin() const { return m_PointBoundsMin; }
    const Vector3f& GetPointBoundsMax() const { return m_PointBoundsMax; }

    // --- transform updates ---
    // The renderer update's step for this trail at game time now: with addPoints the emission (points,
    // expiry, point bounds), with bounds the boxes, the scene's entry and the matrices.
    void UpdateTrailTransformInfo(bool addPoints, bool bounds, float now, int32_t frame);

    // --- geometry ---
    const StripGeometrySlot& GetStripGeometry() const { return m_Strip; }
    LineVertexCounts GetVertexCounts() const;
    // Builds this frame's strips of the visible trails at game time now through the device's geometry jobs,
    // as the line renderers do; expired points are dropped first (self-destruction allowed).
    static void PrepareForRendering(TrailRenderer* const* renderers, size_t count, const LineViewContext& view,
                                    float now);
    // The builder's inputs of one job: job.positionCount positions (the emitter, then the points newest
    // first, the oldest slid towards the next one as it expires) and their width factors (1 emitting,
    // 0 not).
    static void GatherJobPoints(const TrailGeometryJobData& job, Vector3f* positions, float* widthFactors);
    // The job record of this trail for the view frame (the caller holds the references it takes).
    void SetupJobData(TrailGeometryJobData& job, const LineViewMatrices& view, bool shadowPass, float now);
    int32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeRequest& request) override;

protected:
    ~TrailRenderer() override;
    void OnAddedToScene() override;
    void OnRemovedFromScene() override;

private:
    template <class TransferFunction> void UpgradeVersion1(TransferFunction& transfer);
    SharedTrailPoints& WritablePoints();
    void EmptyPoints();
    void SetAddPointInterest(bool interested);

    bool m_BoundsDirty = true;
    bool m_HasHadPoints = false;
    SharedTrailPoints* m_Points = nullptr;
    int32_t m_NewestIndex = 0;
    int32_t m_OldestIndex = 0;
    int32_t m_PointCount = 0;
    Vector3f m_PointBoundsMin;
    Vector3f m_PointBoundsMax;
    LineParameters* m_Parameters = nullptr;
    float m_Time = 0.0f;
    float m_MinVertexDistance = 0.0f;
    bool m_Autodestruct = false;
    bool m_Emitting = true;
    StripGeometrySlot m_Strip;
    bool m_UpdatedInScene = false; // the transform was updated since the trail entered the scene
};
