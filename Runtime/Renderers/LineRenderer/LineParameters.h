#pragma once
// The appearance block a line renderer owns: width (a multiplier times a curve along the strip),
// colour (a gradient along the strip), extra corner and cap vertices, the strip's orientation, how
// the texture coordinate runs, the shadow bias and whether vertices carry lighting data.
// Threads: the owner writes on the main thread; jobs read through their own reference. The count is
// the only state changed off the main thread.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Renderers/LineRenderer/SharedBlock.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"

#include <atomic>
#include <cstdint>

// How the strip's u texture coordinate runs.
enum class LineTextureMode : int32_t
{
    Stretch = 0,              // 0 at the first point, 1 at the last, by distance
    Tile = 1,                 // one unit of u per world unit of length
    DistributePerSegment = 2, // 0 to 1, one equal step per segment
    RepeatPerSegment = 3,     // one unit of u per segment
};

// How the strip is turned.
enum class LineAlignment : int32_t
{
    View = 0,       // faces the camera
    TransformZ = 1, // lies in the plane of its transform's X and Y axes (any value but 0)
};

// One heap block per owner, reference-counted and copied on write: geometry jobs hold a reference while
// they read, and every writer first calls Unshare and stores the block it returns, so a block with more
// than one holder never changes.
class LineParameters : public SharedBlock<LineParameters>
{
public:
    static constexpr int32_t kVersion = 3;
    static constexpr int32_t kMaxExtraVertices = 90;

    // A block with one holder and the default values.
    static LineParameters* Create(MemLabelId label);

    // Width 1 along the whole strip, white, no corner or cap vertices, facing the camera, stretched
    // texture, shadow bias 0.5, no lighting data.
    void Reset();
    // Width multiplier and shadow bias not above 0 (NaN too) become 0; corner and cap vertices are
    // kept within 0..kMaxExtraVertices.
    void ClampValues();
    // Every value of other (the copy of a shared block).
    void CopyContentsFrom(const LineParameters& other);

    // The stored form, "LineParameters" (version 3); defined for the engine's transfer backends. Safe
    // reading of versions 1 and 2 upgrades the older fields.
    static const char* GetTypeString() { return "LineParameters"; }
    static constexpr bool kMayHoldReferences = false;
    static constexpr bool kIsMemcpyable = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    float widthMultiplier = 1.0f;
    AnimationCurve widthCurve;
    Gradient colorGradient;
    int32_t numCornerVertices = 0;
    int32_t numCapVertices = 0;
    int32_t alignment = 0;   // a LineAlignment
    int32_t textureMode = 0; // a LineTextureMode
    float shadowBias = 0.5f;
    bool generateLightingData = false;

    explicit LineParameters(MemLabelId label);
    LineParameters(const LineParameters&) = delete;
    LineParameters& operator=(const LineParameters&) = delete;

private:
    template <class TransferFunction> void UpgradeOlderVersions(TransferFunction& transfer);
};
