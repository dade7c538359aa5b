// Sprite renderers: defaults, the first sprite's size, bounds per draw mode and flips, the simple-to-
// sliced scale rule, the tiling property message, the private tiled mesh against render nodes that
// hold it, the references nodes of a shared sprite take and give back, and bad input logged with the
// instance ID and never thrown.
#include "Runtime/Renderers/2D/Renderer/SpriteRendererJobs.h"
#include "Runtime/Renderers/2D/Tests/SpriteTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/SpriteRendererSource.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace SpriteRendererTestsLocal
{
// Fixture for the sprite renderer tests. MakeRenderer creates a game object with a renderer and
// records it in m_Objects, Prepare turns a renderer into a node the way most tests need it, and
// TearDown destroys whatever is still recorded.
class SpriteRendererTest : public SpriteTest
{
protected:
    // The game objects go before the base fixture's own teardown runs. The list must hold live
    // objects only: a test that destroys one itself has to take it out first, or it would be
    // destroyed a second time here.
    void TearDown() override
    {
        for (GameObject* gameObject : m_Objects)
            DestroyObjectHighLevel(gameObject);
        m_Objects.clear();
        SpriteTest::TearDown();
    }
    // Returns a renderer on a new active game object, with a material of its own in slot 0. Tests
    // that need renderers to share a material must set it again afterwards.
    SpriteRenderer& MakeRenderer(const char* name = "Sprite")
    {
        // The component list ends at the null entry, so a new name has to go before it.
        static const char* const kComponents[] = {"Transform", "SpriteRenderer", nullptr};
        GameObject& gameObject = CreateActiveGameObjectWithComponents(name, kComponents);
        m_Objects.push_back(&gameObject);
        SpriteRenderer& renderer = *gameObject.QueryComponent<SpriteRenderer>();
        renderer.SetMaterial(&MakeLoose<Material>(), 0);
        return renderer;
    }
    // Prepares the renderer's node into a fresh queue slot; -1 when it makes none.
    int32_t Prepare(SpriteRenderer& renderer, RenderNodeQueue& queue)
    {
        // The slot is the queue's length before it grows, so the first node prepared into an empty
        // queue gets index 0, the next one 1. The tests assert these numbers.
        const uint32_t slot = static_cast<uint32_t>(queue.GetNodeCount());
        queue.GetNodeArray().resize_initialized(slot + 1);
        const int32_t index = renderer.AddAsRenderNode(queue, RenderNodeRequest{0, slot});
        // When no node is made the slot is taken off again, so a failed call leaves the queue at
        // its old length and the next node still follows the last real one.
        if (index < 0)
            queue.GetNodeArray().resize_uninitialized(slot);
        return index;
    }
    // Compares a box axis by axis. The extent is half the box's size: a box from 0 to 2 has centre
    // 1 and extent 1. The axis in the message tells which of the three comparisons failed.
    static void ExpectBox(const AABB& box, const Vector3f& centre, const Vector3f& extent)
    {
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_FLOAT_EQ(box.m_Center[axis], centre[axis]) << "axis " << axis;
            EXPECT_FLOAT_EQ(box.m_Extent[axis], extent[axis]) << "axis " << axis;
        }
    }

    // Game objects TearDown has to destroy. Code that creates one without MakeRenderer must add it
    // here, and code that destroys one early must erase it first.
    std::vector<GameObject*> m_Objects;
};
} // namespace SpriteRendererTestsLocal
using namespace SpriteRendererTestsLocal;

// The renderer here is on no game object and was given no sprite, so the 1 x 1 size is the reset
// value and not one taken from a sprite.
TEST_F(SpriteRendererTest, AResetRendererHasItsDefaults)
{
    SpriteRenderer& renderer = MakeLoose<SpriteRenderer>();
    EXPECT_EQ(renderer.GetDrawMode(), SpriteDrawMode::Simple);
    EXPECT_EQ(renderer.GetSize(), Vector2f(1, 1));
    EXPECT_EQ(renderer.GetAdaptiveModeThreshold(), 0.5f);
    EXPECT_EQ(renderer.GetSpriteTileMode(), SpriteTileMode::Continuous);
    EXPECT_EQ(renderer.GetColor(), ColorRGBAf(1, 1, 1, 1));
    EXPECT_FALSE(renderer.GetFlipX());
    EXPECT_FALSE(renderer.GetFlipY());
    EXPECT_EQ(renderer.GetMaskInteraction(), 0);
    EXPECT_EQ(renderer.GetShadowCastingMode(), ShadowCastingMode::Off);
    EXPECT_FALSE(renderer.GetReceiveShadows());
    EXPECT_EQ(renderer.GetMaterialCount(), 1);
    EXPECT_EQ(renderer.GetRendererType(), RendererType::SpriteRenderer);
}

// Only the first assignment takes the sprite's size: 64 x 32 pixels at 32 pixels per unit is 2 x 1
// units. The second sprite would give 0.5 x 0.5, so an unchanged 2 x 1 shows that it was not
// applied.
TEST_F(SpriteRendererTest, TheFirstSpriteSetsTheSizeAndALaterOneKeepsIt)
{
    Texture2D& sheet = MakeSheet();
    SpriteRenderer& renderer = MakeRenderer();
    Sprite& wide = MakeSprite(&sheet, Rectf(0, 0, 64, 32), Vector2f(0.5f, 0.5f), 32);
    Sprite& small = MakeSprite(&sheet, Rectf(0, 0, 16, 16), Vector2f(0.5f, 0.5f), 32);
    renderer.SetSprite(&wide);
    EXPECT_EQ(renderer.GetSize(), Vector2f(2, 1));
    renderer.SetSprite(&small);
    EXPECT_EQ(renderer.GetSize(), Vector2f(2, 1));
    // The renderer counts as a user of just the sprite it currently draws, so changing the sprite
    // moves the one user from the old sprite to the new one.
    EXPECT_EQ(small.GetUserCount(), 1);
    EXPECT_EQ(wide.GetUserCount(), 0) << "the renderer left the first sprite's users";
}

// Sliced and tiled bounds come from the renderer's size and the pivot, simple bounds from the
// sprite alone. The sprite is 1 x 1 units and the size 2 x 3, so a mode that read the wrong source
// gives a visibly different box.
TEST_F(SpriteRendererTest, BoundsPerDrawModePivotAndFlip)
{
    Texture2D& sheet = MakeSheet();
    struct Case
    {
        Vector2f pivot;
        SpriteDrawMode mode;
        bool flipX;
        Vector3f centre;
        Vector3f extent;
    };
    // With size 2 x 3 and the pivot at (0, 0) the box runs from 0 to 2 and from 0 to 3, so its
    // centre is (1, 1.5). Flipping in x mirrors it about the pivot, which moves the centre to -1
    // and leaves the extent as it was.
    const Case cases[] = {
        {{0.5f, 0.5f}, SpriteDrawMode::Sliced, false, {0, 0, 0}, {1, 1.5f, 0.1f}},
        {{0, 0}, SpriteDrawMode::Sliced, true, {-1, 1.5f, 0}, {1, 1.5f, 0.1f}}, // x from -2 to 0
        {{0, 0}, SpriteDrawMode::Tiled, false, {1, 1.5f, 0}, {1, 1.5f, 0.1f}},
        {{0, 0}, SpriteDrawMode::Simple, true, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0.1f}}, // the sprite's own box
    };
    for (const Case& c : cases)
    {
        SpriteRenderer& renderer = MakeRenderer();
        renderer.SetSprite(&MakeSprite(&sheet, Rectf(0, 0, 32, 32), c.pivot, 32));
        renderer.SetSize(Vector2f(2, 3));
        renderer.SetFlipX(c.flipX);
        // The mode is passed in and the renderer's own draw mode is never changed, so this asks
        // what the bounds would be in that mode without the scale change a real switch brings.
        ExpectBox(renderer.GetLocalBounds(c.mode), c.centre, c.extent);
    }
}

// Switching from simple to sliced changes what the renderer's size means, so the transform's scale
// is corrected by the sprite's size over the renderer's size, per axis.
TEST_F(SpriteRendererTest, SwitchingFromSimpleToSlicedKeepsTheVisibleSize)
{
    Texture2D& sheet = MakeSheet();
    SpriteRenderer& renderer = MakeRenderer();
    renderer.SetSprite(&MakeSprite(&sheet, Rectf(0, 0, 32, 32), Vector2f(0.5f, 0.5f), 32));
    // The size has to be set before the switch, because the new scale is worked out from it at
    // that moment: 3 * 1 / 2 = 1.5 in x and 3 * 1 / 4 = 0.75 in y.
    renderer.SetSize(Vector2f(2, 4));
    Transform& transform = *renderer.GetGameObject().QueryTransform();
    // The z scale differs from x and y, so the check below can tell that the switch leaves z
    // alone.
    transform.SetLocalScale(Vector3f(3, 3, 5));
    renderer.SetDrawMode(SpriteDrawMode::Sliced);
    // Simple showed 1 x 1 units at scale 3; sliced is 2 x 4 units, so the scale shrinks to match.
    EXPECT_FLOAT_EQ(transform.GetLocalScale().x, 1.5f);
    EXPECT_FLOAT_EQ(transform.GetLocalScale().y, 0.75f);
    EXPECT_FLOAT_EQ(transform.GetLocalScale().z, 5.0f);
    EXPECT_TRUE(renderer.HasTiledGeometry());
}

// The query gets only the game object and has to gather sprite data (border, pivot, old size) and
// renderer data (new size, modes, threshold) from it. Each value set here differs from the default
// or from its neighbours, so swapped fields show.
TEST_F(SpriteRendererTest, TheTilingPropertyDescribesTheSpriteAndTheRenderer)
{
    Texture2D& sheet = MakeSheet();
    SpriteRenderer& renderer = MakeRenderer();
    renderer.SetSprite(&MakeSprite(&sheet, Rectf(0, 0, 32, 64), Vector2f(0.25f, 0.5f), 32, Vector4f(4, 8, 12, 16)));
    renderer.SetDrawMode(SpriteDrawMode::Tiled);
    renderer.SetSpriteTileMode(SpriteTileMode::Adaptive);
    renderer.SetAdaptiveModeThreshold(0.75f);
    renderer.SetSize(Vector2f(3, 5));
    SpriteTilingProperty property;
    ASSERT_TRUE(GetSpriteRendererTilingProperty(renderer.GetGameObject(), property)) << "the installed source answers";
    // The border is given in pixels and reported in units: 4, 8, 12 and 16 pixels divided by 32
    // pixels per unit.
    EXPECT_EQ(property.border, Vector4f(0.125f, 0.25f, 0.375f, 0.5f));
    EXPECT_EQ(property.pivot, Vector2f(0.25f, 0.5f));
    // The old size is the sprite's own, 32 x 64 pixels at 32 per unit, and the new size is the one
    // set on the renderer.
    EXPECT_EQ(property.oldSize, Vector2f(1, 2));
    EXPECT_EQ(property.newSize, Vector2f(3, 5));
    EXPECT_EQ(property.drawMode, 2);
    EXPECT_TRUE(property.adaptiveTiling);
    EXPECT_EQ(property.adaptiveTilingThreshold, 0.75f);
}

// Writes one renderer and reads it back twice, once with the plain reader and once with the reader
// that is guided by a type tree. Both must give the same fields and use up all the bytes.
TEST_F(SpriteRendererTest, StoredRendererReadsBackThroughBothReaders)
{
    Texture2D& sheet = MakeSheet();
    SpriteRenderer& source = MakeLoose<SpriteRenderer>(); // on no game object: the readers' copies are on none
    Sprite& sprite = MakeSprite(&sheet, Rectf(0, 0, 32, 32), Vector2f(0.5f, 0.5f), 32);
    source.SetSprite(&sprite);
    source.SetColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1));
    source.SetFlipY(true);
    source.SetDrawMode(SpriteDrawMode::Tiled);
    // The size is set after the sprite, since the first sprite would overwrite it with its own 1 x
    // 1.
    source.SetSize(Vector2f(4, 2));
    source.SetMaskInteraction(2);
    source.SetSpriteSortPoint(1);
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(source, bytes);
    TypeTree tree(kMemTempAlloc);
    GenerateObjectTree(source, tree);
    SpriteRenderer& streamed = MakeLoose<SpriteRenderer>();
    // The returned count must equal the buffer's size: a field that is written but not read, or
    // read at another width, leaves the two apart even if the fields checked below happen to
    // agree.
    EXPECT_EQ(ReadObject(streamed, bytes), bytes.size());
    SpriteRenderer& converted = MakeLoose<SpriteRenderer>();
    EXPECT_EQ(SafeReadObject(converted, tree, bytes), bytes.size());
    for (SpriteRenderer* read : {&streamed, &converted})
    {
        EXPECT_EQ(read->GetSprite().GetInstanceID(), sprite.GetInstanceID());
        EXPECT_EQ(read->GetColor(), ColorRGBAf(0.25f, 0.5f, 0.75f, 1));
        // Just one of the two flips was set, so a reader that swaps them or reads one for both
        // fails here.
        EXPECT_FALSE(read->GetFlipX());
        EXPECT_TRUE(read->GetFlipY());
        EXPECT_EQ(read->GetDrawMode(), SpriteDrawMode::Tiled);
        EXPECT_EQ(read->GetSize(), Vector2f(4, 2));
        EXPECT_EQ(read->GetMaskInteraction(), 2);
        EXPECT_EQ(read->GetSpriteSortPoint(), 1);
        // The copies were never given a sprite through SetSprite, so this flag can be true only
        // because reading restored it.
        EXPECT_TRUE(read->GetWasSpriteAssigned());
    }
}

// The renderer may rewrite its tiled mesh in place only while nothing else holds it. Once a node
// holds the mesh, a change has to go to another one, or the node would draw a size it was not made
// with.
TEST_F(SpriteRendererTest, ATiledMeshARenderNodeHoldsStaysAsItWasWhenTheRendererChanges)
{
    Texture2D& sheet = MakeSheet();
    SpriteRenderer& renderer = MakeRenderer();
    renderer.SetSprite(&MakeSprite(&sheet, Rectf(0, 0, 32, 32), Vector2f(0, 0), 32, Vector4f(8, 8, 8, 8)));
    renderer.SetDrawMode(SpriteDrawMode::Sliced);
    renderer.SetSize(Vector2f(3, 3));
    // The address is kept to compare later: an equal address after a resize means the mesh was
    // reused, a different one means it was replaced.
    const SharedMeshData* own = &renderer.GetDrawnRenderData()->GetSharedData();
    renderer.SetSize(Vector2f(4, 4));
    // The tiling job is completed before the mesh is looked at, so the comparison is made on the
    // result of the last resize.
    renderer.CompleteTilingJob();
    EXPECT_EQ(&renderer.GetDrawnRenderData()->GetSharedData(), own) << "a mesh nothing else holds is written in place";
    RenderNodeQueue queue(kMemRenderer);
    ASSERT_EQ(Prepare(renderer, queue), 0);
    // The node's data belongs to the queue, so this reference is good only until the queue is
    // cleared.
    const SpriteNodeData& held = *static_cast<const SpriteNodeData*>(queue.GetNode(0).customData);
    renderer.SetSize(Vector2f(6, 1));
    renderer.CompleteTilingJob();
    const std::vector<SpriteMeshVertex> kept = ReadSpriteMesh(*held.mesh);
    // A sprite with borders on all four sides is cut into 3 x 3 patches of 4 vertices each, which
    // makes 36.
    ASSERT_EQ(kept.size(), 36u);
    EXPECT_EQ(kept[34].position, Vector2f(4, 4)) << "the node's copy keeps its top right corner";
    EXPECT_NE(&renderer.GetDrawnRenderData()->GetSharedData(), held.mesh);
    // The pivot is at (0, 0), so the top right corner's position equals the renderer's size: (4,
    // 4) in the node's mesh and (6, 1) in the renderer's new one.
    EXPECT_EQ(ReadSpriteMesh(renderer.GetDrawnRenderData()->GetSharedData())[34].position, Vector2f(6, 1));
    queue.Clear();
}

// Each case spoils one thing on a fresh renderer and sprite, then prepares a node. It checks
// whether a node is made, that at most one message is logged, and which object that message names.
TEST_F(SpriteRendererTest, BadInputIsLoggedWithTheInstanceIDAndNeverThrown)
{
    Texture2D& sheet = MakeSheet();
    struct Case
    {
        const char* name;
        const char* message; // null: nothing logged
        // Bad values that still leave something to draw give a node; a missing texture, a broken
        // mesh or a second material gives none.
        bool makesNode;
    };
    const Case cases[] = {
        {"destroyed texture", "has no texture", false},
        {"tiled size NaN", "is not a finite number", true},
        {"tiled size 0", "a size of 0", true}, // a quad of no area
        {"index count not a multiple of 3", "Incomplete mesh data in Sprite", false},
        {"two sub-meshes", "Incomplete mesh data in Sprite", false},
        {"UV outside 0..1", nullptr, true},
        {"two materials", "has more than 1 material attached", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        SpriteRenderer& renderer = MakeRenderer();
        // The cases share the sheet, apart from the one that destroys its texture: it makes its
        // own, so the others keep theirs.
        Texture2D* texture = &sheet;
        if (name == "destroyed texture")
        {
            texture = &MakeLoose<Texture2D>();
            EXPECT_TRUE(texture->InitTexture(8, 8, kTexFormatRGBA32, 0, 1, 1));
        }
        Sprite& sprite = MakeSprite(texture, Rectf(0, 0, 8, 8), Vector2f(0.5f, 0.5f), 8);
        renderer.SetSprite(&sprite);
        // Errors name the renderer unless the fault is in the sprite's mesh; those two cases
        // replace this with the sprite's ID.
        int32_t expectedID = renderer.GetInstanceID();
        // Capturing starts after the valid setup and before the damage, so it catches messages
        // logged by the setters as well as those logged while the node is made.
        LogCapture capture;
        if (name == "destroyed texture")
            DestroySingleObject(texture);
        else if (name == "tiled size NaN")
        {
            renderer.SetDrawMode(SpriteDrawMode::Tiled);
            renderer.SetSize(Vector2f(std::numeric_limits<float>::quiet_NaN(), 1));
        }
        else if (name == "tiled size 0")
        {
            renderer.SetDrawMode(SpriteDrawMode::Tiled);
            renderer.SetSize(Vector2f(0, 0));
        }
        else if (name == "index count not a multiple of 3")
        {
            // The mesh is acquired for writing and released again, so the damage goes into the
            // sprite's own data and no extra reference is left behind.
            SharedMeshData* mesh = sprite.GetRenderData().AcquireWritableSharedData();
            mesh->m_IndexBuffer.resize_uninitialized(10);
            // Five indices are one whole triangle and two left over.
            mesh->m_SubMeshes[0].indexCount = 5;
            mesh->Release();
            expectedID = sprite.GetInstanceID();
        }
        else if (name == "two sub-meshes")
        {
            SharedMeshData* mesh = sprite.GetRenderData().AcquireWritableSharedData();
            // The copy is a valid sub-mesh in itself, so it is the count of two that gets refused.
            mesh->m_SubMeshes.push_back(mesh->m_SubMeshes[0]);
            mesh->Release();
            expectedID = sprite.GetInstanceID();
        }
        else if (name == "UV outside 0..1")
            sprite.GetRenderData().uvTransform = Vector4f(8, 100, 8, -20); // a packed offset past the sheet
        else if (name == "two materials")
            renderer.SetMaterialCount(2);
        RenderNodeQueue queue(kMemRenderer);
        EXPECT_EQ(Prepare(renderer, queue) >= 0, c.makesNode);
        // Preparing the node a second time must fail again without a second message; the count of
        // one entry below covers both calls.
        if (name == "destroyed texture")
            EXPECT_EQ(Prepare(renderer, queue), -1);
        const dynamic_array<CapturedLogEntry> entries = capture.GetEntries();
        if (c.message == nullptr)
            EXPECT_TRUE(entries.empty());
        else
        {
            // This is an assertion that ends the test, because the lines after it read entry 0 and
            // there may be none.
            ASSERT_EQ(entries.size(), 1u) << "one message, however often it is drawn";
            EXPECT_NE(entries[0].message.find(c.message), core::string::npos) << entries[0].message.c_str();
            EXPECT_EQ(entries[0].instanceID, expectedID);
        }
        if (name == "UV outside 0..1")
        {
            // The node made in this case is the first in the queue, and its mesh must show the
            // coordinate past 1 unchanged: it is neither clamped nor refused.
            const auto* data = static_cast<const SpriteNodeData*>(queue.GetNode(0).customData);
            EXPECT_GT(ReadSpriteMesh(*data->mesh)[1].uv.x, 1.0f) << "drawn as given";
        }
        queue.Clear();
    }
}

// The sheet of shader properties is shared by reference between renderer and node. The reference
// counts show who holds it at each step, and a later change on the renderer must not reach a node
// already made.
TEST_F(SpriteRendererTest, NodesCarryTheSpritesTextureAndMaskSwitchInTheRenderersSheet)
{
    Texture2D& sheet = MakeSheet();
    SpriteRenderer& renderer = MakeRenderer();
    renderer.SetSprite(&MakeSprite(&sheet, Rectf(0, 0, 32, 32), Vector2f(0.5f, 0.5f), 32));
    renderer.SetMaskInteraction(1);
    ASSERT_NE(renderer.GetCustomProperties(), nullptr);
    // Only the change from this count matters, not its value, so the test does not depend on who
    // else holds the sheet.
    const int32_t held = renderer.GetCustomProperties()->GetRefCount();
    RenderNodeQueue queue(kMemRenderer);
    ASSERT_EQ(Prepare(renderer, queue), 0);
    const ShaderPropertySheet* properties = static_cast<const ShaderPropertySheet*>(queue.GetNode(0).customProperties);
    ASSERT_NE(properties, nullptr);
    EXPECT_EQ(properties, renderer.GetCustomProperties());
    EXPECT_EQ(properties->GetRefCount(), held + 1) << "the node holds the sheet too";
    ShaderPropertyFound found;
    EXPECT_TRUE(properties->FindValues(ShaderValueKind::Float, FastPropertyName::ToID("_MaskInteractionEnabled"), found));
    renderer.SetMaskInteraction(0);
    EXPECT_NE(renderer.GetCustomProperties(), properties) << "a change makes a new sheet; the node keeps its own";
    // The node added one reference and the renderer has dropped one, so the count is back where it
    // began. The node's reference is what keeps this pointer readable here.
    EXPECT_EQ(properties->GetRefCount(), held) << "the renderer let its reference go";
    queue.Clear();
}

// Renderers with the same texture and mask setting point at one sheet, which the tests see as
// equal addresses. A renderer that writes values of its own must leave that sheet first, or the
// values would show up on all the others.
TEST_F(SpriteRendererTest, RenderersShareOneSheetWhenTextureAndMaskAgreeAndAWriteCopiesIt)
{
    Texture2D& texture = MakeSheet();
    Texture2D& other = MakeSheet();
    Sprite& sprite = MakeSprite(&texture, Rectf(0, 0, 32, 32), Vector2f(0.5f, 0.5f), 32);
    Sprite& sameTexture = MakeSprite(&texture, Rectf(0, 0, 16, 16), Vector2f(0.5f, 0.5f), 32);
    Sprite& otherTexture = MakeSprite(&other, Rectf(0, 0, 32, 32), Vector2f(0.5f, 0.5f), 32);
    // Renderer 0 is the reference, 1 gets another sprite of the same texture, 2 another texture, 3
    // another mask setting and back, 4 writes to its sheet and 5 gets a property block.
    SpriteRenderer* renderers[6];
    // The loop variable is a reference to the array's pointer, so the assignment fills the array
    // itself.
    for (SpriteRenderer*& renderer : renderers)
    {
        renderer = &MakeRenderer();
        renderer->SetSprite(&sprite);
    }
    renderers[1]->SetSprite(&sameTexture);
    renderers[2]->SetSprite(&otherTexture);
    renderers[3]->SetMaskInteraction(1);
    const ShaderPropertySheet* shared = renderers[0]->GetCustomProperties();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(renderers[1]->GetCustomProperties(), shared) << "another sprite of the same texture";
    EXPECT_NE(renderers[2]->GetCustomProperties(), shared) << "another texture";
    EXPECT_NE(renderers[3]->GetCustomProperties(), shared) << "another mask setting";
    renderers[3]->SetMaskInteraction(0);
    EXPECT_EQ(renderers[3]->GetCustomProperties(), shared) << "the mask setting back";

    // A renderer's own values go to a copy; the others keep theirs.
    const int32_t extra = FastPropertyName::ToID("_SharedSheetTestValue");
    // Asking for the writable sheet is enough to part from the shared one; the address already
    // differs before anything is written.
    ShaderPropertySheet& written = renderers[4]->GetWritableCustomProperties();
    EXPECT_NE(&written, shared);
    written.SetFloat(extra, 0, 2.0f);
    ShaderPropertySheet block(kMemShader);
    block.SetFloat(extra, 0, 3.0f);
    renderers[5]->SetPropertyBlock(&block);
    EXPECT_NE(renderers[5]->GetCustomProperties(), shared);
    ShaderPropertyFound found;
    // These three still use the shared sheet, and none of them may see the value that renderers 4
    // and 5 were given.
    for (SpriteRenderer* renderer : {renderers[0], renderers[1], renderers[3]})
    {
        EXPECT_EQ(renderer->GetCustomProperties(), shared);
        EXPECT_FALSE(renderer->GetCustomProperties()->FindValues(ShaderValueKind::Float, extra, found));
    }
    EXPECT_TRUE(renderers[4]->GetCustomProperties()->FindValues(ShaderValueKind::Float, extra, found));
    EXPECT_TRUE(renderers[5]->GetCustomProperties()->FindValues(ShaderValueKind::Float, extra, found));
}

// With the pivot as sort point the node's box is centred on the pivot and grown evenly until it
// still covers the original box. Along each axis the new extent is the distance from the pivot to
// the farther side.
TEST_F(SpriteRendererTest, APivotSortPointCentresTheNodesBoundsOnThePivotAndStillHoldsTheSprite)
{
    Texture2D& sheet = MakeSheet();
    struct Case
    {
        const char* name;
        Vector2f pivot;
        SpriteDrawMode mode;
        SpriteSortPoint sortPoint;
        bool flipX;
        bool override;
        Vector3f scale;
        Vector3f worldCentre;
        // For the flipped and scaled case the sprite spans -0.25 to 0.75 in x and -0.5 to 0 in y
        // about its pivot. Flipped, x runs from -0.75 to 0.25, so the farther sides are 0.75 and
        // 0.5 away, and scale 2 makes that 1.5 and 1.
        Vector3f worldExtent;
    };
    // A 1 x 0.5 unit sprite at (3, 4, 0); sliced renderers are 2 x 3 units.
    const Case cases[] = {
        {"centre: the box's own centre", {0, 0}, SpriteDrawMode::Simple, SpriteSortPoint::Center, false, false, {1, 1, 1},
         {3.5f, 4.25f, 0}, {0.5f, 0.25f, 0.1f}},
        {"simple: the sprite's box symmetric about the pivot", {0, 0}, SpriteDrawMode::Simple, SpriteSortPoint::Pivot, false,
         false, {1, 1, 1}, {3, 4, 0}, {1, 0.5f, 0.1f}},
        {"simple, flipped, scaled", {0.25f, 1}, SpriteDrawMode::Simple, SpriteSortPoint::Pivot, true, false, {2, 2, 1},
         {3, 4, 0}, {1.5f, 1, 0.1f}},
        {"sliced, pivot at a corner", {0, 0}, SpriteDrawMode::Sliced, SpriteSortPoint::Pivot, false, false, {1, 1, 1},
         {3, 4, 0}, {2, 3, 0.1f}},
        {"sliced, pivot in the middle", {0.5f, 0.5f}, SpriteDrawMode::Sliced, SpriteSortPoint::Pivot, false, false,
         {1, 1, 1}, {3, 4, 0}, {1, 1.5f, 0.1f}},
        {"sliced, flipped", {0, 0}, SpriteDrawMode::Sliced, SpriteSortPoint::Pivot, true, false, {1, 1, 1}, {3, 4, 0},
         {2, 3, 0.1f}},
        {"a local bounds override is re-centred", {0, 0}, SpriteDrawMode::Simple, SpriteSortPoint::Pivot, false, true,
         {1, 1, 1}, {3, 4, 0}, {2, 2, 0.1f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SpriteRenderer& renderer = MakeRenderer();
        renderer.GetGameObject().QueryTransform()->SetPosition(Vector3f(3, 4, 0));
        renderer.GetGameObject().QueryTransform()->SetLocalScale(c.scale);
        renderer.SetSprite(&MakeSprite(&sheet, Rectf(0, 0, 32, 16), c.pivot, 32));
        renderer.SetDrawMode(c.mode);
        // The switch to sliced above may have rescaled the transform to keep the visible size, so
        // the scale of the case is put back before the box is measured.
        renderer.GetGameObject().QueryTransform()->SetLocalScale(c.scale);
        renderer.SetSize(Vector2f(2, 3));
        renderer.SetFlipX(c.flipX);
        // The override spans 0 to 2 in x and y. Re-centred on the pivot at 0 it needs an extent of
        // 2 to reach the same far side.
        if (c.override)
            renderer.SetLocalBoundsOverride(AABB(Vector3f(1, 1, 0), Vector3f(1, 1, 0.1f)));
        renderer.SetSpriteSortPoint(static_cast<int32_t>(c.sortPoint));
        UpdateRendererWorldMatrix(renderer, GetRendererUpdateFrame()); // no update manager runs here
        RenderNodeQueue queue(kMemRenderer);
        ASSERT_EQ(Prepare(renderer, queue), 0);
        const RenderNode& node = queue.GetNode(0);
        ExpectBox(node.worldAABB, c.worldCentre, c.worldExtent);
        // The sort box holds what is drawn, whichever way the sprite is flipped.
        const AABB drawn = renderer.GetLocalBounds(c.mode);
        for (int axis = 0; axis < 3; ++axis)
        {
            // The small tolerance allows for rounding when the box is built from its centre and
            // extent.
            EXPECT_LE(node.localAABB.GetMin()[axis], drawn.GetMin()[axis] + 1e-6f) << "axis " << axis;
            EXPECT_GE(node.localAABB.GetMax()[axis], drawn.GetMax()[axis] - 1e-6f) << "axis " << axis;
        }
        queue.Clear();
    }
}

// Each axis of the node's translation is divided by the step, rounded to the nearest whole number
// and multiplied back. With step 0.5, 1.26 is 2.52 steps and becomes 3 steps or 1.5, while 0.75 is
// exactly 1.5 steps and goes to the even 2, giving 1.0.
TEST_F(SpriteRendererTest, SnappingRoundsANodesTranslationToTheStepWithTiesToEven)
{
    struct Case
    {
        float step;
        Vector3f position;
        Vector3f snapped;
    };
    const Case cases[] = {
        {0.0f, {1.26f, -0.74f, 0.3f}, {1.26f, -0.74f, 0.3f}}, // no snapping
        {0.5f, {1.26f, -0.74f, 0.3f}, {1.5f, -0.5f, 0.5f}},
        {0.5f, {0.25f, 0.75f, -0.25f}, {0.0f, 1.0f, 0.0f}}, // half-way: to the even multiple
        {1.0f / 32.0f, {0.01f, 0.02f, 1.0f}, {0.0f, 0.03125f, 1.0f}},
    };
    Texture2D& sheet = MakeSheet();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "step " << c.step << " at " << c.position.x << ", " << c.position.y);
        // The step is a global setting and not part of a renderer, so it has to be set before the
        // node is made and it stays in force for the next renderer too.
        ASSERT_TRUE(SetSpriteSnapStep(c.step));
        SpriteRenderer& renderer = MakeRenderer();
        renderer.SetSprite(&MakeSprite(&sheet, Rectf(0, 0, 32, 32), Vector2f(0.5f, 0.5f), 32));
        renderer.GetGameObject().QueryTransform()->SetPosition(c.position);
        UpdateRendererWorldMatrix(renderer, GetRendererUpdateFrame()); // no update manager runs here
        RenderNodeQueue queue(kMemRenderer);
        ASSERT_EQ(Prepare(renderer, queue), 0);
        // Snapping is checked on the matrix the node carries.
        const Vector3f translation = queue.GetNode(0).localToWorld.GetPosition();
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_FLOAT_EQ(translation[axis], c.snapped[axis]) << "axis " << axis;
        queue.Clear();
    }
    // A step that is no distance is refused and the step stays.
    ASSERT_TRUE(SetSpriteSnapStep(0.25f));
    // Negative, NaN and infinite steps each have to return false, log one message and leave the
    // 0.25 set above in place.
    for (float bad : {-1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    {
        SCOPED_TRACE(bad);
        // A new capture for each value keeps the messages of the earlier ones out of the count.
        LogCapture capture;
        EXPECT_FALSE(SetSpriteSnapStep(bad));
        EXPECT_EQ(GetSpriteSnapStep(), 0.25f);
        ASSERT_EQ(capture.GetEntries().size(), 1u);
        EXPECT_NE(capture.GetEntries()[0].message.find("sprite snapping step"), core::string::npos);
    }
    // Zero turns snapping off again; otherwise the global step would move the nodes of tests that
    // run later.
    SetSpriteSnapStep(0.0f);
}

// Follows a set of deformed positions from being refused or accepted, through the node that holds
// them and the vertices written from them, to the point where a new draw mode makes their count
// wrong.
TEST_F(SpriteRendererTest, DeformedVerticesReplaceTheDrawnPositionsAndBadOnesAreRefused)
{
    Texture2D& sheet = MakeSheet();
    SpriteRenderer& renderer = MakeRenderer();
    // The borders play no part at first: in simple mode the renderer draws the sprite's own 4
    // vertices. They matter at the end, when sliced mode turns the same sprite into 36.
    Sprite& sprite = MakeSprite(&sheet, Rectf(0, 0, 32, 32), Vector2f(0.5f, 0.5f), 32, Vector4f(8, 8, 8, 8));
    // The values are uneven on purpose of the check: a mixed-up vertex, axis or flip gives a
    // different number, and the last vertex has a z that must come through as well.
    const Vector3f bent[4] = {{-0.6f, 0.5f, 0}, {0.5f, 0.7f, 0}, {-0.5f, -0.5f, 0}, {0.4f, -0.6f, 0.25f}};
    // Refused: nothing changes, one error with the renderer's instance ID.
    struct Bad
    {
        const char* name;
        const Vector3f* positions;
        uint32_t count;
        const char* message;
    };
    const Vector3f notFinite[4] = {{0, 0, 0}, {std::numeric_limits<float>::quiet_NaN(), 0, 0}, {0, 0, 0}, {0, 0, 0}};
    // The case without a sprite has to stay first, because the loop gives the renderer its sprite
    // for the later ones and never takes it away.
    const Bad bad[] = {
        {"no sprite", bent, 4, "has no sprite to deform"},
        {"too few", bent, 3, "was given 3 deformed vertices; the mesh it draws has 4"},
        {"no positions", nullptr, 4, "was given 4 deformed vertices"},
        {"not finite", notFinite, 4, "deformed vertex 1"},
    };
    for (const Bad& b : bad)
    {
        SCOPED_TRACE(b.name);
        if (std::string(b.name) != "no sprite")
            renderer.SetSprite(&sprite);
        LogCapture capture;
        EXPECT_FALSE(renderer.SetDeformedVertices(b.positions, b.count));
        // Nothing was accepted before this loop, so a refused call must leave the renderer with no
        // deformed vertices at all.
        EXPECT_EQ(renderer.GetDeformedVertices(), nullptr);
        ASSERT_EQ(capture.GetEntries().size(), 1u);
        EXPECT_NE(capture.GetEntries()[0].message.find(b.message), core::string::npos)
            << capture.GetEntries()[0].message.c_str();
        EXPECT_EQ(capture.GetEntries()[0].instanceID, renderer.GetInstanceID());
    }

    ASSERT_TRUE(renderer.SetDeformedVertices(bent, 4));
    RenderNodeQueue queue(kMemRenderer);
    ASSERT_EQ(Prepare(renderer, queue), 0);
    const RenderNode& node = queue.GetNode(0);
    const SpriteNodeData& data = *static_cast<const SpriteNodeData*>(node.customData);
    // A deformed sprite is marked with a draw kind of its own, so the node says by itself that its
    // positions are not the mesh's.
    EXPECT_EQ(node.drawFlags, kSpriteNodeDeformedDrawKind);
    ASSERT_EQ(data.deformed, renderer.GetDeformedVertices());
    // Drawn: the deformed positions, flipped and moved like any; the texture coordinates the mesh's.
    Matrix4x4f moved;
    moved.SetIdentity();
    // Row 0, column 3 is the x translation, so the matrix moves the vertices by 10 in x and does
    // nothing else.
    moved.Get(0, 3) = 10.0f;
    std::vector<uint8_t> written(4 * kSpriteVertexStride);
    // The two flags are the flips in x and y. The flip is applied before the move: x = -0.6
    // becomes 0.6 and then 10.6, where the other order would give -9.4.
    WriteSpriteVertices(written.data(), *data.mesh, moved, 0xFFFFFFFFu, true, false, data.deformed);
    const std::vector<SpriteMeshVertex> own = ReadSpriteMesh(*data.mesh);
    for (int i = 0; i < 4; ++i)
    {
        float position[3];
        float uv[2];
        // The position takes the first 12 bytes of a vertex and the texture coordinate 8 bytes
        // from byte 16. They are copied out because the buffer holds plain bytes.
        std::memcpy(position, written.data() + i * kSpriteVertexStride, 12);
        std::memcpy(uv, written.data() + i * kSpriteVertexStride + 16, 8);
        EXPECT_FLOAT_EQ(position[0], 10.0f - bent[i].x);
        EXPECT_FLOAT_EQ(position[1], bent[i].y);
        EXPECT_FLOAT_EQ(position[2], bent[i].z);
        EXPECT_EQ(Vector2f(uv[0], uv[1]), own[i].uv);
    }
    // New positions replace the record; the node keeps the one it was made with.
    const SpriteDeformedVertices* held = data.deformed;
    const Vector3f flat[4] = {{-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}};
    ASSERT_TRUE(renderer.SetDeformedVertices(flat, 4));
    EXPECT_NE(renderer.GetDeformedVertices(), held);
    // The renderer has let this record go, and it can still be read only because the node holds a
    // reference.
    EXPECT_EQ(held->GetPositions()[0], bent[0]);
    EXPECT_EQ(held->GetRefCount(), 1) << "only the node holds it now";
    // The clear drops the last reference to the old record, so neither it nor the node's data may
    // be read after this line.
    queue.Clear();

    // Sliced, the renderer draws 36 vertices: the four no longer fit, said once, drawn undeformed.
    renderer.SetDrawMode(SpriteDrawMode::Sliced);
    renderer.SetSize(Vector2f(3, 3));
    {
        LogCapture capture;
        // Both nodes go into the same queue, so the second gets index 1. The mismatch is met twice
        // and must be logged once, not for each frame.
        for (int frame = 0; frame < 2; ++frame)
        {
            ASSERT_EQ(Prepare(renderer, queue), frame);
            const auto& sliced = *static_cast<const SpriteNodeData*>(queue.GetNode(frame).customData);
            EXPECT_EQ(sliced.deformed, nullptr);
            EXPECT_EQ(queue.GetNode(frame).drawFlags, kSpriteNodeDrawKind);
        }
        ASSERT_EQ(capture.GetEntries().size(), 1u);
        EXPECT_NE(capture.GetEntries()[0].message.find("do not match the 36 vertices"), core::string::npos);
        queue.Clear();
    }
    renderer.ClearDeformedVertices();
    EXPECT_EQ(renderer.GetDeformedVertices(), nullptr);
}

// The sprite's list of named textures becomes one property sheet on the renderer, and the node
// carries that sheet with its hash. The test then empties the list to see how the sheet in the
// node and the one in the renderer part.
TEST_F(SpriteRendererTest, SecondaryTexturesGoToTheNodeAsItsPropertyBlockUnderTheirNames)
{
    Texture2D& sheet = MakeSheet();
    Texture2D& normals = MakeLoose<Texture2D>();
    ASSERT_TRUE(normals.InitTexture(8, 8, kTexFormatRGBA32, 0, 1, 1));
    Texture2D& mask = MakeLoose<Texture2D>();
    ASSERT_TRUE(mask.InitTexture(8, 8, kTexFormatRGBA32, 0, 1, 1));
    // Unresolved and unnamed entries are left out.
    const dynamic_array<SecondarySpriteTexture> secondary =
        MakeSecondaryTextures({{"_NormalMap", &normals}, {"_MaskTex", &mask}, {"_Missing", nullptr}, {"", &normals}});
    SpriteCreationOptions options;
    // The options hold only a pointer to the list, so the list has to outlive the Initialize call.
    options.secondaryTextures = &secondary;
    Sprite& sprite = MakeLoose<Sprite>();
    sprite.AwakeFromLoad(AwakeFromLoadMode::InstantiateOrCreateFromCode);
    sprite.Initialize(&sheet, Rectf(0, 0, 32, 32), Vector2f(0.5f, 0.5f), 32, 0, SpriteMeshType::FullRect,
                      Vector4f(0, 0, 0, 0), options);
    // The sprite keeps all four entries, the unusable ones too; they are left out when the
    // renderer builds its sheet.
    ASSERT_EQ(sprite.GetRenderData().secondaryTextures.size(), 4u);

    SpriteRenderer& renderer = MakeRenderer();
    renderer.SetSprite(&sprite);
    const ShaderPropertySheet* sheetOfTextures = renderer.GetSecondaryTextureSheet();
    ASSERT_NE(sheetOfTextures, nullptr);
    const ShaderTextureProperty* normal = sheetOfTextures->GetTextureProperty(FastPropertyName::ToID("_NormalMap"));
    const ShaderTextureProperty* masked = sheetOfTextures->GetTextureProperty(FastPropertyName::ToID("_MaskTex"));
    ASSERT_NE(normal, nullptr);
    ASSERT_NE(masked, nullptr);
    EXPECT_EQ(normal->textureID, normals.GetTextureID().m_ID);
    EXPECT_EQ(normal->dimension, 2);
    EXPECT_EQ(masked->textureID, mask.GetTextureID().m_ID);
    EXPECT_EQ(sheetOfTextures->GetTextureProperty(FastPropertyName::ToID("_Missing")), nullptr);

    RenderNodeQueue queue(kMemRenderer);
    ASSERT_EQ(Prepare(renderer, queue), 0);
    const SpriteNodeData& data = *static_cast<const SpriteNodeData*>(queue.GetNode(0).customData);
    EXPECT_EQ(data.propertyBlock, sheetOfTextures);
    EXPECT_EQ(data.propertyBlockHash, sheetOfTextures->GetFullHash());
    EXPECT_NE(data.propertyBlockHash, 0u);
    // The two references are the renderer's and the node's.
    EXPECT_EQ(sheetOfTextures->GetRefCount(), 2) << "the node holds the sheet too";

    // The sprite loses its secondary textures: the node keeps its sheet, the renderer's is emptied and
    // the next node has no property block.
    sprite.GetRenderData().secondaryTextures.clear();
    // Clearing the list directly in the render data tells nobody, so the users are notified by
    // hand; that is what makes the renderer bring its sheet up to date.
    sprite.NotifyUsersChanged();
    EXPECT_NE(renderer.GetSecondaryTextureSheet(), sheetOfTextures) << "a sheet a node holds is replaced";
    // The renderer now has an empty sheet, not a null one. Null is kept for a renderer whose
    // sprites never had secondary textures, as checked at the end.
    EXPECT_EQ(renderer.GetSecondaryTextureSheet()->GetPropertyCount(), 0);
    EXPECT_NE(data.propertyBlock->GetTextureProperty(FastPropertyName::ToID("_NormalMap")), nullptr);
    // The queue was not cleared, so the first node is still alive beside this one and its data
    // stays readable.
    ASSERT_EQ(Prepare(renderer, queue), 1);
    const SpriteNodeData& after = *static_cast<const SpriteNodeData*>(queue.GetNode(1).customData);
    // An empty sheet is treated as none: the node gets a null block and a hash of 0, unlike the
    // first node.
    EXPECT_EQ(after.propertyBlock, nullptr);
    EXPECT_EQ(after.propertyBlockHash, 0u);
    queue.Clear();

    // A sprite that never had any makes no sheet.
    SpriteRenderer& plain = MakeRenderer();
    plain.SetSprite(&MakeSprite(&sheet, Rectf(0, 0, 32, 32), Vector2f(0.5f, 0.5f), 32));
    EXPECT_EQ(plain.GetSecondaryTextureSheet(), nullptr);
}

// Nodes of renderers that share a sprite hold its mesh, their material's snapshot and their sheet
// until the queue's clear, even when the sprite lets its mesh go first, and the clear gives back every
// reference they took: a count taken short frees the mesh under the nodes, one taken long keeps it.
TEST_F(SpriteRendererTest, NodesSharingASpriteHoldItsMeshUntilTheClearAndGiveBackEveryReference)
{
    Texture2D& sheet = MakeSheet();
    Sprite& sprite = MakeSprite(&sheet, Rectf(0, 0, 32, 32), Vector2f(0.5f, 0.5f), 32);
    Material& material = MakeLoose<Material>();
    constexpr uint32_t kRenderers = 5;
    std::vector<SpriteRenderer*> renderers;
    for (uint32_t i = 0; i < kRenderers; ++i)
    {
        renderers.push_back(&MakeRenderer());
        // Replaces the separate material MakeRenderer gave each renderer, so that all five nodes
        // refer to the same material snapshot.
        renderers.back()->SetMaterial(&material, 0);
        renderers.back()->SetSprite(&sprite);
    }
    RenderNodeQueue queue(kMemRenderer);
    // One node is made and cleared before anything is counted. Otherwise the snapshot would not
    // exist yet, and the counts taken below would have no starting point.
    ASSERT_EQ(Prepare(*renderers[0], queue), 0) << "the material's snapshot is built by the first node";
    queue.Clear();
    const SharedMeshData* mesh = &sprite.GetRenderData().GetSharedData();
    // The counts are taken while no node exists; after a clear they must return to exactly these
    // numbers.
    const int32_t meshHeld = mesh->GetRefCount();
    const size_t vertices = mesh->m_VertexData.GetVertexCount();
    const SharedMaterialData* snapshot = material.GetSharedMaterialDataIfCurrent();
    ASSERT_NE(snapshot, nullptr);
    const int32_t snapshotHeld = snapshot->GetRefCount();
    const ShaderPropertySheet* properties = renderers[0]->GetCustomProperties();
    ASSERT_NE(properties, nullptr);
    const int32_t propertiesHeld = properties->GetRefCount();
    // The order matters: the round in which the sprite keeps its mesh comes first, because after
    // the other one the mesh may be gone.
    for (bool spriteLetsGo : {false, true})
    {
        for (uint32_t i = 0; i < kRenderers; ++i)
            ASSERT_EQ(Prepare(*renderers[i], queue), static_cast<int32_t>(i));
        // Only a rise is asked for, not one of exactly five, so how the nodes take their
        // references is left open. The exact check comes after the clear.
        EXPECT_GT(mesh->GetRefCount(), meshHeld) << "the nodes hold the mesh from the first one on";
        if (spriteLetsGo)
        {
            // The sprite moves to a copy and drops its reference to the old mesh, so the nodes
            // must keep that mesh alive by themselves.
            sprite.GetRenderData().UnshareData();
            ASSERT_NE(&sprite.GetRenderData().GetSharedData(), mesh) << "the sprite draws a copy now";
            for (uint32_t i = 0; i < kRenderers; ++i)
            {
                const auto* data = static_cast<const SpriteNodeData*>(queue.GetNode(i).customData);
                ASSERT_EQ(data->mesh, mesh);
                EXPECT_EQ(ReadSpriteMesh(*data->mesh).size(), vertices) << "node " << i << " still reads its mesh";
            }
        }
        queue.Clear();
        // In the second round the clear may free the old mesh, so its count can be read only when
        // the sprite still holds it.
        if (!spriteLetsGo)
        {
            EXPECT_EQ(mesh->GetRefCount(), meshHeld) << "the clear gave back every node's reference";
            EXPECT_EQ(snapshot->GetRefCount(), snapshotHeld);
            EXPECT_EQ(properties->GetRefCount(), propertiesHeld);
        }
    }
}

// A node carries its game object's layer however the layer came to be: set on the live object, set
// while the object was inactive, or the object's before the renderer was added.
TEST_F(SpriteRendererTest, ANodeCarriesItsObjectsLayerHoweverTheLayerWasSet)
{
    // The three ways a layer can reach a renderer: a change while it is live, a change while its
    // object is inactive, which it has to pick up on waking, and a layer that was there before the
    // renderer itself.
    enum class LayerSet
    {
        OnTheLiveObject,
        WhileInactive,
        BeforeTheRendererWasAdded,
    };
    struct Case
    {
        const char* name;
        LayerSet how;
        uint32_t layer;
    };
    const Case cases[] = {
        {"set on the live object", LayerSet::OnTheLiveObject, 9},
        {"set while inactive", LayerSet::WhileInactive, 17},
        {"set before the renderer was added", LayerSet::BeforeTheRendererWasAdded, 31},
    };
    Texture2D& sheet = MakeSheet();
    Sprite& sprite = MakeSprite(&sheet, Rectf(0, 0, 32, 32), Vector2f(0.5f, 0.5f), 32);
    for (const Case& c : cases)
    {
        SpriteRenderer* renderer = nullptr;
        if (c.how == LayerSet::BeforeTheRendererWasAdded)
        {
            static const char* const kTransformOnly[] = {"Transform", nullptr};
            GameObject& gameObject = CreateActiveGameObjectWithComponents("Layered", kTransformOnly);
            // This object is not made by MakeRenderer, so it has to be recorded here for TearDown
            // to destroy it.
            m_Objects.push_back(&gameObject);
            gameObject.SetLayer(c.layer);
            // The renderer arrives after the layer was set and sees no change, so it has to read
            // the layer from its object.
            renderer = static_cast<SpriteRenderer*>(AddComponentByName(gameObject, "SpriteRenderer"));
            ASSERT_NE(renderer, nullptr) << c.name;
            renderer->SetMaterial(&MakeLoose<Material>(), 0);
        }
        else
        {
            renderer = &MakeRenderer();
            GameObject& gameObject = renderer->GetGameObject();
            // The object is switched off only around the layer change, and is active again before
            // the node is made.
            if (c.how == LayerSet::WhileInactive)
                gameObject.SetActive(false);
            gameObject.SetLayer(c.layer);
            if (c.how == LayerSet::WhileInactive)
                gameObject.SetActive(true);
        }
        renderer->SetSprite(&sprite);
        RenderNodeQueue queue(kMemRenderer);
        ASSERT_EQ(Prepare(*renderer, queue), 0) << c.name;
        EXPECT_EQ(renderer->GetLayer(), c.layer) << c.name;
        // The renderer's layer and the node's are checked apart, which tells a renderer that
        // missed the change from a node that was filled wrongly.
        EXPECT_EQ(queue.GetNode(0).layer, c.layer) << c.name;
        queue.Clear();
    }
}

// Renderers made into nodes one call at a time, in the order they woke or backwards, each give the
// node of their own, while renderers woken before them went (first, last, in the middle, most of
// them) and others woke after; a call that read a gone renderer fails the address sanitizer.
TEST_F(SpriteRendererTest, NodesMadeOneCallAtATimeAreTheirOwnRenderersAfterOthersWokeAndWent)
{
    // Describes which renderers go, how many come afterwards and in which order the nodes are
    // asked for.
    struct Case
    {
        const char* name;
        std::vector<uint32_t> gone; // the first renderers destroyed before the frame, in this order
        uint32_t wokeAfter;         // renderers made after those went
        bool backwards;             // the nodes asked for from the last renderer to the first
    };
    constexpr uint32_t kRenderers = 24;
    // The indices count the first 24 renderers in the order they were made. The last case removes
    // 17 of them, keeps 7 and adds 3, so 10 nodes are asked for from the last to the first.
    const Case cases[] = {
        {"none gone", {}, 0, false},
        {"the first gone", {0}, 0, false},
        {"the last gone", {kRenderers - 1}, 0, false},
        {"some in the middle gone, more woke", {5, 6, 11, 17}, 6, false},
        {"one gone, then the last, which had taken its place", {5, kRenderers - 1}, 0, false},
        {"most gone, asked backwards", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 14, 16, 18, 20, 22}, 3, true},
    };
    Texture2D& sheet = MakeSheet();
    Sprite& sprite = MakeSprite(&sheet, Rectf(0, 0, 32, 32), Vector2f(0.5f, 0.5f), 32);
    Material& material = MakeLoose<Material>();
    for (const Case& c : cases)
    {
        std::vector<SpriteRenderer*> renderers;
        auto make = [&] {
            SpriteRenderer& renderer = MakeRenderer();
            renderer.SetMaterial(&material, 0);
            renderer.SetSprite(&sprite);
            // Position and colour follow the current length of the list, so they can repeat: with
            // 4 of 24 gone the next renderer gets 20, as a survivor already has. The renderer
            // pointer and instance ID checked below are what tells such a pair apart.
            const float i = static_cast<float>(renderers.size());
            renderer.GetGameObject().QueryTransform()->SetPosition(Vector3f(i, 2.0f * i, 0.0f));
            renderer.SetColor(ColorRGBAf(i / 64.0f, 0.5f, 0.25f, 1.0f));
            renderer.GetTransformInfo();
            renderers.push_back(&renderer);
        };
        for (uint32_t i = 0; i < kRenderers; ++i)
            make();
        for (uint32_t index : c.gone)
        {
            GameObject* gameObject = &renderers[index]->GetGameObject();
            // Taken out of the fixture's list before it is destroyed, so TearDown does not destroy
            // it again.
            m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), gameObject));
            DestroyObjectHighLevel(gameObject);
            // The entry is set to null and not erased, so the later indices of the case still
            // point at the renderers they mean. The nulls are removed together after the loop.
            renderers[index] = nullptr;
        }
        renderers.erase(std::remove(renderers.begin(), renderers.end(), nullptr), renderers.end());
        for (uint32_t i = 0; i < c.wokeAfter; ++i)
            make();
        if (c.backwards)
            std::reverse(renderers.begin(), renderers.end());
        RenderNodeQueue queue(kMemRenderer);
        // All slots are made up front and each call fills the one it is given, so the queue does
        // not grow between calls as it would with Prepare.
        queue.GetNodeArray().resize_initialized(renderers.size());
        for (uint32_t i = 0; i < renderers.size(); ++i)
            ASSERT_EQ(renderers[i]->AddAsRenderNode(queue, RenderNodeRequest{0, i}), static_cast<int32_t>(i)) << c.name;
        for (uint32_t i = 0; i < renderers.size(); ++i)
        {
            SpriteRenderer& renderer = *renderers[i];
            const RenderNode& node = queue.GetNode(i);
            const auto* data = static_cast<const SpriteNodeData*>(node.customData);
            // The node stores a pointer to the base class, so the renderer is converted to that
            // type before the addresses are compared.
            EXPECT_EQ(node.renderer, static_cast<BaseRenderer*>(&renderer)) << c.name << ", node " << i;
            EXPECT_EQ(node.instanceID, static_cast<uint32_t>(renderer.GetInstanceID())) << c.name << ", node " << i;
            EXPECT_EQ(node.localToWorld.GetPosition(), renderer.GetGameObject().QueryTransform()->GetPosition())
                << c.name << ", node " << i;
            ASSERT_NE(data, nullptr) << c.name << ", node " << i;
            EXPECT_FLOAT_EQ(data->color.r, renderer.GetColor().r) << c.name << ", node " << i;
        }
        // The nodes are given back while their renderers still exist.
        queue.Clear();
        // This case's renderers are destroyed here and not in TearDown, so the next case starts
        // without them and its removals act on its own 24.
        for (SpriteRenderer* renderer : renderers)
        {
            GameObject* gameObject = &renderer->GetGameObject();
            m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), gameObject));
            DestroyObjectHighLevel(gameObject);
        }
    }
}
