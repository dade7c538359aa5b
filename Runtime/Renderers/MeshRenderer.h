#pragma once
// MeshRenderer (class ID 23, renderer type 1): draws the mesh its game object's MeshFilter names,
// one material per sub-mesh, with an optional second mesh whose vertex streams are bound after the
// main mesh's. The mesh messages ("OnDidModifyMesh", "OnDidModifyMeshBounds", "OnDidModifyMeshDelete")
// reach it through the meshes' user lists.
// Threads: main thread; the update and preparation jobs run on job workers while the main thread waits.
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Renderers/Renderer.h"

#include <cstdint>

class GfxDevice;
class MeshRenderingData;

class MeshRenderer final : public Renderer
{
    QUARN_DECLARE_OBJECT(MeshRenderer, Renderer)
    // Renderer's fields, then "m_AdditionalVertexStreams" ("PPtr<Mesh>", hidden).
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    MeshRenderer(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();

    void PreDestroyCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // Set by the game object's MeshFilter; setting resolves the meshes again.
    int32_t GetMeshID() const { return m_Mesh; }
    void SetMeshID(int32_t meshID);
    Mesh* GetCachedMesh() const { return m_CachedMesh; }

    Mesh* GetAdditionalVertexStreams() const { return m_AdditionalVertexStreams.Resolve(); }
    void SetAdditionalVertexStreams(Mesh* mesh);
    Mesh* GetCachedAdditionalVertexStreams() const { return m_CachedAdditionalVertexStreams; }

    // Resolves both meshes, moving the user links; a renderer whose mesh changes leaves its static batch.
    void UpdateCachedMeshes();
    // Mesh bounds (the local bounds follow the mesh); a statically batched renderer the union of its
    // sub-mesh range; zero without a mesh.
    void UpdateLocalBounds();
    // The handler of "OnDidModifyMeshDelete": the deleted one of the cached meshes is forgotten
    // (both when the sender is not known).
    void OnMeshDeleted(Mesh* deleted);

    int32_t GetStaticBatchIndex() const override;
    bool KeepsTransformInterestWhileOff() const override { return true; }
    // A mesh node: the common fill, then the mesh's rendering data (uploaded first when dirty) and
    // that of the additional streams (none for a statically batched renderer). -1 without a mesh.
    int32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeRequest& request) override;
    // Culling's preparation turns the renderer into a mesh render node on a job, or on the main thread when
    // a mesh has edits to upload or a material's snapshot is stale.
    // The node of either preparation variant at job.outputIndex. Draw flags 1, plus 2 when the
    // renderer is not statically batched; the mesh key (RenderNode::meshWord) is the mesh's ID, or a
    // key of the renderer's own when it has additional streams; the node holds a reference to the
    // mesh's geometry block, which its batches read. On a job the entry is deferred when a mesh has edits to
    // upload, its rendering data was made for another device or is not made, or a material's
    // snapshot is stale.
    RenderNodePrepareResult PrepareRenderNode(RenderNode& node, RenderNodeDataCursor& cursor, uint32_t lodFade,
                                              bool computeProbes, bool onJob);
    // Registers the type's update job with the process's renderer update manager once it exists; the job
    // keeps the world matrix and bounds current (a statically batched renderer with a static-batch root is
    // deferred to the update's main-thread finish, where the root is resolved).
    static void RegisterUpdateCallbacks();
    // The MeshRenderers in the renderer scene; it sizes each update's list of deferred renderers.
    static int32_t GetRegisteredCount();

protected:
    ~MeshRenderer() override;
    void OnAddedToScene() override;
    void OnRemovedFromScene() override;
    void OnFollowTransform(Transform* own, bool alone) override;
    void OnStopFollowingTransform() override;

private:
    void Relink(MeshUserNode& node, Mesh* from, Mesh* to);
    // The cached mesh's rendering data, made again after any change of the mesh (one reference held);
    // user is the renderer's link in that mesh's user list.
    MeshRenderingData* GetRenderingData(Mesh* mesh, MeshRenderingData*& cache, const MeshUserNode& user);
    // A record of the same content that another MeshRenderer near user in the mesh's user list holds
    // for the device (null: none), so that renderers of one mesh share one record.
    MeshRenderingData* FindSharedRenderingData(const MeshUserNode& user, const MeshRenderingData& made,
                                               const GfxDevice* device) const;
    // The cached record when it can be drawn as it is (job side); null otherwise.
    MeshRenderingData* GetCurrentRenderingData(const Mesh* mesh, MeshRenderingData* cache) const;
    void DropRenderingData();

    Mesh* m_CachedMesh = nullptr;
    Mesh* m_CachedAdditionalVertexStreams = nullptr;
    MeshRenderingData* m_MeshData = nullptr;
    MeshRenderingData* m_StreamsData = nullptr;
    GfxDevice* m_DataDevice = nullptr; // the device both records were made for
    MeshUserNode m_MeshUser;
    // The transform under which the table of followed transforms lists this renderer (null: unlisted).
    const Transform* m_ListedTransform = nullptr;
    MeshUserNode m_StreamsUser;
    int32_t m_Mesh = 0;
    PPtr<Mesh> m_AdditionalVertexStreams;
};
