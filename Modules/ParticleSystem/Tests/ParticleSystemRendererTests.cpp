/*
 * Checks a particle system renderer from outside: each test sets fields, stored bytes or meshes
 * and compares what the renderer reports with values worked out by hand. The fixture takes one
 * renderer from the object its base class builds and makes further renderers and meshes on no game
 * object, whose instance ids it records for teardown. The storage tests write a renderer to bytes,
 * describe those bytes with a type tree and read them into a second renderer, sometimes after
 * editing the tree so that the bytes pass for an older layout. Where a warning is part of the
 * behaviour, a log capture counts it. The layout, instancing and mesh job tests work through
 * tables of cases, and in the instancing test the order of the cases matters.
 */
#include "Modules/ParticleSystem/Public/ParticleSystemRenderer.h"

#include "Modules/ParticleSystem/ParticleSystemParticles.h"
#include "Modules/ParticleSystem/Tests/ParticleSystemObjectTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/Material.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace ParticleSystemRendererTests
{
// The engine's log capture, not the module tests' helper of the same name.
using ::LogCapture;
// Turns a stream list into a vector without its end marker, so that expected lists name only the
// streams themselves.
std::vector<int> StreamsOf(const uint8_t* list)
{
    std::vector<int> streams;
    // The count is tested before the entry is read, so a list that fills all kMaxParticleStreams
    // places and has no end marker is not read past its end.
    for (size_t i = 0; i < kMaxParticleStreams && list[i] != kParticleStreamEnd; ++i)
        streams.push_back(list[i]);
    return streams;
}

// Counts the log entries that contain the text anywhere, so callers can give just a part of a
// message. An entry that holds the text twice still counts once.
size_t CountMessages(const LogCapture& log, const char* text)
{
    size_t count = 0;
    for (const CapturedLogEntry& entry : log.GetEntries())
        if (std::strstr(entry.message.c_str(), text) != nullptr)
            ++count;
    return count;
}

// The renderer in m_Renderer belongs to the base fixture's object, while everything made by the
// helpers below belongs to the test and is tracked in m_Others. A test that creates an object in
// another way, as the material tests do, has to add its id to m_Others itself.
class ParticleSystemRendererTest : public ParticleSystemObjectTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because the query below goes through its m_Object.
        ParticleSystemObjectTest::SetUp();
        m_Renderer = m_Object->QueryComponent<ParticleSystemRenderer>();
        // A fatal failure in SetUp keeps gtest from running the test body, so the tests can use
        // m_Renderer without checking it again.
        ASSERT_NE(m_Renderer, nullptr);
    }
    void TearDown() override
    {
        // Looking each id up again lets a test destroy one of its own objects early: the id then
        // resolves to nothing and is skipped, where a kept pointer would be destroyed twice.
        for (int32_t id : m_Others)
            if (Object* object = InstanceIDToObject(id))
                DestroySingleObject(object);
        ParticleSystemObjectTest::TearDown();
    }
    // A mesh on no game object: a triangle with one sub-mesh, or two, readable or not.
    Mesh& MakeMesh(const char* name, int subMeshes, bool readable, float offset)
    {
        Mesh* mesh = Object::Produce<Mesh>();
        mesh->Reset();
        mesh->SetName(name);
        // The offset moves the triangle along x only, which tells meshes apart by their bounds: an
        // offset of -5 covers x from -5 to -4 and y from 0 to 1.
        const Vector3f triangle[3] = {Vector3f(offset, 0, 0), Vector3f(offset + 1, 0, 0), Vector3f(offset, 1, 0)};
        mesh->SetVertices(triangle, 3);
        const uint32_t indices[3] = {0, 1, 2};
        mesh->SetSubMeshCount(subMeshes);
        // Every sub-mesh gets the same three indices, so a mesh with two sub-meshes differs from
        // one with a single sub-mesh in nothing but that count.
        for (int s = 0; s < subMeshes; ++s)
            mesh->SetIndices(indices, 3, s, MeshTopology::Triangles);
        mesh->SetIsReadable(readable);
        m_Others.push_back(mesh->GetInstanceID());
        return *mesh;
    }

    // A renderer on no game object.
    ParticleSystemRenderer& MakeRenderer()
    {
        ParticleSystemRenderer* renderer = Object::Produce<ParticleSystemRenderer>();
        // The defaults test reads a renderer in just this state, after Reset and before any load
        // step.
        renderer->Reset();
        m_Others.push_back(renderer->GetInstanceID());
        return *renderer;
    }
    // Reads what `source` stores through the converting reader, with the stored version set to
    // `version` and the tree edited by `edit` first.
    template <class Edit> void ReadAsVersion(ParticleSystemRenderer& source, int16_t version, ParticleSystemRenderer& target, Edit edit)
    {
        // The bytes are written in the present layout whatever version is asked for. A difference
        // between source and target therefore comes from the reader's conversion for that version
        // or from the edit to the tree.
        ByteBuffer bytes(kMemTempAlloc);
        WriteObject(source, bytes);
        TypeTree tree(kMemTempAlloc);
        GenerateObjectTree(source, tree);
        // Node 0 is the root of the tree, so this sets the version of the renderer as a whole and
        // not that of one field.
        tree.GetData().m_Nodes[0].m_Version = version;
        edit(tree);
        SafeReadObject(target, tree, bytes);
    }

    // Borrowed from the base fixture's object and so not listed in m_Others.
    ParticleSystemRenderer* m_Renderer = nullptr;
    std::vector<int32_t> m_Others;
};

TEST_F(ParticleSystemRendererTest, DefaultsAndTwoMaterialSlotsAfterLoading)
{
    ParticleSystemRenderer& r = MakeRenderer();
    EXPECT_EQ(StreamsOf(r.GetVertexStreams()), (std::vector<int>{0, 1, 3, 4}));
    EXPECT_EQ(r.GetRenderMode(), ParticleRenderMode::Billboard);
    EXPECT_EQ(r.GetSortMode(), ParticleSortMode::None);
    EXPECT_EQ(r.GetMinParticleSize(), 0.0f);
    EXPECT_EQ(r.GetMaxParticleSize(), 0.5f);
    EXPECT_EQ(r.GetLengthScale(), 2.0f);
    EXPECT_EQ(r.GetNormalDirection(), 1.0f);
    EXPECT_TRUE(r.GetEnableGPUInstancing());
    EXPECT_TRUE(r.GetApplyActiveColorSpace());
    EXPECT_TRUE(r.GetAllowRoll());
    EXPECT_FALSE(r.GetUseCustomVertexStreams());
    EXPECT_EQ(r.GetRenderAlignment(), ParticleRenderAlignment::View);
    EXPECT_EQ(r.GetMaskInteraction(), ParticleMaskInteraction::None);
    // A hash of zero stands for "no layout worked out yet"; the layout tests below rely on the
    // same meaning.
    EXPECT_EQ(r.GetLayoutHash(), 0u);
    EXPECT_FALSE(r.GetReceiveShadows());
    EXPECT_EQ(r.GetLightProbeUsage(), 0);
    EXPECT_EQ(r.GetReflectionProbeUsage(), 0);
    // Starting from one slot shows that AwakeFromLoad raises the count to two. The second slot is
    // the one the trail material uses.
    r.SetMaterialCount(1);
    r.AwakeFromLoad(AwakeFromLoadMode::Default);
    EXPECT_EQ(r.GetMaterialCount(), 2);
}

// The values differ from the defaults wherever the first test pins a default, so a field that a
// reader skipped would show up as its default value here.
TEST_F(ParticleSystemRendererTest, StoredSettingsRoundTripThroughTheStreamedAndTheConvertingReader)
{
    ParticleSystemRenderer& source = *m_Renderer;
    source.SetRenderMode(ParticleRenderMode::StretchedBillboard);
    source.SetSortMode(ParticleSortMode::YoungestInFront);
    source.SetMinParticleSize(0.1f);
    source.SetMaxParticleSize(0.75f);
    source.SetCameraVelocityScale(0.25f);
    source.SetVelocityScale(1.5f);
    source.SetLengthScale(3.0f);
    source.SetSortingFudge(4.0f);
    source.SetNormalDirection(0.5f);
    source.SetShadowBias(0.125f);
    source.SetRenderAlignment(ParticleRenderAlignment::Facing);
    source.SetPivot(Vector3f(1, 2, 3));
    source.SetFlip(Vector3f(0.5f, 0.25f, 0));
    source.SetUseCustomVertexStreams(true);
    source.SetEnableGPUInstancing(false);
    source.SetApplyActiveColorSpace(false);
    source.SetAllowRoll(false);
    const uint8_t streams[] = {0, 3, 4, 5, 8, 30};
    // The array has no end marker; its length is passed instead. StreamsOf relies on the
    // renderer's own list being ended or full.
    source.SetVertexStreams(streams, std::size(streams));
    source.SetMaskInteraction(ParticleMaskInteraction::VisibleOutsideMask);

    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(source, bytes);
    TypeTree tree(kMemTempAlloc);
    GenerateObjectTree(source, tree);
    ParticleSystemRenderer& streamed = MakeRenderer();
    // Comparing with the full size shows that the reader consumed each byte the writer produced. A
    // field missing on one side would leave the two out of step.
    EXPECT_EQ(ReadObject(streamed, bytes), bytes.size());
    ParticleSystemRenderer& converted = MakeRenderer();
    EXPECT_EQ(SafeReadObject(converted, tree, bytes), bytes.size());
    for (ParticleSystemRenderer* read : {&streamed, &converted})
    {
        EXPECT_EQ(read->GetRenderMode(), ParticleRenderMode::StretchedBillboard);
        EXPECT_EQ(read->GetSortMode(), ParticleSortMode::YoungestInFront);
        EXPECT_EQ(read->GetMinParticleSize(), 0.1f);
        EXPECT_EQ(read->GetMaxParticleSize(), 0.75f);
        EXPECT_EQ(read->GetCameraVelocityScale(), 0.25f);
        EXPECT_EQ(read->GetVelocityScale(), 1.5f);
        EXPECT_EQ(read->GetLengthScale(), 3.0f);
        EXPECT_EQ(read->GetSortingFudge(), 4.0f);
        EXPECT_EQ(read->GetNormalDirection(), 0.5f);
        EXPECT_EQ(read->GetShadowBias(), 0.125f);
        EXPECT_EQ(read->GetRenderAlignment(), ParticleRenderAlignment::Facing);
        EXPECT_EQ(read->GetPivot(), Vector3f(1, 2, 3)) << "the current version keeps stretched pivots";
        EXPECT_EQ(read->GetFlip(), Vector3f(0.5f, 0.25f, 0));
        EXPECT_TRUE(read->GetUseCustomVertexStreams());
        EXPECT_FALSE(read->GetEnableGPUInstancing());
        EXPECT_FALSE(read->GetApplyActiveColorSpace());
        EXPECT_FALSE(read->GetAllowRoll());
        EXPECT_EQ(StreamsOf(read->GetVertexStreams()), (std::vector<int>{0, 3, 4, 5, 8, 30}));
        EXPECT_EQ(read->GetMaskInteraction(), ParticleMaskInteraction::VisibleOutsideMask);
        EXPECT_EQ(read->GetLayoutHash(), 0u) << "reading the stream list clears the layout";
    }
}

TEST_F(ParticleSystemRendererTest, OlderVersionsConvertStreamMasksPivotsAlignmentAndFlags)
{
    // Renaming the node hides the stored list from the reader, which looks fields up by name,
    // while the bytes stay in place and the fields after it keep their positions. The ASSERT
    // leaves only the lambda, not the test.
    const auto dropStreams = [](TypeTree& tree) {
        ASSERT_TRUE(RenameStoredField(tree, 1, "m_VertexStreams", "m_FormerStreams"));
    };
    {
        SCOPED_TRACE("version 2 without a mask: 27");
        ParticleSystemRenderer& read = MakeRenderer();
        ReadAsVersion(*m_Renderer, 2, read, dropStreams);
        // 27 is 1 + 2 + 8 + 16, so bits 0, 1, 3 and 4 are set. Four bits give five streams here,
        // so mask bits and stream numbers do not match one to one.
        EXPECT_EQ(StreamsOf(read.GetVertexStreams()), (std::vector<int>{0, 1, 3, 4, 5}));
        EXPECT_FALSE(read.GetUseCustomVertexStreams()) << "version 2 keeps the stored flag";
        EXPECT_FALSE(read.GetApplyActiveColorSpace());
        // The false comes from the conversion and not from the stored value: the last block reads
        // the same renderer as version 5 and finds instancing on.
        EXPECT_FALSE(read.GetEnableGPUInstancing());
    }
    {
        SCOPED_TRACE("version 1 with mask 1");
        // The mask is stored in an int node of that name: the mask interaction's, renamed.
        m_Renderer->SetMaskInteraction(static_cast<ParticleMaskInteraction>(1));
        ParticleSystemRenderer& read = MakeRenderer();
        ReadAsVersion(*m_Renderer, 1, read, [&](TypeTree& tree) {
            dropStreams(tree);
            ASSERT_TRUE(RenameStoredField(tree, 1, "m_MaskInteraction", "m_VertexStreamMask"));
        });
        EXPECT_EQ(StreamsOf(read.GetVertexStreams()), (std::vector<int>{0}));
        // The stored flag is false, as the version 2 block shows, so it is the version 1
        // conversion that switches custom streams on.
        EXPECT_TRUE(read.GetUseCustomVertexStreams());
        // The blocks share m_Renderer, so the borrowed mask value is put back before the next
        // block writes it out again.
        m_Renderer->SetMaskInteraction(ParticleMaskInteraction::None);
    }
    {
        SCOPED_TRACE("version 3 stretched: pivot halved");
        m_Renderer->SetRenderMode(ParticleRenderMode::StretchedBillboard);
        // This pivot is not reset afterwards: the mesh block below expects to read it back as (1,
        // 2, 3).
        m_Renderer->SetPivot(Vector3f(1, 2, 3));
        ParticleSystemRenderer& read = MakeRenderer();
        ReadAsVersion(*m_Renderer, 3, read, [](TypeTree&) {});
        // Each component is multiplied by 0.5, which turns (1, 2, 3) into (0.5, 1, 1.5). The round
        // trip test covers the present version, where the same pivot is left as stored.
        EXPECT_EQ(read.GetPivot(), Vector3f(0.5f, 1.0f, 1.5f));
        EXPECT_EQ(read.GetRenderAlignment(), ParticleRenderAlignment::View);
        EXPECT_EQ(StreamsOf(read.GetVertexStreams()), (std::vector<int>{0, 1, 3, 4})) << "version 3 stores the list";
    }
    {
        SCOPED_TRACE("version 3 mesh: local alignment");
        m_Renderer->SetRenderMode(ParticleRenderMode::Mesh);
        ParticleSystemRenderer& read = MakeRenderer();
        ReadAsVersion(*m_Renderer, 3, read, [](TypeTree&) {});
        // The source still has View alignment, as the block before shows, so Local is set by the
        // conversion for mesh mode. The pivot is not halved, because that step applies to
        // stretched billboards.
        EXPECT_EQ(read.GetRenderAlignment(), ParticleRenderAlignment::Local);
        EXPECT_EQ(read.GetPivot(), Vector3f(1, 2, 3));
    }
    {
        SCOPED_TRACE("version 5: only the colour space flag");
        ParticleSystemRenderer& read = MakeRenderer();
        ReadAsVersion(*m_Renderer, 5, read, [](TypeTree&) {});
        // Version 5 lies between the two conversions: the colour space flag is still forced off,
        // while the stored instancing flag is already kept.
        EXPECT_FALSE(read.GetApplyActiveColorSpace());
        EXPECT_TRUE(read.GetEnableGPUInstancing());
    }
}

TEST_F(ParticleSystemRendererTest, UsableMeshesPackToTheFrontAndTheirBoundsJoin)
{
    Mesh& a = MakeMesh("A", 1, true, 0.0f);
    Mesh& b = MakeMesh("B", 2, true, 10.0f);
    Mesh& c = MakeMesh("C", 1, true, -5.0f);
    Mesh& unreadable = MakeMesh("D", 1, false, 3.0f);
    ParticleSystemRenderer& r = MakeRenderer();
    LogCapture log;
    r.SetMeshReference(0, PPtr<Mesh>(&a));
    // Slot 1 stays empty and B has two sub-meshes, so the named slots 0, 2 and 3 have to shrink to
    // the usable slots 0 and 1.
    r.SetMeshReference(2, PPtr<Mesh>(&b));
    r.SetMeshReference(3, PPtr<Mesh>(&c));
    // Dropping what the setters logged leaves only the messages of the explicit update below,
    // which makes the expected count of one exact.
    log.Clear();
    r.UpdateCachedMeshes();
    EXPECT_EQ(r.GetUsableMesh(0), &a);
    EXPECT_EQ(r.GetUsableMesh(1), &c);
    EXPECT_EQ(r.GetUsableMesh(2), nullptr);
    // Two counts are in play: three references resolve to a mesh, but only A and C are usable.
    // Code that walks the usable meshes should stop at a null slot and not at this count.
    EXPECT_EQ(r.GetMeshCount(), 3) << "B resolves, though it is not used";
    EXPECT_EQ(CountMessages(log, "Particle system meshes will only work with exactly one (1) sub mesh"), 1u);
    // A spans x from 0 to 1 and C from -5 to -4, which join to -5 to 1. B would have stretched the
    // maximum to 11, so its absence here shows that unused meshes add nothing.
    EXPECT_EQ(r.GetMeshBoundsMin(), Vector3f(-5, 0, 0));
    EXPECT_EQ(r.GetMeshBoundsMax(), Vector3f(1, 1, 0));

    log.Clear();
    // The setter refreshes the cached meshes by itself, so the warning and the cleared reference
    // appear without a call to UpdateCachedMeshes.
    r.SetMeshReference(1, PPtr<Mesh>(&unreadable));
    EXPECT_EQ(CountMessages(log, "No mesh data available for mesh D on particle system"), 1u);
    EXPECT_EQ(r.GetMeshReference(1).GetInstanceID(), 0) << "the reference is cleared";
    EXPECT_EQ(r.GetUsableMesh(1), &c);

    // The object-model start-up registers the class's message callbacks; the graphics start-up resolves them.
    GetMessageHandler().ResolveCallbacks();
    // The id of C stays in m_Others; teardown finds that it no longer resolves and passes over it.
    DestroySingleObject(&c);
    EXPECT_EQ(r.GetUsableMesh(1), nullptr) << "a deleted mesh leaves its slot";
    EXPECT_EQ(r.GetUsableMesh(0), &a);
}

TEST_F(ParticleSystemRendererTest, AStripMeshIsKeptAsItsTriangleListInTheSlotItIsUsedFrom)
{
    Mesh& triangles = MakeMesh("Triangles", 1, true, 0.0f);
    Mesh& strip = MakeMesh("Strip", 1, true, 0.0f);
    const Vector3f row[5] = {Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0),
                             Vector3f(2, 0, 0)};
    strip.SetVertices(row, 5);
    // Candidates 1 and 2 repeat an index; candidate 3 is odd, so its first two swap.
    const uint32_t indices[6] = {0, 1, 2, 2, 3, 4};
    ASSERT_TRUE(strip.SetIndices(indices, 6, 0, MeshTopology::TriangleStrip));
    ParticleSystemRenderer& r = MakeRenderer();
    r.SetMeshReference(1, PPtr<Mesh>(&triangles));
    // The meshes are named in slots 1 and 3 but used from slots 0 and 1. Converted indices go by
    // the used slot, so the strip's list is found at 1.
    r.SetMeshReference(3, PPtr<Mesh>(&strip));
    ASSERT_EQ(r.GetUsableMesh(1), &strip) << "packed to the front";
    EXPECT_TRUE(r.GetConvertedIndices(0).empty()) << "a triangle list is read as stored";
    const dynamic_array<uint32_t>& converted = r.GetConvertedIndices(1);
    // Six strip indices make four candidates: (0, 1, 2) is kept, (1, 2, 2) and (2, 2, 3) are
    // dropped, and (2, 3, 4) becomes (3, 2, 4). Dropped candidates still count towards odd and
    // even, otherwise the last triangle would keep its order and face the other way.
    EXPECT_EQ(std::vector<uint32_t>(converted.begin(), converted.end()), (std::vector<uint32_t>{0, 1, 2, 3, 2, 4}));
    EXPECT_TRUE(r.GetConvertedIndices(3).empty()) << "the slot it was named in holds nothing";

    r.SetMeshReference(3, PPtr<Mesh>());
    EXPECT_TRUE(r.GetConvertedIndices(1).empty()) << "a removed strip leaves no list behind";
}

TEST_F(ParticleSystemRendererTest, BoundsFollowTheSystemInItsSimulationSpace)
{
    ParticleSystemState& state = m_System->GetState();
    // AABB is given as centre and half size, so these corners become centre (1, 1, 3) and extent
    // (2, 1, 1), the starting point for all the boxes below.
    state.boundsMin = Vector3f(-1, 0, 2);
    state.boundsMax = Vector3f(3, 2, 4);
    state.localToWorld.SetTRS(Vector3f(10, 0, 0), Quaternionf::Identity(), Vector3f(1, 2, 1));
    // This matrix only moves by -10 and leaves out the y scale of 2, so it is not the inverse of
    // localToWorld. The expected boxes therefore show which of the two matrices was used.
    state.worldToLocal.SetTRS(Vector3f(-10, 0, 0), Quaternionf::Identity(), Vector3f(1, 1, 1));
    state.emitterScale = Vector3f(1, 2, 1);
    {
        SCOPED_TRACE("world space: the bounds are the world's");
        m_System->EditSettings().moveWithTransform = static_cast<int32_t>(ParticleSystemSimulationSpace::World);
        m_Renderer->UpdateBoundsFromSystem(1);
        EXPECT_EQ(m_Renderer->GetWorldBounds(), AABB(Vector3f(1, 1, 3), Vector3f(2, 1, 1)));
        // The world box goes through worldToLocal: the centre moves from x = 1 to x = -9 and the
        // extent is unchanged.
        EXPECT_EQ(m_Renderer->GetDataBlock().localAABB, AABB(Vector3f(-9, 1, 3), Vector3f(2, 1, 1)));
    }
    {
        SCOPED_TRACE("local space: through the system's matrix");
        m_System->EditSettings().moveWithTransform = static_cast<int32_t>(ParticleSystemSimulationSpace::Local);
        m_Renderer->SetRenderAlignment(ParticleRenderAlignment::World);
        m_Renderer->UpdateBoundsFromSystem(2);
        EXPECT_EQ(m_Renderer->GetDataBlock().localAABB, AABB(Vector3f(1, 1, 3), Vector3f(2, 1, 1)));
        // With World alignment each axis takes its own scale: y doubles from centre 1 and extent 1
        // to 2 and 2, x moves by 10, and z is unchanged.
        EXPECT_EQ(m_Renderer->GetWorldBounds(), AABB(Vector3f(11, 2, 3), Vector3f(2, 2, 1)));
        m_Renderer->SetRenderAlignment(ParticleRenderAlignment::View);
        m_Renderer->UpdateBoundsFromSystem(3);
        // The largest scale, 2, now applies to all axes: x becomes 1 * 2 + 10 = 12 with extent 4,
        // and z becomes 6 with extent 2.
        EXPECT_EQ(m_Renderer->GetWorldBounds(), AABB(Vector3f(12, 2, 6), Vector3f(4, 2, 2)))
            << "view-facing quads: every axis scaled as far as the largest";
    }
}

TEST_F(ParticleSystemRendererTest, CheckConsistencyClampsSizesNormalDirectionAndFlip)
{
    m_Renderer->SetMinParticleSize(-1.0f);
    m_Renderer->SetMaxParticleSize(-2.0f);
    m_Renderer->SetNormalDirection(3.0f);
    m_Renderer->SetFlip(Vector3f(2.0f, -1.0f, 0.5f));
    m_Renderer->CheckConsistency();
    EXPECT_EQ(m_Renderer->GetMinParticleSize(), 0.0f);
    // The maximum of -2 is held against the minimum after that has been raised to 0, so both end
    // at 0.
    EXPECT_EQ(m_Renderer->GetMaxParticleSize(), 0.0f);
    EXPECT_EQ(m_Renderer->GetNormalDirection(), 1.0f);
    // Each component is clamped to the range 0 to 1 by itself: 2 becomes 1, -1 becomes 0, and 0.5
    // is already inside.
    EXPECT_EQ(m_Renderer->GetFlip(), Vector3f(1.0f, 0.0f, 0.5f));
    // Both sizes are valid here but in the wrong order. The minimum wins and the maximum is raised
    // to it.
    m_Renderer->SetMinParticleSize(0.2f);
    m_Renderer->SetMaxParticleSize(0.1f);
    m_Renderer->SetNormalDirection(-0.5f);
    m_Renderer->CheckConsistency();
    EXPECT_EQ(m_Renderer->GetMaxParticleSize(), 0.2f) << "the maximum is at least the minimum";
    EXPECT_EQ(m_Renderer->GetNormalDirection(), 0.0f);
}

TEST_F(ParticleSystemRendererTest, VertexLayoutPacksCustomStreamsIntoTextureCoordinateChannels)
{
    struct Case
    {
        const char* name;
        bool custom;
        std::vector<uint8_t> streams;
        // In bytes. Each component takes four bytes, except that the four colour components share
        // four: the default case is 12 + 12 + 4 + 8 = 36.
        uint16_t stride;
        std::vector<int> channels; // components of position, normal, tangent, colour, UV0..UV7
        bool noiseSum, noiseImpulse;
    };
    // Custom streams fill the texture channels four components at a time. In the second case
    // streams 4, 5 and 8 bring 2, 2 and 1 components, so UV0 is full with 4 and UV1 holds 1, and
    // the stride is 12 + 4 + 20 = 36.
    const std::vector<Case> cases = {
        {"default billboards", false, {}, 36, {3, 3, 0, 4, 2, 0, 0, 0, 0, 0, 0, 0}, false, false},
        {"custom 0 3 4 5 8", true, {0, 3, 4, 5, 8}, 36, {3, 0, 0, 4, 4, 1, 0, 0, 0, 0, 0, 0}, false, false},
        {"colour before position", true, {3, 0, 1}, 28, {3, 3, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0}, false, false},
        {"UV3 reserves eight bytes", true, {0, 6}, 20, {3, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0}, false, false},
        {"noise streams", true, {0, 41, 42}, 28, {3, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0}, true, true},
        {"stream 47 takes nothing", true, {0, 47, 3}, 16, {3, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0}, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleSystemRenderer& r = MakeRenderer();
        r.SetUseCustomVertexStreams(c.custom);
        // The case without custom streams keeps the renderer's default list, 0, 1, 3 and 4.
        if (c.custom)
            r.SetVertexStreams(c.streams.data(), c.streams.size());
        // Made afresh for each case and after the setters, so it counts only what this layout
        // update logs.
        LogCapture log;
        ParticleVertexChannels channels;
        r.UpdateVertexLayout(false, &channels);
        EXPECT_EQ(r.GetVertexStride(), c.stride);
        std::vector<int> got;
        for (int i = 0; i < 12; ++i)
            got.push_back(channels.components[i]);
        EXPECT_EQ(got, c.channels);
        EXPECT_EQ(r.UsesNoiseSum(), c.noiseSum);
        EXPECT_EQ(r.UsesNoiseImpulse(), c.noiseImpulse);
        EXPECT_NE(r.GetLayoutHash(), 0u);
        EXPECT_EQ(CountMessages(log, "Unexpected Particle System vertex stream (47)"),
                  std::strcmp(c.name, "stream 47 takes nothing") == 0 ? 1u : 0u);
    }
}

TEST_F(ParticleSystemRendererTest, TheLayoutIsKeptUntilItsInputsChange)
{
    m_Renderer->UpdateVertexLayout(false);
    const uint32_t hash = m_Renderer->GetLayoutHash();
    ASSERT_NE(hash, 0u);
    const uint8_t streams[] = {0, 3};
    m_Renderer->SetVertexStreams(streams, 2);
    m_Renderer->SetUseCustomVertexStreams(true);
    // The setters only clear the hash; the layout itself is worked out again by the next
    // UpdateVertexLayout call.
    EXPECT_EQ(m_Renderer->GetLayoutHash(), 0u);
    m_Renderer->UpdateVertexLayout(false);
    EXPECT_NE(m_Renderer->GetLayoutHash(), hash);
    // Position takes 12 bytes and colour 4.
    EXPECT_EQ(m_Renderer->GetVertexStride(), 16);
    m_Renderer->SetRenderMode(ParticleRenderMode::Mesh);
    EXPECT_EQ(m_Renderer->GetLayoutHash(), 0u) << "a change of render mode rebuilds the layout";
}


TEST_F(ParticleSystemRendererTest, InstanceBufferGrowsInStepsOf32AndIsKeptWhileLargeEnough)
{
    ParticleSystemRenderer& r = MakeRenderer();
    Mesh& mesh = MakeMesh("instanced", 1, true, 0.0f);
    r.SetRenderMode(ParticleRenderMode::Mesh);
    r.SetMeshReference(0, PPtr<Mesh>(&mesh));
    r.UpdateVertexLayout(true);
    struct Case
    {
        size_t particles;
        // Zero also selects the three-stream list below, whose expected stride is 56; any other
        // value is itself the expected stride.
        uint32_t stride; // of the stream list: 0 the default (position, colour, frame)
        uint64_t elements;
        bool replaced;
    };
    // The cases share one renderer and must run in this order. 33 rounds up to 64, which then also
    // holds 20 and 64; 65 rounds up to 96. The last case would fit into 96 elements, but its
    // stride differs, so the buffer is made anew with 32.
    const Case cases[] = {{33, 0, 64, true}, {20, 0, 64, false}, {64, 0, 64, false}, {65, 0, 96, true}, {20, 52, 32, true}};
    const ComputeBuffer* previous = nullptr;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.particles);
        ParticleSystemParticles particles(kMemTempAlloc);
        particles.Resize(c.particles);
        for (size_t i = 0; i < c.particles; ++i)
            particles.randomSeed[i] = static_cast<uint32_t>(i);
        ParticleGeometryJobData job;
        job.particles = &particles;
        if (c.stride == 52) // position and colour only
        {
            const uint8_t streams[] = {0, 3, kParticleStreamEnd};
            // The instance stride follows the job's own stream list, not the renderer's, so the
            // list is written straight into the job. The end marker is copied with it.
            std::memcpy(job.settings.streams, streams, sizeof(streams));
        }
        else
        {
            const uint8_t streams[] = {0, 3, 9, kParticleStreamEnd};
            std::memcpy(job.settings.streams, streams, sizeof(streams));
        }
        job.meshTable.meshCount = 1;
        // The mesh data acquired here is held by the job's table until ReleaseParticleMeshTable at
        // the end of the pass. A new way out of the loop has to release it too.
        job.meshTable.meshes[0].sharedData = mesh.AcquireSharedMeshData();
        r.PrepareMeshInstancing(job);
        const ComputeBuffer* buffer = r.GetInstanceBuffer();
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->GetCount(), c.elements);
        EXPECT_EQ(buffer->GetStride(), c.stride == 0 ? 56u : c.stride);
        EXPECT_EQ(job.meshTable.meshes[0].instanceCount, static_cast<int32_t>(c.particles));
        // Only a kept buffer is compared by address. A new one may be given the address of the one
        // just freed, so replacement is judged by count and stride.
        if (!c.replaced)
        {
            EXPECT_EQ(buffer, previous) << "kept";
        }
        previous = buffer;
        // The particles are a local of this pass that the job merely points to, so the pointer is
        // dropped before they go away.
        job.particles = nullptr;
        ReleaseParticleMeshTable(job.meshTable);
    }
}

TEST_F(ParticleSystemRendererTest, MeshJobDataCountsVerticesUpToTheIndexLimit)
{
    ParticleSystemRenderer& r = MakeRenderer();
    Mesh& mesh = MakeMesh("large", 1, true, 0.0f);
    // 1000 vertices for each of 100 particles make 100000, more than 16-bit indices can address.
    std::vector<Vector3f> vertices(1000, Vector3f(0, 0, 0));
    mesh.SetVertices(vertices.data(), vertices.size());
    const uint32_t triangle[3] = {0, 1, 2};
    mesh.SetIndices(triangle, 3, 0, MeshTopology::Triangles);
    r.SetRenderMode(ParticleRenderMode::Mesh);
    r.SetMeshReference(0, PPtr<Mesh>(&mesh));
    GraphicsCaps& caps = GetGraphicsCaps();
    // The capabilities are shared by the whole process. Between here and the restore at the end
    // only EXPECT checks are used; an ASSERT would return early and leave the changed flag to
    // later tests.
    const bool saved = caps.m_Has32BitIndexBuffer;
    struct Case
    {
        bool device32;
        uint32_t vertexTotal;
        size_t warnings;
    };
    for (const Case c : {Case{false, 65000, 1}, Case{true, 100000, 0}})
    {
        SCOPED_TRACE(c.device32);
        caps.m_Has32BitIndexBuffer = c.device32;
        ParticleSystemParticles particles(kMemTempAlloc);
        particles.Resize(100);
        ParticleGeometryJobData job;
        job.particles = &particles;
        LogCapture log;
        EXPECT_TRUE(r.PrepareMeshJobData(job));
        EXPECT_EQ(job.meshTable.meshCount, 1);
        // Only whole meshes are counted: 65535 / 1000 leaves room for 65 particles, hence 65000
        // vertices and not 65535. With 32-bit indices all 100 particles fit.
        EXPECT_EQ(job.meshTable.vertexTotal, c.vertexTotal);
        // Three indices for each particle that fits: 195 in the first case and 300 in the second.
        EXPECT_EQ(job.meshTable.indexTotal, c.vertexTotal / 1000 * 3);
        EXPECT_EQ(job.meshTable.indexFormat, c.device32 ? 1 : 0);
        EXPECT_EQ(CountMessages(log, "Mesh particle system has too many vertices - some particles will be ignored "
                                     "(100000 exceeds limit of 65535)"),
                  c.warnings);
        job.particles = nullptr;
        ReleaseParticleMeshTable(job.meshTable);
    }
    caps.m_Has32BitIndexBuffer = saved;
}

TEST_F(ParticleSystemRendererTest, TheTrailMaterialIsMaterialSlotOneAndSettingItKeepsTheParticleMaterial)
{
    Material* particle = Material::CreateMaterial("Particle");
    Material* trail = Material::CreateMaterial("Trail");
    // These materials do not come from the fixture's helpers, so they are listed by hand for
    // teardown.
    m_Others.push_back(particle->GetInstanceID());
    m_Others.push_back(trail->GetInstanceID());
    struct Case
    {
        const char* name;
        int32_t slotsBefore;
        bool particleMaterial;
    };
    const Case cases[] = {{"no slot", 0, false}, {"one slot with the particle material", 1, true},
                          {"three slots", 3, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleSystemRenderer& r = MakeRenderer();
        r.SetMaterialCount(c.slotsBefore);
        if (c.particleMaterial)
            r.SetParticleMaterial(PPtr<Material>(particle));
        EXPECT_EQ(r.GetTrailMaterial().GetInstanceID(), 0) << "an empty or missing slot 1 holds none";
        r.SetTrailMaterial(PPtr<Material>(trail));
        // Setting the trail material adds slots only as far as slot 1 needs: 0 and 1 become 2,
        // while 3 stays 3.
        EXPECT_EQ(r.GetMaterialCount(), std::max(c.slotsBefore, 2));
        EXPECT_EQ(r.GetMaterial(ParticleSystemRenderer::kTrailMaterialSlot).Resolve(), trail);
        EXPECT_EQ(r.GetTrailMaterial().Resolve(), trail);
        EXPECT_EQ(r.GetMaterial(0).Resolve(), c.particleMaterial ? particle : nullptr) << "slot 0 is left alone";
        r.SetTrailMaterial(PPtr<Material>());
        EXPECT_EQ(r.GetMaterial(1).GetInstanceID(), 0);
        EXPECT_EQ(r.GetMaterialCount(), std::max(c.slotsBefore, 2)) << "clearing keeps the slot";
    }
}

TEST_F(ParticleSystemRendererTest, TheTrailSlotIsStoredWithTheMaterialsAndAStoredTrailFieldMovesIntoIt)
{
    Material* trail = Material::CreateMaterial("Trail");
    m_Others.push_back(trail->GetInstanceID());
    ParticleSystemRenderer& source = MakeRenderer();
    source.SetTrailMaterial(PPtr<Material>(trail));
    TypeTree tree(kMemTempAlloc);
    GenerateObjectTree(source, tree);
    // The rename serves as a lookup: it returns false when no field of that name exists at this
    // level.
    EXPECT_FALSE(RenameStoredField(tree, 1, "m_TrailMaterial", "m_Unused")) << "no field of its own";

    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(source, bytes);
    ParticleSystemRenderer& streamed = MakeRenderer();
    EXPECT_EQ(ReadObject(streamed, bytes), bytes.size());
    EXPECT_EQ(streamed.GetTrailMaterial().Resolve(), trail);
    // The source was given no slot count, so the two slots read here were made by SetTrailMaterial
    // and stored with the material list.
    EXPECT_EQ(streamed.GetMaterialCount(), 2);

    // Data of the earlier layout: the renderer's fields with "m_TrailMaterial" after the mask
    // interaction. Its node is a copy of the last mesh reference's subtree, its bytes that reference's.
    TypeTree earlierTree(kMemTempAlloc);
    GenerateObjectTree(source, earlierTree);
    TypeTreeData& nodes = earlierTree.GetData();
    size_t mesh3 = 0;
    while (mesh3 < nodes.m_Nodes.size() &&
           !(nodes.m_Nodes[mesh3].m_Level == 1 &&
             std::strcmp(TypeTree_GetString(nodes, nodes.m_Nodes[mesh3].m_NameStrOffset), "m_Mesh3") == 0))
        ++mesh3;
    ASSERT_LT(mesh3, nodes.m_Nodes.size());
    const int32_t referenceBytes = nodes.m_Nodes[mesh3].m_ByteSize;
    ASSERT_GT(referenceBytes, 0);
    std::vector<TypeTreeNode> copied;
    // Nodes are listed parent first, so a subtree is its root and the deeper nodes that follow, up
    // to the next node at level 1. They go into a separate vector because adding to m_Nodes while
    // reading from it could move its storage.
    for (size_t i = mesh3; i < nodes.m_Nodes.size() && (i == mesh3 || nodes.m_Nodes[i].m_Level > 1); ++i)
        copied.push_back(nodes.m_Nodes[i]);
    // Only the root of the copy is renamed. The nodes below it still describe the same reference
    // layout, which is why bytes of a mesh reference can stand in for those of a material.
    copied[0].m_NameStrOffset = TypeTree_InternString(nodes, "m_TrailMaterial");
    copied[0].m_TypeStrOffset = TypeTree_InternString(nodes, "PPtr<Material>");
    for (const TypeTreeNode& node : copied)
    {
        // The tree lists fields in the order of their bytes, so a node added at the end describes
        // the bytes that are appended to each buffer below.
        nodes.m_Nodes.push_back(node);
        if (!nodes.m_ByteOffsets.empty())
            nodes.m_ByteOffsets.push_back(0xFFFFFFFFu);
    }
    // The last mesh reference's bytes lie just before the mask interaction's 4.
    ParticleSystemRenderer& holder = MakeRenderer();
    // A mesh reference built from the id of a material: it is never used as a mesh, only written
    // out to obtain the bytes of a reference to the trail material.
    holder.SetMeshReference(3, PPtr<Mesh>(trail->GetInstanceID()));
    ByteBuffer holderBytes(kMemTempAlloc);
    WriteObject(holder, holderBytes);
    const size_t referenceAt = holderBytes.size() - 4 - static_cast<size_t>(referenceBytes);
    struct Case
    {
        const char* name;
        bool stored;
        int32_t slotsAfter;
    };
    const Case cases[] = {{"a stored trail material takes slot 1", true, 2},
                          {"none stored leaves the stored slots", false, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleSystemRenderer& earlier = MakeRenderer();
        earlier.SetMaterialCount(1);
        // The mask is set because it lies just before the added field; reading it back correctly
        // shows that the addition did not shift its position.
        earlier.SetMaskInteraction(ParticleMaskInteraction::VisibleInsideMask);
        ByteBuffer earlierBytes(kMemTempAlloc);
        WriteObject(earlier, earlierBytes);
        // A fresh renderer like holder but without the mesh reference, so that referenceAt points
        // to the same field in both buffers.
        ParticleSystemRenderer& emptyHolder = MakeRenderer();
        ByteBuffer emptyBytes(kMemTempAlloc);
        WriteObject(emptyHolder, emptyBytes);
        const ByteBuffer& reference = c.stored ? holderBytes : emptyBytes;
        for (size_t i = 0; i < static_cast<size_t>(referenceBytes); ++i)
            earlierBytes.push_back(reference[referenceAt + i]);

        ParticleSystemRenderer& read = MakeRenderer();
        // With no slots to begin with, the count checked below can come only from the data read.
        read.SetMaterialCount(0);
        EXPECT_LE(SafeReadObject(read, earlierTree, earlierBytes), earlierBytes.size());
        // One slot is stored in both cases. A stored trail material makes the list grow to two,
        // while an empty one leaves it at one until AwakeFromLoad below adds the second.
        EXPECT_EQ(read.GetMaterialCount(), c.slotsAfter);
        EXPECT_EQ(read.GetTrailMaterial().Resolve(), c.stored ? trail : nullptr);
        EXPECT_EQ(read.GetMeshReference(3).GetInstanceID(), 0) << "the field is no mesh";
        EXPECT_EQ(read.GetMaskInteraction(), ParticleMaskInteraction::VisibleInsideMask);
        read.AwakeFromLoad(AwakeFromLoadMode::Default);
        EXPECT_EQ(read.GetMaterialCount(), 2);
        EXPECT_EQ(read.GetTrailMaterial().Resolve(), c.stored ? trail : nullptr);
    }
}
} // namespace ParticleSystemRendererTests
