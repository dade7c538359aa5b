#pragma once
// LineRenderer (class ID 120, renderer type 6): draws a list of positions as one strip (a polyline,
// closed when it loops) with the width, colour, corners, caps and orientation of its LineParameters.
// The game draws a bridge's links with it; scripts set its positions. Positions and parameters are shared
// blocks, copied before a change whenever a geometry job still holds them, so a frame's jobs read the
// values of the moment they were scheduled.
// Threads: main thread; the geometry jobs read through their own references on job workers.
#include "Runtime/Renderers/LineRenderer/LineBuilder.h"
#include "Runtime/Renderers/LineRenderer/LineParameters.h"
#include "Runtime/Renderers/LineRenderer/SharedBlock.h"
#include "Runtime/Renderers/LineRenderer/StripGeometry.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>

// A line's positions: one heap block with its holders' count.
class SharedLinePositions : public SharedBlock<SharedLinePositions>
{
public:
    static SharedLinePositions* Create(MemLabelId label);
    void CopyContentsFrom(const SharedLinePositions& other)
    {
        positions.assign(other.positions.begin(), other.positions.end());
    }

    dynamic_array<Vector3f> positions;

    explicit SharedLinePositions(MemLabelId label) : SharedBlock(label), positions(label) {}
};

// The view a frame's strips are built for.
struct LineViewContext
{
    Matrix4x4f worldToView;
    bool orthographic = false;
    float nearPlane = 0.0f;
    bool shadowCasterPass = false;
};

class LineRenderer final : public Renderer
{
    QUARN_DECLARE_OBJECT(LineRenderer, Renderer)
    // Renderer's fields, "m_Positions" ("vector" of "Vector3f"), "m_Parameters" ("LineParameters"),
    // "m_UseWorldSpace" and "m_Loop" ("bool"); older data's "m_WorldSpace" reads as "m_UseWorldSpace".
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    LineRenderer(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();
    // Registers the type's update job with the process's renderer update manager once it exists.
    static void RegisterUpdateCallbacks();

    // World space, no loop, positions (0, 0, 0) and (0, 0, 1), default parameters.
    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Clamps the parameters (LineParameters::ClampValues).
    void CheckConsistency() override;

    // --- positions ---
    int32_t GetPositionsCount() const { return static_cast<int32_t>(m_Positions->positions.size()); }
    // Existing positions kept, new ones (0, 0, 0); a negative count logs
    // "LineRenderer.SetPositionsCount: Vertex count can't be set to negative value!" and uses 0.
    void SetPositionsCount(int32_t count);
    // An index outside the list logs "LineRenderer.SetPosition index out of bounds!" and stores nothing.
    void SetPosition(int32_t index, const Vector3f& position);
    Vector3f GetPosition(int32_t index) const;
    // Overwrites the first min(count, length) positions; the count stays.
    void SetPositions(const Vector3f* values, int32_t length);
    const SharedLinePositions& GetSharedPositions() const { return *m_Positions; }

    bool GetUseWorldSpace() const { return m_UseWorldSpace; }
    void SetUseWorldSpace(bool worldSpace);
    bool GetLoop() const { return m_Loop; }
    void SetLoop(bool loop) { m_Loop = loop; }

    // --- parameters ---
    const LineParameters& GetParameters() const { return *m_Parameters; }
    // The parameters to change (a private copy when a job holds them); bounds follow at the next update.
    LineParameters& GetWritableParameters();
    // A negative or non-finite multiplier logs "LineRenderer.widthMultiplier must be a finite value
    // not below 0" and changes nothing.
    void SetWidthMultiplier(float multiplier);
    // Values outside 0..90 log "LineRenderer: corner and cap vertex counts must lie within 0..90" and
    // change nothing.
    void SetNumCornerVertices(int32_t count);
    void SetNumCapVertices(int32_t count);
    // The gradient's first colour key and alpha key (the start) or last ones (the end).
    void SetStartColor(const ColorRGBAf& color);
    void SetEndColor(const ColorRGBAf& color);

    // --- geometry ---
    const StripGeometrySlot& GetStripGeometry() const { return m_Strip; }
    // (position count, vertex count) of this frame's strip.
    LineVertexCounts GetVertexCounts() const;
    // The view frame and matrices of this line's job.
    LineViewMatrices GetJobMatrices(const LineViewMatrices& view);
    // Builds this frame's strips of the visible line renderers into one transient vertex buffer through
    // the device's geometry jobs (nothing without a device): each frame that a camera sees the line, its
    // range is reserved in the frame's shared vertex buffer and a geometry job writes the strip there on a
    // job worker; the render node draws it after the job. Main thread.
    static void PrepareForRendering(LineRenderer* const* renderers, size_t count, const LineViewContext& view);
    // The strip built on the calling thread into output (GetVertexCounts().vertexCount vertices).
    void BuildStripNow(void* output, const LineViewContext& view);
    // A strip node when this frame's strip has vertices; -1 otherwise.
    int32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeRequest& request) override;

    // Recomputes the world matrix and both boxes now (the renderer update manager's step). The bounds are
    // the positions' box widened by half the width multiplier, in world or local space.
    void UpdateLineTransformInfo(int32_t frame);
    // The boxes follow the positions at the next transform update.
    void MarkBoundsDirty();

protected:
    ~LineRenderer() override;

private:
    SharedLinePositions& WritablePositions();

    LineParameters* m_Parameters = nullptr;
    SharedLinePositions* m_Positions = nullptr;
    StripGeometrySlot m_Strip;
    bool m_UseWorldSpace = true;
    bool m_Loop = false;
    bool m_ReportedBadPosition = false; // the non-finite position was logged since the last edit
};
