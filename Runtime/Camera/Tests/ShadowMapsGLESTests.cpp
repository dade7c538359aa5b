// The shadow map's caster draws on the OpenGL ES device: a directional light's two-cascade map of
// world-space quads, drawn frame after frame while the scene changes between frames (a caster
// added, one removed, one moved from the near cascade to the far one, one's material changed to one
// without a caster pass and to another caster material, the camera moved; each drawn twice, the
// second time with nothing changed). Each frame's draws, in the order the device got them, must be
// what drawing afresh from that frame's casters gives: every split's records of its cascade (the
// cascade masks made anew, not kept from the frame before), their items ordered by the sort key
// built anew (ties in record order).
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/Tests/ForwardLoopGLESTestSupport.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/ShadowMaps.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/LightData/Light.h"
#include "Runtime/LightData/LightCulling.h"
#include "Runtime/LightData/LightManager.h"
#include "Runtime/Math/MatrixInverse.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shadows/ShadowCasterPlanes.h"
#include "Runtime/Shadows/ShadowMapDrawing.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace ShadowMapsGLESTests
{
// Each frame is drawn once by the shadow-map code and worked out a second time on the side, and
// the two lists of quads must be equal. The fixture sets up a camera, a directional light and quad
// casters; its Frame method culls, prepares a header, renders the map and copies the device's draw
// log. DrawAfresh then takes the same header, computes the masks again and sorts again. Quads are
// told apart by the address of their shape, so the lists hold pointers. The fit must be finished
// before the header is read, and the header may be released only after that.
constexpr float kHalf = 0.3f; // of a caster quad
// The value of the two-bit shadow-casting field inside a node's renderer flags, not a bit to be
// tested by itself.
constexpr uint32_t kTwoSided = 2;
constexpr uint32_t kOddNegativeScale = 1u << 2;

struct FrameDraws
{
    std::vector<const QuadShape*> drawn;    // as the device got them
    std::vector<const QuadShape*> afresh;   // from the frame's casters, sorted anew
    int32_t splits = 0;                     // cascades drawn
    // One entry for each valid cascade, in order. An invalid cascade adds nothing, so an index
    // here equals the cascade's number only when none before it was skipped.
    std::vector<int32_t> drawsPerSplit;     // of the afresh list
    bool keptMasksMatch = false;            // the map's masks (kept across frames) are the afresh ones
};

// The records' cascade masks made anew from the header's fit, with nothing kept from earlier maps.
std::vector<uint8_t> MasksAfresh(const ShadowMapJobHeader& header)
{
    // Each mask starts with bit 0 set, which is already the full answer for a single cascade:
    // every record belongs to cascade 0. With more cascades the call below works the masks out.
    std::vector<uint8_t> masks(header.m_CasterBounds.size(), 1);
    ShadowCascadeInfo cascades[kMaxShadowCascades];
    const int32_t count = ShadowMaps::GetCascadeInfos(header, cascades);
    Matrix4x4f worldToLight;
    InvertMatrix4x4Full(header.m_LightValues.lightToWorld, &worldToLight);
    // A copy, so the header stays as the drawing left it whatever the call does with its argument.
    ShadowCullData data = header.m_CullData;
    if (count > 1)
        ShadowCulling::ComputeCascadeCasterMasks(masks.data(), header.m_CasterBounds.data(), masks.size(), cascades, count,
                                                 worldToLight, data, true, header.m_LightValues.forward);
    return masks;
}

// Every valid cascade's records (mask bit set, the masks made anew), their items ordered by a key
// built anew.
void DrawAfresh(const ShadowMapJobHeader& header, FrameDraws& frame)
{
    const std::vector<uint8_t> masks = MasksAfresh(header);
    // The sizes are compared first because std::equal takes its length from the first range and
    // would otherwise run past the end of a shorter second one.
    frame.keptMasksMatch = masks.size() == header.m_Masks.size() &&
                           std::equal(masks.begin(), masks.end(), header.m_Masks.begin());
    const Matrix4x4f& clip = header.m_CullData.cameraWorldToClip;
    for (int32_t k = 0; k < header.m_Splits.count; ++k)
    {
        if (!header.m_Fit.cascades[k].valid)
            continue;
        ++frame.splits;
        struct Entry
        {
            uint64_t key;
            const QuadShape* shape;
        };
        std::vector<Entry> entries;
        for (size_t r = 0; r < header.m_Records.size(); ++r)
        {
            // Bit k stands for cascade k. A mask of 3 puts the record into both cascades, and its
            // items are then drawn once in each.
            if ((masks[r] & (1u << k)) == 0)
                continue;
            const ShadowCasterRecord& record = header.m_Records[r];
            const RenderNode& node = header.m_Nodes.GetNode(static_cast<uint32_t>(record.nodeIndex));
            const Vector3f c = node.worldAABB.m_Center;
            // The depth in the key comes from the camera's matrix, not the light's. This is the
            // clip-space w of the centre of the node's bounds.
            const float w = clip.Get(3, 0) * c.x + clip.Get(3, 1) * c.y + clip.Get(3, 2) * c.z + clip.Get(3, 3);
            const float z = clip.MultiplyPoint3(c).z;
            // The item range excludes its end, so a record whose two indices are equal adds no
            // draws.
            for (int32_t i = record.firstItem; i < record.endItem; ++i)
            {
                const ShadowCasterItem& item = header.m_Items[static_cast<size_t>(i)];
                ShadowCasterKeyFields fields;
                fields.twoSided = ((node.rendererFlags >> RendererFlags::kShadowCastingShift) & 3u) == kTwoSided;
                fields.materialSortID = static_cast<uint32_t>(item.material->materialInstanceID);
                fields.oddNegativeScale = (static_cast<uint32_t>(node.transformType) & kOddNegativeScale) != 0;
                fields.meshIdentity = node.meshWord;
                fields.subMeshIndex = static_cast<uint32_t>(item.subMeshIndex);
                fields.staticBatchSubMeshCount = node.staticBatchSubMeshCount;
                fields.staticBatchFirstSubMesh = static_cast<uint16_t>(node.staticBatchFirstSubMesh);
                // A centre lying in the camera's own plane has a w near 0; there the undivided z
                // is used so that the key does not come from a division by zero.
                fields.clipDepth = std::fabs(w) > 1e-7f ? z / w : z;
                // The node's custom data is the address of the quad's shape, the same pointer the
                // device's log records, and that makes the two lists comparable.
                entries.push_back(
                    Entry{ShadowMapDrawing::BuildShadowCasterSortKey(fields), static_cast<const QuadShape*>(node.customData)});
            }
        }
        // A stable sort keeps entries with equal keys in record order. A plain sort could swap
        // them and report a difference where the drawing is right.
        std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
        for (const Entry& entry : entries)
            frame.afresh.push_back(entry.shape);
        frame.drawsPerSplit.push_back(static_cast<int32_t>(entries.size()));
    }
}

bool Drew(const FrameDraws& frame, const QuadRenderer& quad)
{
    // Compares addresses, so two quads of identical shape still count as different.
    return std::find(frame.drawn.begin(), frame.drawn.end(), &quad.m_Shape) != frame.drawn.end();
}
} // namespace ShadowMapsGLESTests

class ShadowMapsGLESTest : public ForwardLoopGLESTest
{
protected:
    void SetUp() override
    {
        ForwardLoopGLESTest::SetUp();
        // A fatal failure in the base set-up only returns from that function, so without this
        // check the lines below would go on with a device that may not exist.
        if (HasFatalFailure())
            return;
        UseShaderPassContext();
        m_Quality = Object::Produce<QualitySettings>();
        m_Quality->Reset();
        m_Made.push_back(m_Quality->GetInstanceID());
        SetManagerInContext(kQualitySettingsSlot, m_Quality);
        m_Quality->SetShadowDistance(40.0f);
        m_Quality->SetShadowCascades(2);
        GraphicsSettings* graphics = Object::Produce<GraphicsSettings>();
        graphics->Reset();
        m_Made.push_back(graphics->GetInstanceID());
        // The old pointer has to be read before the next line replaces it, since TearDown puts it
        // back.
        m_PreviousGraphics = GetGraphicsSettingsPtr();
        SetManagerInContext(kGraphicsSettingsSlot, graphics);
        // All three tiers are changed, so the test does not depend on which one is active.
        for (int32_t tier = 0; tier < 3; ++tier)
            graphics->GetTierSettingsForEdit(tier).useCascadedShadowMaps = true;

        m_Camera = &MakeCamera("shadowed");
        m_Camera->SetFieldOfView(60.0f);
        m_Camera->SetFar(60.0f);
        GameObject& lightObject = CreateActiveGameObjectWithComponents("light", kLightObjectComponents);
        // The qualified name is needed: the plain m_Made used above holds instance IDs, while this
        // one takes game objects.
        CameraTest::m_Made.push_back(&lightObject);
        const Vector3f direction = Normalize(Vector3f(0.35f, -0.25f, 1.0f));
        // The rotation that turns +z onto the direction has the cross product as its vector part
        // and 1 plus the dot product as its scalar part, then is normalized. Here the direction's
        // z is about 0.919, so the scalar is 1.919 before that. A direction of exactly -z would
        // make all four parts zero.
        const Vector3f axis = Cross(Vector3f(0, 0, 1), direction);
        lightObject.QueryTransform()->SetPositionAndRotation(
            Vector3f(0, 5, 0), Normalize(Quaternionf(axis.x, axis.y, axis.z, 1.0f + direction.z)));
        Light& light = *lightObject.QueryComponent<Light>();
        light.SetType(LightType::kDirectional);
        light.SetShadowType(kLightShadowsHard);
        // A fixed size keeps the map independent of the camera's pixel size. It is written
        // straight into the light's data, so the light manager is brought up to date afterwards.
        light.GetWritableLightData().m_Shadows.m_CustomResolution = 512;
        GetLightManagerPtr()->EnsureLightUpToDate(light);

        Shader& diffuse = LoadBuiltin("Normal-Diffuse.shader");
        m_Caster = &MakeMaterial(diffuse, ColorRGBAf(1, 1, 1, 1));
        // It shares the shader with the first caster material but has its own instance ID, which
        // goes into the sort key and so separates the two in the draw order.
        m_OtherCaster = &MakeMaterial(diffuse, ColorRGBAf(0.5f, 0.5f, 0.5f, 1));
        m_NoCaster = &MakeMaterial(LoadUnlit(false), ColorRGBAf(1, 1, 1, 1));
    }
    void TearDown() override
    {
        // The slots are changed back before the base clean-up, so that the context does not point
        // at this fixture's settings while that runs.
        SetManagerInContext(kQualitySettingsSlot, nullptr);
        SetManagerInContext(kGraphicsSettingsSlot, m_PreviousGraphics);
        ForwardLoopGLESTest::TearDown();
    }

    QuadRenderer& AddCaster(float x, float y, float z, Material& material)
    {
        QuadRenderer& quad = AddQuad(material, QuadShape{x - kHalfSize, y - kHalfSize, x + kHalfSize, y + kHalfSize, z});
        // The new quad is only pending until this call; it has to be in the scene before the next
        // cull.
        GetRendererScene().ApplyPendingAddRemove();
        return quad;
    }
    void MoveCaster(QuadRenderer& quad, float z)
    {
        quad.m_Shape.z = z;
        const QuadShape& s = quad.m_Shape;
        // The shape gives the drawn position and the bounds decide the cascade masks, so both must
        // move together. The second vector holds half sizes, 0.3 by 0.3 by 0.1.
        quad.SetWorldBounds(AABB(Vector3f(0.5f * (s.left + s.right), 0.5f * (s.bottom + s.top), z),
                                 Vector3f(0.5f * (s.right - s.left), 0.5f * (s.top - s.bottom), 0.1f)));
        quad.GetDataBlock().localAABB = quad.GetDataBlock().worldAABB;
    }
    void RemoveCaster(const QuadRenderer& quad)
    {
        // The quad must still be in m_Quads, since erasing the end iterator is undefined. The
        // erase destroys it, so the caller's reference is dead afterwards.
        m_Quads.erase(std::find_if(m_Quads.begin(), m_Quads.end(),
                                   [&](const std::unique_ptr<QuadRenderer>& q) { return q.get() == &quad; }));
        GetRendererScene().ApplyPendingAddRemove();
    }

    // One frame's map: the camera's cull, the light's map prepared and drawn; its draws beside the
    // afresh ones.
    ShadowMapsGLESTests::FrameDraws Frame()
    {
        ShadowMapsGLESTests::FrameDraws frame;
        CullResults results;
        m_Camera->Cull(results);
        // The list of active lights is filled by a job, so it may be read only after this wait.
        SyncFence(results.activeLightsFence);
        ShadowMapJobHeader* header = nullptr;
        for (const ActiveLight& active : results.activeLights.lights)
            if (active.shadowIndex >= 0)
                header = ShadowMaps::PrepareShadowMap(results, active, Receivers());
        // A non-fatal check followed by an if, because the fatal kind cannot be used in a function
        // that returns a value.
        EXPECT_NE(header, nullptr);
        if (header != nullptr)
        {
            // The log is cleared just before the drawing, so it holds the draws of this map only.
            GetQuadDrawCounts() = QuadDrawCounts();
            ShadowMapResult result;
            EXPECT_TRUE(ShadowMaps::RenderShadowMap(*header, *GetShaderPassContext(), result));
            frame.drawn = GetQuadDrawCounts().drawOrder;
            // DrawAfresh reads the cascades' fit and the kept masks, so the fit job has to be done
            // first.
            SyncFence(header->m_FitFence);
            ShadowMapsGLESTests::DrawAfresh(*header, frame);
            if (result.texture != nullptr)
                ReleaseTemporaryRenderTexture(result.texture);
            ShadowMaps::ReleaseShadowMapHeader(header);
        }
        // Jobs may still be using the cull results, which are destroyed when this function
        // returns.
        results.SyncAllJobs();
        RenderTexture::SetActive(nullptr);
        return frame;
    }
    static MinMaxAABB Receivers()
    {
        MinMaxAABB box;
        box.m_Min = Vector3f(-8.0f, -4.0f, 3.0f);
        box.m_Max = Vector3f(8.0f, 4.0f, 32.0f);
        return box;
    }

    static constexpr float kHalfSize = ShadowMapsGLESTests::kHalf;
    QualitySettings* m_Quality = nullptr;
    GraphicsSettings* m_PreviousGraphics = nullptr;
    Camera* m_Camera = nullptr;
    Material* m_Caster = nullptr;
    Material* m_OtherCaster = nullptr;
    Material* m_NoCaster = nullptr;
};

TEST_F(ShadowMapsGLESTest, EachFramesCasterDrawsAreTheAfreshOnesWhenCastersChangeBetweenFrames)
{
    using namespace ShadowMapsGLESTests;
    // Near casters (the first cascade) and far ones (the second), two materials interleaved.
    std::vector<QuadRenderer*> casters;
    // Neighbours in a group alternate between the two materials, so record order and key order
    // differ and the sort has real work to do. The depths run from 4 to 7.5 here and from 24 to
    // 28.5 in the second group.
    for (int i = 0; i < 6; ++i)
        casters.push_back(&AddCaster(-2.0f + 0.8f * i, 0.3f * (i % 3), 4.0f + 0.7f * i, i % 2 == 0 ? *m_Caster : *m_OtherCaster));
    for (int i = 0; i < 6; ++i)
        casters.push_back(&AddCaster(-3.0f + 1.2f * i, -0.5f, 24.0f + 0.9f * i, i % 2 == 0 ? *m_OtherCaster : *m_Caster));
    QuadRenderer* added = nullptr;
    const QuadShape* removed = &casters[3]->m_Shape; // compared by address only once it is gone
    QuadRenderer& moved = *casters[1];
    // Index 8 is the third quad of the far group, at depth 24 + 0.9 * 2 = 25.8.
    QuadRenderer& repainted = *casters[8];

    struct Step
    {
        const char* name;
        std::function<void()> change;
        bool repaintedDraws;
    };
    // The changes add up: each step starts from the scene the one before it left, so the steps
    // cannot be reordered freely. In the last one the camera stands at z = 14, with the added quad
    // at 6.5 behind it, and that quad must still be drawn as a caster.
    const Step steps[] = {
        {"the first frame", [] {}, true},
        {"a caster added", [&] { added = &AddCaster(0.5f, 0.5f, 6.5f, *m_Caster); }, true},
        {"a caster removed", [&] { RemoveCaster(*casters[3]); }, true},
        {"a caster moved to the far cascade", [&] { MoveCaster(moved, 28.0f); }, true},
        {"a material without a caster pass", [&] { repainted.m_Materials[0] = m_NoCaster->GetInstanceID(); }, false},
        {"another caster material", [&] { repainted.m_Materials[0] = m_OtherCaster->GetInstanceID(); }, true},
        {"the camera moved on", [&] { m_Camera->GetGameObject().QueryTransform()->SetPosition(Vector3f(0, 0, 14)); },
         true},
    };
    for (const Step& step : steps)
    {
        // The change is made once, outside the inner loop, so the second frame also shows that the
        // draw order does not depend on the number of render jobs.
        step.change();
        for (int32_t jobs : {1, 3})
        {
            SCOPED_TRACE(testing::Message() << step.name << ", " << jobs << " render jobs");
            m_GLES->jobCount = jobs;
            const FrameDraws frame = Frame();
            // Fatal, because the checks below index the per-split counts at 0 and 1.
            ASSERT_EQ(frame.splits, 2);
            EXPECT_EQ(frame.drawn, frame.afresh);
            EXPECT_TRUE(frame.keptMasksMatch);
            // At least one draw in each split, so that the equality above cannot hold merely
            // because both lists are empty.
            EXPECT_GE(frame.drawsPerSplit[0], 1);
            EXPECT_GE(frame.drawsPerSplit[1], 1);
            EXPECT_TRUE(added == nullptr || Drew(frame, *added));
            EXPECT_TRUE(Drew(frame, moved));
            EXPECT_EQ(Drew(frame, repainted), step.repaintedDraws);
            // No quad is created after the removal, so no new shape can take the freed address and
            // be mistaken for the old one.
            const bool removedDrawn = std::find(frame.drawn.begin(), frame.drawn.end(), removed) != frame.drawn.end();
            // The step names decide the expected value: the quad is there in the first two steps
            // and gone from the third on. Renaming either of those steps means changing this line
            // too.
            EXPECT_EQ(removedDrawn, std::string(step.name) == "the first frame" || std::string(step.name) == "a caster added");
        }
    }
}
