// A sprite's and a sprite renderer's stored forms from the data files: each read through the
// converting reader from a stored type tree and data that both come from outside, then through the
// streamed reader on the same bytes. Checks that nothing crashes, hangs or reads outside the data;
// that a mesh passing the drawing checks can be written as sprite vertices; and that the read sprite
// sliced and tiled at a few sizes gives a mesh within the tiling limits whose indices stay below its
// vertex count.
//
// Input: see Tests/Fuzz/StoredObjectFuzz.h.
#include "Runtime/Renderers/2D/Common/Sprite.h"
#include "Runtime/Renderers/2D/Renderer/SpriteRendererJobs.h"
#include "Runtime/Renderers/2D/SpriteTiling/SpriteTiling.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Startup/EngineStartup.h"
#include "Tests/Fuzz/StoredObjectFuzz.h"

#include <vector>

namespace SpriteLoadFuzz
{
void InitializeOnce()
{
    static bool s_Initialized = false;
    if (s_Initialized)
        return;
    s_Initialized = true;
    RunStartup(StartupStage::ObjectModel);
    InitializeSafeBinaryReadConversions();
}

void CheckSprite(Sprite& sprite)
{
    SpriteRenderData& data = sprite.GetRenderData();
    sprite.PrepareRenderData(false);
    const SharedMeshData& mesh = data.GetSharedData();
    if (data.FindMeshFault() == nullptr && mesh.m_VertexData.HasChannel(VertexAttribute::Position))
    {
        std::vector<uint8_t> vertices(static_cast<size_t>(mesh.m_VertexData.GetVertexCount()) * kSpriteVertexStride);
        Matrix4x4f identity;
        identity.SetIdentity();
        WriteSpriteVertices(vertices.data(), mesh, identity, 0xFFFFFFFFu, true, false);
    }
    for (const Vector2f& size : {Vector2f(3, 2), Vector2f(-0.5f, 40)})
        for (SpriteDrawMode mode : {SpriteDrawMode::Sliced, SpriteDrawMode::Tiled})
        {
            SharedMeshData* tiled = SharedMeshData::Create(kMemSprites);
            tiled->Acquire();
            SpriteTilingData tiling;
            if (SetupSpriteTiling(tiled, size, mode, size.x < 0, sprite, tiling, 0.5f))
            {
                GenerateTilingGeometry(tiling);
                tiling.ReleaseMesh();
            }
            FUZZ_CHECK(tiled->m_VertexData.GetVertexCount() <= kMaxTilingVertices);
            FUZZ_CHECK(tiled->GetIndexCount() <= kMaxTilingIndices);
            for (uint32_t i = 0; i < tiled->GetIndexCount(); ++i)
                FUZZ_CHECK(tiled->GetIndex(i) < tiled->m_VertexData.GetVertexCount());
            tiled->Release();
        }
}
} // namespace SpriteLoadFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace StoredObjectFuzz;
    SpriteLoadFuzz::InitializeOnce();
    StoredInput input;
    TakeStoredInput(data, size, input);
    Sprite* sprite = Object::Produce<Sprite>();
    SafeReadInto(*sprite, input);
    SpriteLoadFuzz::CheckSprite(*sprite);
    StreamedReadInto(*sprite, input);
    SpriteLoadFuzz::CheckSprite(*sprite);
    DestroySingleObject(sprite);
    SpriteRenderer* renderer = Object::Produce<SpriteRenderer>();
    SafeReadInto(*renderer, input);
    StreamedReadInto(*renderer, input);
    renderer->CheckConsistency();
    FUZZ_CHECK(renderer->GetMaterialCount() == 1);
    DestroySingleObject(renderer);
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
#include <cstring>

int main(int argc, char** argv)
{
    using namespace StoredObjectFuzz;
    using namespace SerializeFuzzSeeds;
    LLVMFuzzerInitialize(&argc, &argv);
    SpriteLoadFuzz::InitializeOnce();
    const std::string folder = argc > 1 ? argv[1] : ".";
    Sprite* sprite = Object::Produce<Sprite>();
    sprite->Reset();
    sprite->SetName("Wheel");
    sprite->Initialize(nullptr, Rectf(0, 0, 32, 16), Vector2f(0.25f, 0.5f), 32, 0, SpriteMeshType::FullRect,
                       Vector4f(4, 4, 4, 4));
    TypeTree tree;
    Bytes stored;
    DescribeAndWrite(*sprite, tree, stored);
    bool ok = WriteSeed(folder, "seed-sprite", MakeSeed(tree, stored));
    ok = WriteSeed(folder, "seed-cut-in-half", MakeSeed(tree, Bytes(stored.begin(), stored.begin() + stored.size() / 2))) &&
         ok;
    ok = WriteSeed(folder, "seed-swapped", MakeSeed(tree, stored, {}, 1)) && ok;
    // A mesh of five indices: not whole triangles.
    SharedMeshData* mesh = sprite->GetRenderData().AcquireWritableSharedData();
    mesh->m_IndexBuffer.resize_uninitialized(10);
    mesh->m_SubMeshes[0].indexCount = 5;
    mesh->Release();
    Bytes cut;
    DescribeAndWrite(*sprite, tree, cut);
    ok = WriteSeed(folder, "seed-five-indices", MakeSeed(tree, cut)) && ok;
    DestroySingleObject(sprite);
    SpriteRenderer* renderer = Object::Produce<SpriteRenderer>();
    renderer->Reset();
    renderer->SetDrawMode(SpriteDrawMode::Tiled);
    TypeTree rendererTree;
    Bytes rendererStored;
    DescribeAndWrite(*renderer, rendererTree, rendererStored);
    ok = WriteSeed(folder, "seed-renderer", MakeSeed(rendererTree, rendererStored)) && ok;
    DestroySingleObject(renderer);
    return ok ? 0 : 1;
}
#endif
