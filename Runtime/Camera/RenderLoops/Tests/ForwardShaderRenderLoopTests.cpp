/*
 * Checks which pass entries the forward loop prepares for each object, which flags it sets, and
 * how many pass changes a whole phase costs. The fixture builds shaders pass by pass and installs
 * a grab host that touches no device surface. A test fills the scene queue, calls Build for a
 * context, then either prepares a loop and reads its entries or renders a phase and reads the
 * device's counter. Extra-node callbacks report through function-level statics, so a test clears
 * these before each phase. Tests that swap a global setting or manager put it back before they
 * end.
 */
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/LightData/LightKeywords.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/GrabPasses.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderTags.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Aggregate order matters to the case tables: {M::Always, 0, true} is a grab pass with no flags,
// and {M::ForwardBase} alone is a normal one.
struct TestPass
{
    ShaderPassType mode = ShaderPassType::Always;
    uint32_t flags = 0;
    bool grab = false;
};

// Which pass-type slots of the shader's table the test sub-shader serves.
struct TestSubShaderUse
{
    // With the defaults only the forward slot leads to the sub-shader; {false, true, true} leaves
    // that slot empty and serves the two vertex-lit ones.
    bool forward = true;
    bool vertex = false;
    bool vertexLM = false;
};

// What one prepared entry says: the light mode, the pass index and the three flag bits.
struct EntryFacts
{
    ShaderPassType mode;
    uint32_t passIndex;
    // Marks the object's first usable pass, which need not be pass 0: when passes 0 and 1 belong
    // to other paths, the entry for pass 2 carries it.
    bool first;
    // Counts usable passes, not declared ones. FORWARDBASE plus FORWARDADD without an additional
    // pixel light leaves one entry, and the bit stays clear.
    bool several;
    // Set only when a texture was obtained; a grab pass that got none keeps its entry but loses
    // this bit.
    bool grab;
    bool operator==(const EntryFacts&) const = default;
};
// Lets gtest print readable entries when a comparison fails. It has to sit in the same namespace
// as EntryFacts, because gtest finds it by argument-dependent lookup.
std::ostream& operator<<(std::ostream& out, const EntryFacts& e)
{
    return out << "{mode " << static_cast<int>(e.mode) << ", pass " << e.passIndex << (e.first ? ", first" : "")
               << (e.several ? ", several" : "") << (e.grab ? ", grab" : "") << "}";
}

// Unpacks the packed passFlags word of each entry, in the loop's own order. The light mode is
// masked and then shifted down, while the pass index is compared after masking alone.
std::vector<EntryFacts> EntriesOf(const ForwardShaderRenderLoop& loop)
{
    std::vector<EntryFacts> out;
    for (const ForwardPassEntry& entry : loop.m_Passes)
        out.push_back(EntryFacts{
            static_cast<ShaderPassType>((entry.passFlags & ForwardPassBits::kLightModeMask) >>
                                        ForwardPassBits::kLightModeShift),
            entry.passFlags & ForwardPassBits::kPassIndexMask, (entry.passFlags & ForwardPassBits::kFirstPass) != 0,
            (entry.passFlags & ForwardPassBits::kSeveralPasses) != 0,
            (entry.passFlags & ForwardPassBits::kGrabPass) != 0});
    return out;
}

// The extra-node callbacks of a test: the queue of each node run and the pass changes counted
// before it ran.
struct ExtraRun
{
    int32_t queue;
    // A snapshot of a running counter, so it only means something if the test zeroed setPassCalls
    // before the phase.
    uint32_t passChangesBefore;
    bool operator==(const ExtraRun&) const = default;
};
// The callback is a plain function pointer without user data, so results go through this static.
// It keeps growing across phases until a test clears it.
std::vector<ExtraRun>& ExtraRuns()
{
    static std::vector<ExtraRun> s_Runs;
    return s_Runs;
}
// The callback gets no device argument, so the test must set this before rendering;
// RecordExtraNode dereferences it without a check.
GfxDevice* s_ExtraDevice = nullptr;
// The queue recorded is looked up from the node itself, which shows that the right node ran. The
// instancing keyword must already be off, whatever the entries before the node used.
void RecordExtraNode(const RenderNodeQueue& queue, uint32_t nodeIndex, ShaderPassContext& passContext)
{
    EXPECT_FALSE(passContext.keywords.IsEnabled(kKeywordInstancingOn));
    ExtraRuns().push_back(
        ExtraRun{GetForwardExtraNodeQueue(queue, nodeIndex), s_ExtraDevice->GetStats().setPassCalls});
}

// The lightmap keyword the pass context holds when an extra node runs.
std::vector<bool>& LightmapKeywordsSeen()
{
    static std::vector<bool> s_Seen;
    return s_Seen;
}
// Reads the keyword as the preceding draws left it, so the node has to be queued after the draw
// under test.
void RecordLightmapKeyword(const RenderNodeQueue&, uint32_t, ShaderPassContext& passContext)
{
    LightmapKeywordsSeen().push_back(passContext.keywords.IsEnabled(kKeywordLightmapOn));
}
} // namespace

// Hands out one stand-in grab texture (no device surface is made), or none when told to fail.
class StandInGrabHost final : public GrabPassHost
{
public:
    // No test here sets a current camera. Answering true lets the preparation go on to ask for a
    // texture, so the fail switch alone decides the outcome.
    bool HasCurrentCamera() const override { return true; }
    GrabTargetDescription DescribeCurrentTarget() const override { return GrabTargetDescription(); }
    GrabRect GetGrabRect() const override { return GrabRect{0, 0, 64, 64}; }
    // A texture left at its default values is how failure is reported. On success every request
    // gets the same surface, sized 64 by 64 to match GetGrabRect.
    GrabTexture AcquireTexture(const GrabTargetDescription&, const char*) override
    {
        GrabTexture texture;
        if (fail)
            return texture;
        texture.handle = &m_Surface;
        texture.color = RenderSurfaceHandle(&m_Surface);
        texture.width = texture.height = 64;
        return texture;
    }
    // There is nothing to free, since the surface is a member of the host.
    void ReleaseTexture(const GrabTexture&) override {}
    void CopyCurrentTarget(GfxDevice&, const GrabTexture&, const GrabRect&) override {}
    bool fail = false;

private:
    // Textures handed out hold this member's address, so they must be given up before the host is
    // destroyed.
    RenderSurfaceBase m_Surface{};
};

// Swaps the process-wide grab host for the length of a test and owns the reference to the last
// prepared loop.
class ForwardLoopTest : public RenderLoopTest
{
protected:
    void SetUp() override
    {
        RenderLoopTest::SetUp();
        m_SavedGrabHost = GrabPasses::GetHost();
        GrabPasses::SetHost(&m_GrabHost);
    }
    void TearDown() override
    {
        // Prepare releases only the previous loop, so the last one is still held here.
        if (m_Prepared != nullptr)
            m_Prepared->Release();
        // Has to come before the host is restored: the textures were handed out by m_GrabHost and
        // belong with it, not with the saved host.
        GrabPasses::ReleaseAll();
        GrabPasses::SetHost(m_SavedGrabHost);
        RenderLoopTest::TearDown();
    }

    // A shader whose only sub-shader holds the passes in order.
    Shader* MakeForwardShader(const char* name, const std::vector<TestPass>& passes, TestSubShaderUse use = {},
                              const char* queue = "Geometry")
    {
        // MakeShader supplies a valid shader with one sub-shader and the queue tag; the sub-shader
        // is then replaced by one that holds the requested passes.
        Shader* shader = MakeShader(name, {{queue, nullptr}});
        ShaderLabShader& form = *shader->GetShaderLabShader();
        SubShader& sub = form.GetSubShader(0);
        auto* replacement = QUARN_NEW(SubShader, kMemShader);
        // The queue lives in the tags, so they are copied while the old sub-shader still exists.
        // Without them the object would lose the queue the test asked for.
        replacement->m_Tags = sub.m_Tags;
        for (const TestPass& spec : passes)
        {
            ShaderPass* pass = ShaderPass::Create(spec.grab ? ShaderPassKind::Grab : ShaderPassKind::Normal);
            // Passes are added in the order of the list, so a pass index in the expected entries
            // is the position in the test's own list.
            pass->m_LightModeIndex = static_cast<int32_t>(spec.mode);
            pass->m_PassFlags = spec.flags;
            replacement->AddPass(pass);
        }
        // The reference sub names the object in slot 0 and dangles from here on; the next line
        // replaces the stored pointer. The replacement was made with the same memory label.
        QUARN_DELETE(&sub, kMemShader);
        form.m_SubShaders[0] = replacement;
        // Every slot is emptied first, where -1 means no sub-shader, so that only the three paths
        // chosen below can find one.
        for (int32_t& entry : form.m_PassTypeSubShader)
            entry = -1;
        // The slots are indexed 0 for vertex-lit, 1 for lightmapped vertex-lit and 2 for forward;
        // the value 0 is the index of the only sub-shader.
        form.m_PassTypeSubShader[2] = use.forward ? 0 : -1;
        form.m_PassTypeSubShader[0] = use.vertex ? 0 : -1;
        form.m_PassTypeSubShader[1] = use.vertexLM ? 0 : -1;
        return shader;
    }

    // Needs a context from Build. The returned reference is good until the next Prepare or
    // TearDown, as both release the loop.
    ForwardShaderRenderLoop& Prepare(const RenderObjectList& objects, bool vertexLit = false)
    {
        if (m_Prepared != nullptr)
            m_Prepared->Release();
        m_Prepared = PrepareForwardShaderLoop(*m_Loop->m_Context, objects, vertexLit);
        return *m_Prepared;
    }

    // Null until the first Prepare; afterwards it holds one reference that the fixture must
    // release.
    ForwardShaderRenderLoop* m_Prepared = nullptr;
    StandInGrabHost m_GrabHost;
    GrabPassHost* m_SavedGrabHost = nullptr;
};

// Each case draws one node with one material, so the whole entry list can be compared exactly,
// order included.
TEST_F(ForwardLoopTest, PreparationGivesOneEntryPerUsablePassWithItsBits)
{
    using M = ShaderPassType;
    struct Case
    {
        const char* name;
        std::vector<TestPass> passes;
        TestSubShaderUse use;
        bool lightmapped;
        bool vertexLit;
        const char* disabled; // a light-mode name the material disables, or null
        std::vector<EntryFacts> expected;
        // Last and defaulted, so that only the case with a failing grab has to spell it out.
        bool noGrabTexture = false;
    };
    // The expected index is the pass's place in the shader, not among the entries. For
    // ShadowCaster, Deferred, ForwardBase the first two are skipped, which gives a single entry
    // with index 2 and the first bit set.
    const Case cases[] = {
        {"two usable passes", {{M::Always}, {M::ForwardBase}}, {}, false, false, nullptr,
         {{M::Always, 0, true, true, false}, {M::ForwardBase, 1, false, true, false}}},
        {"no additional pixel light, no FORWARDADD entry", {{M::ForwardBase}, {M::ForwardAdd}}, {}, false, false,
         nullptr, {{M::ForwardBase, 0, true, false, false}}},
        {"passes of other paths are skipped", {{M::ShadowCaster}, {M::Deferred}, {M::ForwardBase}}, {}, false, false,
         nullptr, {{M::ForwardBase, 2, true, false, false}}},
        {"vertex-lit, not lightmapped", {{M::Vertex}, {M::VertexLM}, {M::Always}}, {false, true, true}, false, true,
         nullptr, {{M::Vertex, 0, true, true, false}, {M::Always, 2, false, true, false}}},
        {"vertex-lit, lightmapped", {{M::Vertex}, {M::VertexLM}, {M::Always}}, {false, true, true}, true, true, nullptr,
         {{M::VertexLM, 1, true, true, false}, {M::Always, 2, false, true, false}}},
        {"a shader without a forward sub-shader draws vertex-lit", {{M::Vertex}, {M::ForwardBase}},
         {false, true, false}, false, false, nullptr, {{M::Vertex, 0, true, false, false}}},
        {"the material disables FORWARDBASE", {{M::Always}, {M::ForwardBase}}, {}, false, false, "FORWARDBASE",
         {{M::Always, 0, true, false, false}}},
        {"a soft-vegetation pass while the level's softVegetation is off",
         {{M::ForwardBase, kShaderPassFlagSoftVegetation}, {M::Always}}, {}, false, false, nullptr,
         {{M::Always, 1, true, false, false}}},
        {"a grab pass", {{M::Always, 0, true}, {M::ForwardBase}}, {}, false, false, nullptr,
         {{M::Always, 0, true, true, true}, {M::ForwardBase, 1, false, true, false}}},
        {"a grab pass whose texture cannot be had", {{M::Always, 0, true}, {M::ForwardBase}}, {}, false, false,
         nullptr, {{M::Always, 0, true, true, false}, {M::ForwardBase, 1, false, true, false}}, true},
        {"no sub-shader for the path gives no entry", {{M::ForwardBase}}, {false, false, false}, false, false,
         nullptr, {}},
    };
    int32_t id = 1;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Must be set before Prepare, because the texture is requested while the entries are made.
        m_GrabHost.fail = c.noGrabTexture;
        Shader* shader = MakeForwardShader(c.name, c.passes, c.use);
        SharedMaterialData* material = MakeMaterial(shader, id++);
        if (c.disabled != nullptr)
            material->disabledPasses.push_back(ShaderTag(c.disabled).id);
        m_Scene->queue.Clear();
        AddNodes({TestNode{.slots = {{material, -1}}}});
        // Index 0 is a real lightmap; absence is marked by kNoLightmapIndex, not by zero.
        m_Scene->queue.GetNode(0).lightmapIndex = c.lightmapped ? 0 : kNoLightmapIndex;
        RenderLoopContext& context = Build();
        ASSERT_EQ(context.m_OpaqueObjects.size(), 1u);
        ForwardShaderRenderLoop& loop = Prepare(context.m_OpaqueObjects, c.vertexLit);
        EXPECT_EQ(EntriesOf(loop), c.expected);
        // Looking at pass 0 is enough because the grab cases put their grab pass first.
        const bool grabbed = c.passes[0].grab && !c.noGrabTexture;
        EXPECT_EQ((loop.m_Flags & ForwardLoopFlags::kGrabPass) != 0, grabbed);
        // A grab copies what was drawn before it, which ties the entries to one order, so such a
        // loop runs as one job. A grab that got no texture puts no such limit on it, and the
        // device's job count applies.
        EXPECT_EQ(GetForwardJobCount(loop, m_Device), grabbed ? 1 : m_Device.jobCount);
        EXPECT_EQ(loop.m_Flags & ForwardLoopFlags::kShadows, 0) << "no shadow receivers without shadow maps";
        EXPECT_EQ(loop.m_Flags & ForwardLoopFlags::kSoftShadows, 0) << "no quality settings: no soft shadows";
        // One object gives one light block, present even with no lights; the check also guards the
        // GetLightBlock(0) that follows.
        ASSERT_EQ(loop.m_LightBlockOffsets.size(), 1u);
        const ForwardLightBlock& block = loop.GetLightBlock(0);
        EXPECT_EQ(block.pixelLightCount, 0);
        EXPECT_EQ(block.vertexLightCount, 0);
        EXPECT_FALSE(block.HasProbes());
        ReleaseRenderLoopContext(*m_Loop);
    }
}

// Asks the usability rule directly, with no scene or loop, so every input can be varied on its
// own.
TEST(ForwardLoopPasses, UsabilityFollowsTheLightModeTheLightmapAndTheSoftVegetationLevel)
{
    // No fixture sets up the tags here, and another test in the same process may already have done
    // so.
    if (!ShaderTags::IsInitialized())
        ShaderTags::Initialize();
    using M = ShaderPassType;
    SharedMaterialData material(kMemTempAlloc);
    struct Case
    {
        M mode;
        bool softVegetationLevel;
        uint32_t flags;
        bool lightmapped;
        bool vertexLit;
        bool pixelLights;
        bool usable;
    };
    // Neighbouring rows mostly differ in one input. FORWARDADD turns usable with pixel lights,
    // Vertex and VertexLM swap with the lightmap, and the soft-vegetation flag matters only while
    // the level's setting is off.
    const Case cases[] = {
        {M::Always, false, 0, false, false, false, true},
        {M::ForwardBase, false, 0, false, false, false, true},
        {M::ForwardAdd, false, 0, false, false, false, false},
        {M::ForwardAdd, false, 0, false, false, true, true},
        {M::Vertex, false, 0, false, false, false, false},
        {M::Vertex, false, 0, false, true, false, true},
        {M::Vertex, false, 0, true, true, false, false},
        {M::VertexLM, false, 0, true, true, false, true},
        {M::VertexLM, false, 0, false, true, false, false},
        {M::ForwardBase, false, 0, false, true, false, false},
        {M::ForwardBase, false, kShaderPassFlagSoftVegetation, false, false, false, false},
        {M::ForwardBase, true, kShaderPassFlagSoftVegetation, false, false, false, true},
        {M::ShadowCaster, false, 0, false, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(c.mode) << " soft " << c.softVegetationLevel
                                        << " lightmapped " << c.lightmapped << " vertex-lit " << c.vertexLit);
        EXPECT_EQ(IsForwardPassUsable(c.softVegetationLevel, c.flags, static_cast<int32_t>(c.mode), c.lightmapped,
                                      c.vertexLit, c.pixelLights, material),
                  c.usable);
    }
    // Done after the table, whose rows rely on a material that disables nothing.
    material.disabledPasses.push_back(ShaderTag("ALWAYS").id);
    EXPECT_FALSE(IsForwardPassUsable(false, 0, 0, false, false, false, material)) << "disabled by the material";
}

TEST_F(ForwardLoopTest, ExtraNodesRunOnceInQueueOrderWithOneAndFourJobs)
{
    // Transparent objects at queues 2800 and 3100 (one entry each, through their own materials), and
    // extra nodes at 1000 and 3000 after the prepared nodes.
    Shader* low = MakeForwardShader("Test/Low", {{ShaderPassType::ForwardBase}}, {}, "Transparent-200");
    Shader* high = MakeForwardShader("Test/High", {{ShaderPassType::ForwardBase}}, {}, "Transparent+100");
    SharedMaterialData* lowMaterial = MakeMaterial(low, 1);
    SharedMaterialData* highMaterial = MakeMaterial(high, 2);
    struct Case
    {
        const char* name;
        bool withHigh;
        int32_t jobs;
    };
    const Case cases[] = {
        {"the node at 3000 runs just before the first entry at or above it", true, 1},
        {"the same with four jobs", true, 4},
        {"without an entry reaching 3000 it runs at the end of the last job", false, 1},
        {"the same with four jobs", false, 4},
    };
    // The nodes keep raw pointers to these, so the array is declared outside the case loop and
    // outlives every phase.
    ForwardExtraNode extra[2] = {{1000, &RecordExtraNode}, {3000, &RecordExtraNode}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Scene->queue.Clear();
        // Two hundred objects that share one material give four jobs something to divide while
        // adding few pass changes.
        std::vector<TestNode> nodes(200, TestNode{.slots = {{lowMaterial, -1}}});
        if (c.withHigh)
            nodes.push_back(TestNode{.slots = {{highMaterial, -1}}});
        nodes.push_back(TestNode{.flags = kForwardExtraNodeKind});
        nodes.push_back(TestNode{.flags = kForwardExtraNodeKind});
        // The second argument matches the number of extra nodes, which stand at the end of the
        // list.
        AddNodes(nodes, 2);
        const size_t count = m_Scene->queue.GetNodeCount();
        // The last two nodes are the extra ones. With the high object there are 203 nodes, so 201
        // gets queue 1000 and 202 gets queue 3000.
        m_Scene->queue.GetNode(count - 2).customData = &extra[0];
        m_Scene->queue.GetNode(count - 1).customData = &extra[1];
        RenderLoopContext& context = Build();
        // The extra nodes do not become transparent objects: 203 nodes give 201 objects.
        ASSERT_EQ(context.m_TransparentObjects.size(), nodes.size() - 2);
        m_Device.jobCount = c.jobs;
        m_Device.GetStats().setPassCalls = 0;
        s_ExtraDevice = &m_Device;
        ExtraRuns().clear();
        RenderForwardPhase(context, context.m_TransparentObjects, ForwardPassKind::Transparent);
        // Every pass change of the queue-2800 entries came before it, the queue-3100 one after.
        const uint32_t total = m_Device.GetStats().setPassCalls;
        // The single expected element also proves that the node ran once, even with four jobs. If
        // the total is 2 with the high object present, the node must have seen 1; without that
        // object it must have seen the full total.
        const std::vector<ExtraRun> expected = {{3000, total - (c.withHigh ? 1u : 0u)}};
        EXPECT_EQ(ExtraRuns(), expected) << "the node at 1000 is below the run and skipped";
        EXPECT_EQ(context.GetRefCount(), 1) << "the jobs' references are gone";
        ReleaseRenderLoopContext(*m_Loop);
    }
}

TEST_F(ForwardLoopTest, AnOpaqueRunDrawsTheSortedEntriesAndReleasesTheLoop)
{
    Shader* shader = MakeForwardShader("Test/Opaque", {{ShaderPassType::Always}, {ShaderPassType::ForwardBase}});
    SharedMaterialData* a = MakeMaterial(shader, 1);
    SharedMaterialData* b = MakeMaterial(shader, 2);
    std::vector<TestNode> nodes;
    // Materials alternate, so drawing in node order would change state at almost every object. The
    // 300 objects with two passes make 600 entries, which sorting gathers into four runs of 150.
    for (int i = 0; i < 300; ++i)
        nodes.push_back(TestNode{.center = Vector3f(0.0f, 0.0f, -5.0f), .slots = {{i % 2 == 0 ? a : b, -1}}});
    AddNodes(nodes);
    RenderLoopContext& context = Build();
    // Both job counts draw from the same context, so the first phase must leave it usable for the
    // second.
    for (int32_t jobs : {1, 4})
    {
        SCOPED_TRACE(jobs);
        m_Device.jobCount = jobs;
        m_Device.GetStats().setPassCalls = 0;
        RenderForwardPhase(context, context.m_OpaqueObjects, ForwardPassKind::OpaqueWithClear);
        // Sorted: all first passes before the second ones, by material within each: four state runs,
        // each job starting with a state of its own.
        EXPECT_GE(m_Device.GetStats().setPassCalls, 4u);
        // The allowance grows with the jobs: at most 6 changes for one job and 12 for four, far
        // below what unsorted entries would need.
        EXPECT_LE(m_Device.GetStats().setPassCalls, 4u + 2u * static_cast<uint32_t>(jobs));
        EXPECT_EQ(context.GetRefCount(), 1);
    }
}

TEST(ForwardLoopDrawState, LightBlocksCompareByTheirLightsAndFades)
{
    // The comparison is given only a pointer to the head and reads the light indices and fades
    // that follow it in memory. The members must therefore stay in this order, with one index and
    // one fade for each of the two lights.
    struct Block
    {
        ForwardLightBlock head;
        int32_t lights[2];
        float fades[2];
    };
    auto make = [](int32_t light, float fade, int32_t kind)
    {
        // Zeroing the whole block makes the fields a case does not set equal in both blocks.
        Block b{};
        b.head.pixelLightCount = 1;
        b.head.vertexLightCount = 1;
        b.head.lightingKind = kind;
        b.lights[0] = light;
        b.lights[1] = 9;
        b.fades[0] = fade;
        b.fades[1] = 1.0f;
        return b;
    };
    const Block base = make(3, 0.5f, 0);
    struct Case
    {
        const char* name;
        Block other;
        // Zero means the two states can share a batch; 7 is the answer for differing light blocks.
        uint8_t expected;
    };
    // Starts as a copy of base and changes only what the comparison should ignore.
    Block shOnly = base;
    shOnly.head.sh[0] = Vector4f(1.0f, 2.0f, 3.0f, 4.0f);
    shOnly.head.mainLightFade = 0.25f;
    // The fade cases sit on either side of the tolerance: 0.5 plus 0.0000005 still counts as
    // equal, 0.5 plus 0.00001 does not. Floats near 0.5 are about 0.00000006 apart, so the smaller
    // offset is not lost to rounding.
    const Case cases[] = {
        {"equal", base, 0},
        {"fade within 1e-6", make(3, 0.5f + 5e-7f, 0), 0},
        {"the SH and the main light's fade are not compared", shOnly, 0},
        {"fade beyond 1e-6", make(3, 0.5f + 1e-5f, 0), 7},
        {"another light", make(4, 0.5f, 0), 7},
        {"the probe flag", make(3, 0.5f, 2), 7},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ForwardDrawState x;
        x.lightBlock = &base.head;
        ForwardDrawState y;
        y.lightBlock = &c.other.head;
        EXPECT_EQ(CompareForwardDrawState(x, y), c.expected);
    }
    // Its light block pointer is left at the default, so the comparison has to cope with one side
    // missing.
    ForwardDrawState missing;
    ForwardDrawState x;
    x.lightBlock = &base.head;
    EXPECT_EQ(CompareForwardDrawState(x, missing), 7) << "a missing block differs";
    // The copy keeps the same light block, so the difference lies in the batch alone and the
    // batch's own flush reason comes back.
    ForwardDrawState other = x;
    other.batch.materialData = &base;
    EXPECT_EQ(CompareForwardDrawState(x, other), static_cast<uint8_t>(BatchFlushReason::MaterialData));
}

TEST_F(ForwardLoopTest, TheDrawsOfALightmappedRendererTurnTheLightmapKeywordOn)
{
    LightmapSettings* lightmaps = Object::Produce<LightmapSettings>();
    lightmaps->Reset();
    SetManagerInContext(kLightmapSettingsSlot, lightmaps);
    // Queue 2800 puts the object before the extra node at 3000, so the node sees the keyword after
    // the draw has set it.
    Shader* shader = MakeForwardShader("Test/Lightmapped", {{ShaderPassType::ForwardBase}}, {}, "Transparent-200");
    SharedMaterialData* material = MakeMaterial(shader, 1);
    ForwardExtraNode extra{3000, &RecordLightmapKeyword};
    // The lightmapped round comes first, so the second also shows that the keyword does not stay
    // on from an earlier phase.
    for (const uint16_t index : {uint16_t{0}, kNoLightmapIndex})
    {
        SCOPED_TRACE(index);
        m_Scene->queue.Clear();
        AddNodes({TestNode{.slots = {{material, -1}}}, TestNode{.flags = kForwardExtraNodeKind}}, 1);
        m_Scene->queue.GetNode(0).lightmapIndex = index;
        m_Scene->queue.GetNode(1).customData = &extra;
        RenderLoopContext& context = Build();
        // With one job the draw and the extra node run in the same job.
        m_Device.jobCount = 1;
        LightmapKeywordsSeen().clear();
        RenderForwardPhase(context, context.m_TransparentObjects, ForwardPassKind::Transparent);
        // Comparing against a one-element vector checks both the keyword and that the node ran
        // exactly once.
        EXPECT_EQ(LightmapKeywordsSeen(), std::vector<bool>{index == 0});
        ReleaseRenderLoopContext(*m_Loop);
    }
    // The slot is emptied before the object is destroyed, so the manager context never points at a
    // dead object.
    SetManagerInContext(kLightmapSettingsSlot, nullptr);
    DestroySingleObject(lightmaps);
}

TEST_F(ForwardLoopTest, SoftShadowsFollowTheBuildTheDeviceAndTheQualityLevel)
{
    QualitySettings* quality = Object::Produce<QualitySettings>();
    quality->Reset();
    SetManagerInContext(kQualitySettingsSlot, quality);
    GraphicsCaps& caps = GetGraphicsCaps();
    // The caps are global, so the device's own value is kept and written back at the end.
    const bool ruledOut = caps.m_DisablesSoftShadows;
    Shader* shader = MakeForwardShader("Test/Soft", {{ShaderPassType::ForwardBase}});
    SharedMaterialData* material = MakeMaterial(shader, 1);
    AddNodes({TestNode{.slots = {{material, -1}}}});
    // One context serves all cases: the settings are read while a loop is prepared, so a new
    // Prepare is enough to pick up each change.
    RenderLoopContext& context = Build();
    struct Case
    {
        const char* name;
        int32_t shadows;
        float distance;
        bool buildSoft;
        bool deviceRulesOut;
        bool soft;
    };
    // The first row allows soft shadows, and each later row takes away one condition, which shows
    // that every one of them is needed.
    const Case cases[] = {
        {"soft shadows allowed", 2, 40.0f, true, false, true},
        {"hard shadows only", 1, 40.0f, true, false, false},
        {"no shadow distance", 2, 0.0f, true, false, false},
        {"a build without soft shadows", 2, 40.0f, false, false, false},
        {"a device that rules them out", 2, 40.0f, true, true, false},
    };
    for (const Case& c : cases)
    {
        quality->SetShadowQuality(c.shadows);
        quality->SetShadowDistance(c.distance);
        LightKeywords::SetBuildShadowSupport(true, c.buildSoft);
        caps.m_DisablesSoftShadows = c.deviceRulesOut;
        const ForwardShaderRenderLoop& loop = Prepare(context.m_OpaqueObjects);
        EXPECT_EQ((loop.m_Flags & ForwardLoopFlags::kSoftShadows) != 0, c.soft) << c.name;
        // The two flags are independent: even where soft shadows are allowed, the receiver flag
        // stays clear.
        EXPECT_EQ(loop.m_Flags & ForwardLoopFlags::kShadows, 0) << c.name;
    }
    caps.m_DisablesSoftShadows = ruledOut;
    // Support for both kinds is switched back on, because the last cases' values would otherwise
    // carry over into later tests.
    LightKeywords::SetBuildShadowSupport(true, true);
    ReleaseRenderLoopContext(*m_Loop);
    SetManagerInContext(kQualitySettingsSlot, nullptr);
    DestroySingleObject(quality);
}
