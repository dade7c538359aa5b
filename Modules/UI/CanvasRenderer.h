#pragma once
// CanvasRenderer (class ID 222): the component through which one UI element hands its geometry and
// appearance to the canvas system. Script code pushes a mesh, materials, textures, a colour and a clip
// rectangle into it; it records what changed in its change bits and joins its canvas's dirty set. Once
// a frame the sync copies exactly the changed state into its elements (the main one, and with a pop
// instruction a second after its children's). It follows its game object's transform, parent and
// sibling changes. Main thread; its mesh data is counted atomically because batch jobs may hold it.
#include "Modules/UI/CanvasRenderData.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntries.h"
#include "Runtime/Math/Rectf.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Canvas;
struct TransformAccess;
class Material;
class Mesh;
class Texture;

// Change bits, each selecting one step of the sync.
namespace CanvasRendererChange
{
constexpr uint16_t kCanvasBounds = 0x001;
constexpr uint16_t kTransform = 0x002;
constexpr uint16_t kLocalBounds = 0x004;
constexpr uint16_t kMaterials = 0x008;
constexpr uint16_t kClipping = 0x010;
constexpr uint16_t kMesh = 0x020;
constexpr uint16_t kColour = 0x040;
constexpr uint16_t kInheritedAlpha = 0x080;
constexpr uint16_t kElementIndex = 0x100;
constexpr uint16_t kCull = 0x200;
constexpr uint16_t kSyncWhileInactive = 0x400;
constexpr uint16_t kRebuildBatches = 0x800;
constexpr uint16_t kAll = 0xbff;
} // namespace CanvasRendererChange

class CanvasRenderer final : public Component
{
    QUARN_DECLARE_OBJECT(CanvasRenderer, Component)
    // The component's fields, then "m_CullTransparentMesh" ("bool", meta flags 0x800000).
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    static constexpr int kMaxSubMeshes = CanvasElement::kMaxSubBatches;

    CanvasRenderer(MemLabelId label, ObjectCreationMode mode);

    // Registers the change systems and the message handlers.
    static void InitializeClass();
    static void CleanupClass();

    // --- overrides ---
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(DeactivateOperation operation) override;
    void WillDestroyComponent() override;
    void CheckConsistency() override;
    void PreDestroyCleanup() override;

    // --- script-facing operations ---
    void SetColor(const float colour[4]);
    const float* GetColor() const { return m_Colour; }
    bool GetCull() const { return m_Cull; }
    void SetCull(bool cull);
    void EnableRectClipping(const Rectf& rect);
    void DisableRectClipping();
    int32_t GetMaterialCount() const { return static_cast<int32_t>(m_Materials.size()); }
    void SetMaterialCount(int32_t count);
    int32_t GetPopMaterialCount() const { return static_cast<int32_t>(m_PopMaterials.size()); }
    void SetPopMaterialCount(int32_t count);
    void SetMaterial(Material* material, int32_t index);
    void SetPopMaterial(Material* material, int32_t index);
    // Null outside [0, count).
    Material* GetMaterial(int32_t index) const;
    Material* GetPopMaterial(int32_t index) const;
    void SetTexture(Texture* texture);
    void SetAlphaTexture(Texture* texture);
    void SetMesh(Mesh* mesh);
    void Clear();
    bool GetHasPopInstruction() const { return m_HasPopInstruction; }
    void SetHasPopInstruction(bool value);
    int32_t GetAbsoluteDepth() const { return m_MainLink.IsLinked() ? m_MainLink.absoluteDepth : -1; }
    bool HasMoved();
    bool GetCullTransparentMesh() const { return m_CullTransparentMesh; }
    void SetCullTransparentMesh(bool value) { m_CullTransparentMesh = value; }

    // --- used by the canvas, the manager and the sync ---
    void SetCanvas(Canvas* canvas);
    Canvas* GetCanvas() const { return m_Canvas; }
    void OnParentChanged();
    void OnTransformChanged(bool sendMessage);
    // Links the main or pop element into the canvas's element list and marks every change.
    void LinkRendererElement(JobFence& fence, Canvas* canvas, bool pop);
    void SyncDirtyState(JobFence& fence);
    // Sibling-order and transform changes collected since the last call, for every renderer.
    static void ProcessRendererSiblingChanges();
    static void ProcessRendererTransformChanges();

    uint16_t GetChangeBits() const { return m_ChangeBits; }
    const CanvasRendererLink& GetMainLink() const { return m_MainLink; }
    const CanvasRendererLink& GetPopLink() const { return m_PopLink; }
    uint32_t GetVertexContribution() const { return m_VertexContribution; }
    uint32_t GetIndexContribution() const { return m_IndexContribution; }
    SharedMeshData* GetMeshData() const { return m_MeshData; }
    const MinMaxAABB& GetLocalBounds() const { return m_LocalBounds; }
    int32_t GetTextureID() const { return m_Texture; }
    bool IsAlphaOnlyTexture() const { return m_AlphaOnlyTexture; }
    bool GetRectClipping() const { return m_RectClipping; }
    const Rectf& GetClipRect() const { return m_ClipRect; }

protected:
    ~CanvasRenderer() override;

private:
    void Change(uint16_t bits);
    void Notify();
    void SetMaterialIn(dynamic_array<int32_t>& list, Material* material, int32_t index);
    void ResizeMaterials(dynamic_array<int32_t>& list, int32_t count);
    void MarkCanvasAndAncestorsOrder(Canvas* canvas);
    void SetTransformInterest(bool interested);
    void UpdateCounts();
    float ComputeInheritedAlpha() const;
    void SyncElement(CanvasElement& element, uint16_t bits, bool pop);
    static void OnCanvasGroupChanged(Object* receiver, int32_t messageID, MessageData* data);
    static void OnCanvasHierarchyChanged(Object* receiver, int32_t messageID, MessageData* data);
    static void OnParentHierarchyChanged(const TransformAccess* transforms, size_t count);

    float m_Colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    SharedMeshData* m_MeshData = nullptr;
    MinMaxAABB m_LocalBounds;
    dynamic_array<int32_t> m_Materials;
    dynamic_array<int32_t> m_PopMaterials;
    int32_t m_Texture = 0;
    int32_t m_AlphaTexture = 0;
    float m_TexelSize[2] = {};
    float m_TextureSize[2] = {};
    bool m_AlphaOnlyTexture = false;
    uint16_t m_ChangeBits = 0;
    bool m_Cull = false;
    bool m_CullTransparentMesh = false;
    bool m_RectClipping = false;
    Rectf m_ClipRect;
    bool m_HasPopInstruction = false;
    Canvas* m_Canvas = nullptr;
    uint32_t m_VertexContribution = 0;
    uint32_t m_IndexContribution = 0;
    bool m_RegisteredForChanges = false;
    CanvasRendererLink m_MainLink;
    CanvasRendererLink m_PopLink;
};
