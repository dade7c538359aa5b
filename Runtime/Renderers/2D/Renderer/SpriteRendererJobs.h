#pragma once
// Sprite render nodes and their drawing. A node carries a reference to the sprite mesh it draws with
// the renderer's colour, flips and mask interaction; colour and flips are baked into the vertices,
// which are always written into the frame's transient buffers as position, colour and first texture
// coordinate (24 bytes). A deformed sprite's node carries the positions that replace its mesh's own.
// Threads: node set-up and drawing on the thread that drives the device; vertex jobs on job workers.
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Utilities/SharedObject.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class GfxDevice;
class ShaderPropertySheet;
struct SharedMeshData;

// The positions a deformed sprite is drawn with instead of its mesh's own: one per vertex of the mesh,
// in its units. Shared by reference: a renderer replaces its record rather than editing it, so the
// nodes and vertex jobs holding the old one keep reading it. Any thread once made.
class SpriteDeformedVertices final : public ThreadSharedObject<SpriteDeformedVertices>
{
public:
    // One reference for the caller.
    static SpriteDeformedVertices* Create(const Vector3f* positions, uint32_t count);
    const Vector3f* GetPositions() const { return m_Positions.data(); }
    uint32_t GetCount() const { return static_cast<uint32_t>(m_Positions.size()); }

private:
    friend struct SharedObjectFactory<SpriteDeformedVertices>;
    SpriteDeformedVertices() : ThreadSharedObject<SpriteDeformedVertices>(kMemSprites) {}
    ~SpriteDeformedVertices() = default;
    dynamic_array<Vector3f> m_Positions{kMemSprites};
};

// A sprite node's custom data.
struct SpriteNodeData
{
    SharedMeshData* mesh = nullptr; // one reference, dropped by the node's clean-up
    const SpriteDeformedVertices* deformed = nullptr; // one reference or null; its count is the mesh's
    ColorRGBAf color{1.0f, 1.0f, 1.0f, 1.0f};
    uint8_t flipX = 0;
    uint8_t flipY = 0;
    int32_t maskInteraction = 0; // 0 none, 1 visible inside the mask, 2 visible outside
    ShaderPropertySheet* propertyBlock = nullptr; // one reference or null: never an empty sheet
    uint32_t propertyBlockHash = 0;              // its full hash; 0 without
};

// The node's draw kind (RenderNode::drawFlags): a deformed sprite, or any other; both may join a run.
constexpr uint32_t kSpriteNodeDeformedDrawKind = RenderNodeBatchFlags::kBatchable;
constexpr uint32_t kSpriteNodeDrawKind = RenderNodeBatchFlags::kBatchable | RenderNodeBatchFlags::kNotStaticallyBatched;

// How a run of sprite nodes is drawn.
struct SpriteDrawSettings
{
    bool batching = true;
};

// Per-sprite and per-batch limits of the batched path. A node starts a batch when batching is on, it has
// at most 300 vertices and fewer than 32000 indices; followers join while their mask interaction, property
// block (the renderer's secondary textures, compared by hash) and source channel layout equal the first's
// and the batch stays within 65535 vertices and below 32000 indices.
constexpr uint32_t kSpriteBatchMaxSpriteVertices = 300;
constexpr uint32_t kSpriteBatchMaxVertices = 65535;
constexpr uint32_t kSpriteBatchIndexLimit = 32000;
constexpr uint32_t kSpriteBatchJobSprites = 64;

// The stride of the vertices sprite nodes write: position (3 floats), colour (4 bytes), UV0 (2 floats).
constexpr uint32_t kSpriteVertexStride = 24;

// Fills the node's custom data from the cursor (taking over the mesh reference the caller holds, taking
// its own of the deformed positions and of a property block that holds any property through the
// cursor) and sets the sprite callbacks and draw kind.
void SetupSpriteRenderNode(RenderNodeDataCursor& cursor, RenderNode& node, SharedMeshData* mesh,
                           const ColorRGBAf& color, bool flipX, bool flipY, int32_t maskInteraction,
                           const SpriteDeformedVertices* deformed = nullptr, ShaderPropertySheet* propertyBlock = nullptr);

// count references of a sprite node's mesh (a SharedMeshData) in one step, for reference batches.
void AcquireSpriteMeshReferences(const void* mesh, int32_t count);

// The process's sprite snapping step: node translations are rounded per axis to the nearest multiple
// of it (ties to even); 0 snaps nothing. A negative or non-finite step is refused with an error and
// the step stays. Set on the main thread; node preparation reads it on any thread.
bool SetSpriteSnapStep(float step);
float GetSpriteSnapStep();
// The matrix's translation snapped to the step (nothing for 0).
void SnapSpriteTranslation(Matrix4x4f& matrix, float step);

// The node callbacks: one node with the device's world matrix; a run with the process's settings. A run
// merges small compatible sprites into one draw whose vertices are transformed, coloured and mirrored on
// job workers behind a geometry-job fence; the others are drawn one by one. A run bakes every node's world
// matrix into its vertices, batched or not, so a frame drawn batched equals the same frame drawn unbatched
// byte for byte.
void DrawSpriteNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t vertexChannels, int32_t subMeshIndex);
void DrawSpriteNodes(const RenderNodeQueue& queue, const RenderNodeRunEntry* entries, uint32_t entryCount,
                     uint32_t vertexChannels, const RenderNodeRunContext& context);
// Lets instanced passes read sprite nodes' colour and flips (the sprite renderer's class start-up).
void RegisterSpriteInstancingSource();
void CleanupSpriteNode(RenderNodeQueue& queue, uint32_t nodeIndex);

// A run of nodes with the given settings on the device.
void DrawSpriteNodesWithSettings(GfxDevice& device, const RenderNodeQueue& queue, const uint32_t* nodeIndices,
                                 uint32_t nodeCount, uint32_t vertexChannels, const SpriteDrawSettings& settings);
// The settings DrawSpriteNodes uses (main thread).
void SetSpriteDrawSettings(const SpriteDrawSettings& settings);
const SpriteDrawSettings& GetSpriteDrawSettings();

// One sprite of a batch as its vertex job sees it.
struct SpriteBatchEntry
{
    Matrix4x4f matrix;
    const SharedMeshData* mesh = nullptr;
    const SpriteDeformedVertices* deformed = nullptr;
    uint32_t packedColor = 0;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    uint8_t flipX = 0;
    uint8_t flipY = 0;
};
// Writes the entries' vertices one after another and their indices, each rebased by baseVertex plus
// the vertices written before it. Any thread.
void WriteSpriteBatch(const SpriteBatchEntry* entries, uint32_t count, uint32_t baseVertex, uint8_t* vertices,
                      uint16_t* indices);

// How DrawSpriteNodes groups a node list: runs of batched nodes and nodes drawn alone.
struct SpriteDrawRun
{
    uint32_t first = 0;
    uint32_t count = 0;
    bool batched = false;
};
void PlanSpriteDrawRuns(const RenderNodeQueue& queue, const uint32_t* nodeIndices, uint32_t nodeCount,
                        const SpriteDrawSettings& settings, dynamic_array<SpriteDrawRun>& runs);

// The vertices of one sprite as the draws write them: each position (the deformed one when given)
// mirrored by the flips (about the sprite's own origin), then transformed by the matrix, with the packed
// colour and the texture coordinate copied. Any thread.
void WriteSpriteVertices(uint8_t* destination, const SharedMeshData& mesh, const Matrix4x4f& matrix,
                         uint32_t packedColor, bool flipX, bool flipY, const SpriteDeformedVertices* deformed = nullptr);
