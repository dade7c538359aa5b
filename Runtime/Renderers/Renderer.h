#pragma once
// Renderer (class ID 25, abstract): the component base of everything that draws a game object. It is
// a Component and a BaseRenderer: culling sees only the BaseRenderer half. It holds the material slots
// (one per sub-mesh), the static-batch range, the sorting layer and order with the sorting key made from
// them, the lightmap indices and scale-offsets, the probe and shadow settings and the rendering-layer
// mask. Threads: main thread.
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/RenderNodeQueuePrepare.h"
#include "Runtime/Camera/RendererUpdate/RendererUpdateManager.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class GameObject;
class Material;
class Transform;
class TransformHierarchyChangeDispatch;

// A statically batched renderer's range in the combined mesh of its batch.
struct StaticBatchInfo
{
    uint16_t firstSubMesh = 0;
    uint16_t subMeshCount = 0; // 0: not statically batched

    static const char* GetTypeString() { return "StaticBatchInfo"; }
    static constexpr bool kMayHoldReferences = false;
    static constexpr bool kIsMemcpyable = true;
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class Renderer;

// The renderers' calls into mip streaming, which sits above them: the streaming manager installs the
// hooks at start-up; without them registration tells no one. Main thread.
struct RendererStreamingHooks
{
    void (*addRenderer)(Renderer& renderer);    // the renderer entered the scene
    void (*removeRenderer)(Renderer& renderer); // it leaves (nothing when it has no streaming record)
};

// Which lightmap a lightmap index or scale-offset belongs to.
enum class LightmapType : int32_t
{
    Static = 0,
    Dynamic = 1,
};

class Renderer : public Component, public BaseRenderer
{
    QUARN_DECLARE_OBJECT(Renderer, Component)
    // Component's fields, "m_Enabled", the packed settings one byte each ("m_CastShadows",
    // "m_ReceiveShadows", "m_DynamicOccludee", "m_MotionVectors", "m_LightProbeUsage",
    // "m_ReflectionProbeUsage"), the rendering-layer mask and priority, both lightmap indices and
    // scale-offsets, "m_Materials", "m_StaticBatchInfo", "m_StaticBatchRoot", "m_ProbeAnchor",
    // "m_LightProbeVolumeOverride" and the sorting layer id, value and order. A field the stored
    // data lacks keeps its value.
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    Renderer(MemLabelId label, ObjectCreationMode mode, RendererType type = RendererType::Unknown);

    static void InitializeClass();
    static void CleanupClass();

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    // Leaves the LOD group that claimed it.
    void PreDestroyCleanup() override;
    void Deactivate(DeactivateOperation operation) override;

    bool HasEnabledFlag() const override { return true; }
    bool GetEnabled() const override { return m_Enabled; }
    // Whether a switch off keeps the renderer following its transform: only for a kind whose update
    // job does no more than keep the world matrix and bounds current, as a switched-off one may have.
    virtual bool KeepsTransformInterestWhileOff() const { return false; }
    // A change enters or leaves the renderer scene as the registration rule says.
    void SetEnabled(bool enabled) override;
    // Many renderers switched at once, each as by SetEnabled, in the list's order.
    struct EnabledChange
    {
        Renderer* const* renderers = nullptr;
        size_t count = 0;
        bool enabled = true;
    };
    static void SetEnabledOfAll(const EnabledChange& change);
    // Asks for the records a node preparation reads besides the renderer: its game object and
    // material list (a hint: nothing is read).
    void PrefetchNodeRecords() const;
    bool GetCanRender() const { return m_CanRender; }
    void SetCanRender(bool canRender);
    // Enters the scene when it should be there and is not, leaves it in the opposite case. While it is
    // enabled, may render and its game object is active in the hierarchy it is in the renderer scene and
    // followed by the renderer update manager; each game object with a renderer in the scene has the
    // hierarchy interest of "Renderer::kSystemParentHierarchy" set on its transform (kept while any of its
    // renderers is registered).
    void UpdateSceneRegistration();
    bool ShouldBeInScene() const;

    // --- materials ---
    int32_t GetMaterialCount() const override { return static_cast<int32_t>(m_Materials.size()); }
    int32_t GetMaterialInstanceID(int32_t slot) const override { return GetMaterial(slot).GetInstanceID(); }
    // The slot's reference; none past the count or for a negative index.
    PPtr<Material> GetMaterial(int32_t index) const;
    // Stores the reference in the slot, growing the list (with empty slots) to reach it.
    void SetMaterial(PPtr<Material> material, int32_t index);
    // Cuts or grows the list (new slots empty; a negative count counts as 0); the static-batch
    // sub-mesh count never stays above it. Per-slot overrides past the new count are released and
    // new slots have none.
    void SetMaterialCount(int32_t count);
    // The whole list at once (the count becomes the array's size).
    void SetMaterialArray(const PPtr<Material>* materials, int32_t count);

    // --- per-renderer shader properties ---
    // The renderer-wide overrides become a copy of the block's values; a block equal to them by
    // content hash changes nothing, and null removes them. Render nodes made before keep the sheet
    // they hold. The renderer holds one reference to its sheet.
    void SetPropertyBlock(ShaderPropertySheet* block);
    void ReleaseCustomProperties();
    // The same for one material slot's overrides, which replace the renderer-wide ones on that slot
    // only. False, changing nothing, for a slot outside the material list. The per-slot list is
    // empty or exactly as long as the material list; once every slot is cleared it is empty again.
    bool SetPropertyBlock(ShaderPropertySheet* block, int32_t materialIndex);
    // The slot's own overrides (no reference taken); null when it has none.
    ShaderPropertySheet* GetPerMaterialCustomProperties(int32_t materialIndex) const;
    // Renderer-wide or per-slot overrides exist.
    bool HasPropertyBlock() const;
    void ReleasePerMaterialCustomProperties();
    // The renderer's own overrides to write into: made when missing, copied first when a render node
    // or another renderer holds them.
    ShaderPropertySheet& GetWritableCustomProperties();

    // --- static batch ---
    uint16_t GetStaticBatchFirstSubMesh() const { return static_cast<uint16_t>(GetDataBlock().staticBatchFirstSubMesh); }
    uint16_t GetStaticBatchSubMeshCount() const { return GetDataBlock().staticBatchSubMeshCount; }
    bool IsPartOfStaticBatch() const { return GetStaticBatchSubMeshCount() != 0; }
    // Stored without checks.
    void SetStaticBatchInfo(uint16_t firstSubMesh, uint16_t subMeshCount);
    void ClearStaticBatchInfo();
    virtual int32_t GetStaticBatchIndex() const { return 0; }
    PPtr<Transform> GetStaticBatchRoot() const { return m_StaticBatchRoot; }
    void SetStaticBatchRoot(PPtr<Transform> root) { m_StaticBatchRoot = root; }
    // The game object's transform; for a statically batched renderer the static-batch root, or the
    // hidden identity transform when that is not set or not loaded.
    Transform* GetRenderTransform() const;

    // --- sorting ---
    // The unique id of a sorting layer; only layer 0 ("Default") exists, so any other id logs
    // "Invalid layer id. ..." and changes nothing.
    void SetSortingLayerID(int32_t id);
    int32_t GetSortingLayerID() const { return m_SortingLayerID; }
    const char* GetSortingLayerName() const;
    void SetSortingLayerName(const char* name);
    int16_t GetSortingOrder() const { return m_SortingOrder; }
    void SetSortingOrder(int16_t order);
    int16_t GetSortingLayerValue() const { return m_SortingLayer; }
    // The layer's place in the layer list, as sorting uses it (tests and loading).
    void SetSortingLayerValue(int16_t value);
    // ((layer + 0x8000) mod 0x10000) << 16 | ((order + 0x8000) mod 0x10000).
    uint32_t GetSortingKey() const { return static_cast<uint32_t>(GetSortingData()); }
    void UpdateSortingKey(uint32_t flags);

    // --- lightmaps ---
    // Stored only: no lightmaps are drawn.
    // -1 stores none (0xFFFF); values up to 0xFFFF are stored; others store none and log
    // "Lightmap index must be less than 65535".
    void SetLightmapIndex(int32_t index, LightmapType type);
    int32_t GetLightmapIndex(LightmapType type) const { return BaseRenderer::GetLightmapIndex(static_cast<int32_t>(type)); }
    void SetLightmapST(const Vector4f& scaleOffset, LightmapType type);
    Vector4f GetLightmapST(LightmapType type) const;

    // --- settings ---
    void SetRendererShadowCastingMode(ShadowCastingMode mode) { SetShadowCastingMode(mode); }
    bool GetReceiveShadows() const;
    void SetReceiveShadows(bool receive);
    uint32_t GetRenderingLayerMask() const { return GetDataBlock().blockWord1; }
    void SetRenderingLayerMask(uint32_t mask) { GetDataBlock().blockWord1 = mask; }
    int32_t GetRendererPriority() const { return m_RendererPriority; }
    void SetRendererPriority(int32_t priority) { m_RendererPriority = priority; }
    PPtr<Transform> GetProbeAnchor() const { return m_ProbeAnchor; }
    // A renderer in the scene moves its anchor reference to the new anchor.
    void SetProbeAnchor(PPtr<Transform> anchor);
    // The anchor held before the last read (0 once a registered renderer has been woken).
    int32_t GetPreviousProbeAnchorID() const { return m_PreviousProbeAnchor; }
    PPtr<GameObject> GetLightProbeVolumeOverride() const { return m_LightProbeVolumeOverride; }
    void SetLightProbeVolumeOverride(PPtr<GameObject> volume) { m_LightProbeVolumeOverride = volume; }
    int32_t GetMotionVectors() const;
    void SetMotionVectors(int32_t mode);
    int32_t GetLightProbeUsage() const;
    void SetLightProbeUsage(int32_t usage);
    // The light-probe cell the last node preparation found for this renderer (-1: never sampled), where
    // the next one starts its walk.
    int32_t GetLightProbeLookupHint() const { return m_LightProbeLookupHint; }
    int32_t GetReflectionProbeUsage() const;
    void SetReflectionProbeUsage(int32_t usage);

    // --- visibility ---
    // The visible bit is set and the renderer is registered.
    bool IsVisible() const;
    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;

    // --- transform information ---
    GameObject* GetRendererGameObject() const override { return GetGameObjectPtr(); }
    Transform* GetRendererTransform() const final { return GetRenderTransform(); }
    // GetLayer is the game object's layer as the renderer keeps it (copied when the object's layers
    // change and when the renderer wakes), so a node's preparation does not wait on the object.
    void KeepObjectLayer();
    // Applies pending transform changes (through the renderer update manager) and reads the result.
    void UpdateTransformInfo();
    const RendererDataBlock& GetTransformInfo();
    AABB GetWorldAABB();
    AABB GetLocalAABB() const { return GetDataBlock().localAABB; }
    void MarkTransformDirty();
    // Stores a new world matrix with the frame's bookkeeping: the first update after registration
    // (or ever) makes the previous matrix equal to the new one, a later frame rolls it over. The
    // world bounds follow from the local bounds.
    void ApplyWorldMatrix(const Matrix4x4f& localToWorld, int32_t frame);
    int32_t GetLastTransformUpdateFrame() const { return m_LastTransformUpdateFrame; }

    // The renderers of the game object registered in the scene (0 when none).
    static int32_t GetRegisteredRendererCount(int32_t gameObjectInstanceID);
    // The hierarchy-change system handle; -1 before class initialisation.
    static int32_t GetParentHierarchySystem();

    // The renderer's record in the streaming manager (-1: none); written by the manager only.
    int32_t GetStreamingIndex() const { return m_StreamingIndex; }
    void SetStreamingIndex(int32_t index) { m_StreamingIndex = index; }
    static void SetStreamingHooks(const RendererStreamingHooks* hooks);

protected:
    ~Renderer() override;
    // Subclass steps of registration.
    virtual void OnAddedToScene() {}
    virtual void OnRemovedFromScene() {}
    // Subclass steps of following the transform: own is the object's transform (null while a
    // static-batch root is followed), alone when no other renderer is listed on the object.
    virtual void OnFollowTransform(Transform*, bool) {}
    virtual void OnStopFollowingTransform() {}
    // The common part of a render node: transform fill, custom properties, probes, materials.
    int32_t FillCommonRenderNode(RenderNodeQueue& queue, const RenderNodeRequest& request);
    // The same into any node from any cursor, with the LOD fade value; probes are cleared unless
    // asked for. On a job (onJob) it gives false, holding no reference, when a material's snapshot is
    // not current, so the entry goes to the main thread.
    bool FillCommonRenderNode(RenderNode& node, RenderNodeDataCursor& cursor, uint32_t lodFade, bool computeProbes,
                              bool onJob);
    void SetLocalBounds(const AABB& bounds);
    // Asks at once for the lines a node's preparation reads: the renderer's first recordBytes (its own
    // fields and the kind's that the node reads), its material slots, and the node it writes.
    // Renderers lie apart in memory: touched one field after another, each miss would wait on the one
    // before.
    void FetchNodeInputs(const RenderNode& node, size_t recordBytes) const;
    // The part of it that needs the record's lines to have arrived: the material slots and the node.
    void FetchNodeReferences(const RenderNode& node) const;
    // This frame's proxy volume of a renderer using one (its own game object's, else its override's);
    // -1 for none.
    int32_t GetProxyVolumeIndex() const;

private:
    void SwapAnchorReference(int32_t anchorInstanceID);
    // The node's overrides: one sheet per material slot (the slot's own or the renderer-wide one)
    // when any slot has its own, else the renderer-wide sheet alone.
    void FillNodeCustomProperties(RenderNode& node, RenderNodeDataCursor& cursor) const;
    // The per-slot list as long as the material list: sheets past it released, new slots null.
    void FitPerMaterialCustomProperties();
    // Which renderers of a game object a count takes: those in the scene (or queued for it), or also
    // those switched off that still follow its transform.
    enum class CountedRenderers : uint8_t
    {
        Registered,
        FollowingTransform,
    };
    // The renderers of the game object holding its count, leaving out except.
    static int32_t CountRegisteredRenderers(const GameObject& gameObject, const Renderer* except, CountedRenderers which);
    // What registration reads from the game object's component list (a record of its own, apart
    // from every other one a switch reads), kept with the list change count it was read at.
    struct KeptComponents
    {
        uint64_t listChanges = UINT64_MAX; // none read
        Transform* transform = nullptr;
        bool otherRenderers = false; // another renderer is listed on the object
    };
    // Read again when any component list changed since. Main thread.
    const KeptComponents& KeepComponents(const GameObject& gameObject);
    // GetRenderTransform through the kept transform.
    Transform* GetKeptRenderTransform(const GameObject& gameObject);
    // The kept transform it renders with while no component list changed since it was read, else
    // null (a look-ahead's read: nothing is kept).
    Transform* GetKeptTransform() const;
    // The shared records a registration change reaches, read once for a batch of switches.
    struct SceneServices
    {
        RendererScene* scene = nullptr;
        RendererUpdateManager* manager = nullptr;
        TransformHierarchyChangeDispatch* hierarchies = nullptr;
    };
    static SceneServices ResolveSceneServices();
    void SwitchEnabled(bool enabled, const SceneServices& services);
    void UpdateSceneRegistration(const SceneServices& services);
    void AddRendererToScene(const SceneServices& services);
    // Takes the update and hierarchy interest on the renderer's transform and the game object's count.
    void FollowTransform(const SceneServices& services);
    // How a renderer leaves: with its became-invisible call, without it (its destruction), or switched
    // off, keeping its transform interest for the switch back on.
    enum class SceneLeave : uint8_t
    {
        Notify,
        Quiet,
        KeepInterest,
    };
    void RemoveRendererFromScene(SceneLeave leave, const SceneServices& services);
    // In the scene (or queued for it) and following its transform.
    bool IsRegistered() const { return IsInScene() || (m_CountedGameObject != 0 && !m_InterestKeptWhileOff); }
    void SetFlagBits(uint32_t mask, uint32_t shift, uint32_t value);

    bool m_Enabled = true;
    bool m_CanRender = true;
    // Switched off out of the scene while its update and hierarchy interest stay on its kept transform.
    bool m_InterestKeptWhileOff = false;
    int32_t m_StreamingIndex = -1;
    dynamic_array<PPtr<Material>> m_Materials{kMemRenderer};
    // One reference each; null entries use the renderer-wide overrides.
    dynamic_array<ShaderPropertySheet*> m_PerMaterialCustomProperties{kMemRenderer};
    PPtr<Transform> m_StaticBatchRoot;
    PPtr<Transform> m_ProbeAnchor;
    int32_t m_PreviousProbeAnchor = 0;
    // The anchor this renderer counts in the probe anchor registry while it is in the scene.
    int32_t m_AnchorReference = 0;
    PPtr<GameObject> m_LightProbeVolumeOverride;
    int32_t m_LightProbeLookupHint = -1;
    int32_t m_RendererPriority = 0;
    int32_t m_SortingLayerID = 0;
    int16_t m_SortingOrder = 0;
    int16_t m_SortingLayer = 0;
    int32_t m_LastTransformUpdateFrame = -1;
    // The game object whose count this renderer holds while registered or while its interest is kept
    // (0 when none).
    int32_t m_CountedGameObject = 0;
    KeptComponents m_KeptComponents;
};

// The job record of a renderer type whose update jobs stamp each changed renderer with the frame,
// and the record callbacks such a type registers with the renderer update manager.
struct RendererFrameUpdateData
{
    RendererUpdateJobData header;
    int32_t frame = 0;
};
// The time manager's frame count (0 without one).
int32_t GetRendererUpdateFrame();
RendererUpdateJobData* CreateRendererFrameUpdateData(RendererScene& scene, MemLabelId label);
RendererUpdateJobData* CreateSingleRendererFrameUpdateData(RendererScene& scene, BaseRenderer& renderer, MemLabelId label);
void FinishRendererFrameUpdateData(RendererUpdateJobData* data, MemLabelId label);
// The world matrix of the renderer's render transform (identity when there is none), applied.
void UpdateRendererWorldMatrix(Renderer& renderer, int32_t frame);
