// The link stress tint: the running mean of a link's stress after one step, saturation at the high-load
// colour, transparent black outside a simulation, a rope's slack and mirrored x, and a new colour array
// for a new vertex count; the colours go to the registry's copy of the mesh, never the shared mesh.
#include "Game/Bridge/LinkStressTint.h"
#include "Game/Bridge/SharedMeshes/SharedMeshRegistry.h"
#include "Game/Bridge/Tests/BridgeSceneFixture.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "ScriptAPI/Core/Mesh.h"

namespace GameTests
{
using Brenvik::BridgeLink;
using Brenvik::LinkStressTint;
using QuarnEngine::Color;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

namespace
{
// Every test starts with MakeTintedLink and then drives the tint through Step. m_Shared is the
// mesh the registry entry was made with and m_Copy is the one the tint took from the registry;
// keeping both lets a test read the painted colours from one and show that the other stays without
// any.
class LinkStressTintTest : public BridgeSceneFixture
{
public:
    // A link of the type from (0, 0) to (2, 0) with a tint child over a four-vertex mesh.
    void MakeTintedLink(Brenvik::LinkType type)
    {
        MakeBridgeScene();
        m_Link = Link(type, Vector2{0, 0}, Vector2{2, 0});
        ASSERT_TRUE(m_Link);
        m_Shared = NewMesh(4);
        Ref<QuarnEngine::GameObject> child = Make("tint", m_Link->get_gameObject());
        // The child stays inactive until the registry holds its entry. The tint's set-up is
        // checked straight after activation, and it needs the mesh entry to be there by then.
        child->SetActive(false);
        m_Registry = child->AddComponent<Brenvik::SharedMeshRegistry>();
        Ref<Brenvik::SharedMeshEntry> entry = ScriptRuntime::New<Brenvik::SharedMeshEntry>();
        entry->key = System::String::FromUtf8(LinkStressTint::kMeshKey);
        entry->mesh = m_Shared;
        m_Registry->entries->Add(entry);
        m_Tint = child->AddComponent<LinkStressTint>();
        child->SetActive(true);
        ASSERT_TRUE(m_Tint->get_IsSetUp());
        ASSERT_EQ(m_Tint->link.Get(), m_Link.Get());
        m_Copy = m_Tint->mesh;
        ASSERT_TRUE(m_Copy);
        // The copy has a native mesh of its own, so it is passed to Keep as well as the shared
        // one, which NewMesh has already passed.
        Keep(&GetNativeOfScriptObject<::Mesh>(m_Copy.Get()));
        // Without a running simulation the tint writes transparent black, so this must be on
        // before a test can expect a load colour.
        m_Controller->simulating = true;
    }
    void TearDown() override
    {
        // The references are dropped before the base teardown, so the fixture holds none of these
        // objects while that runs. The outside-a-simulation test also calls this by hand between
        // its cases.
        m_Tint = nullptr;
        m_Registry = nullptr;
        m_Link = nullptr;
        m_Shared = m_Copy = nullptr;
        BridgeSceneFixture::TearDown();
    }
    // A mesh of that many vertices along x at 0, 0.5, 1...
    Ref<QuarnEngine::Mesh> NewMesh(int32_t count)
    {
        Ref<QuarnEngine::Mesh> mesh = ScriptRuntime::New<QuarnEngine::Mesh>();
        Keep(&GetNativeOfScriptObject<::Mesh>(mesh.Get()));
        SetVertexCount(mesh, count);
        return mesh;
    }
    static void SetVertexCount(Ref<QuarnEngine::Mesh> mesh, int32_t count)
    {
        Ref<System::Array<Vector3>> points = System::Array<Vector3>::New(count);
        // Four vertices lie at (0, 0), (0.5, 1), (1, 0) and (1.5, 1). The rope test relies on the
        // 0.5 spacing in x; the alternating y keeps the points off a single line.
        for (int32_t i = 0; i < count; ++i)
            (*points)[i] = Vector3{0.5f * static_cast<float>(i), static_cast<float>(i % 2), 0.0f};
        mesh->set_vertices(points);
    }
    // One simulation step of the link at this stress: the link changes, the frame refreshes the tint.
    void Step(float stress)
    {
        // The order matters: the stress is in place before the change is raised, and the tint
        // takes it up in Update. An Update with no change raised before it leaves the load as it
        // was.
        m_Link->stress = stress;
        m_Link->changed->Raise();
        m_Tint->Update();
    }
    // Read from the mesh and not from the tint's own array, so a test sees what really reached the
    // mesh.
    Ref<System::Array<Color>> Colours() { return m_Copy->get_colors(); }

    Ref<BridgeLink> m_Link;
    Ref<Brenvik::SharedMeshRegistry> m_Registry;
    Ref<LinkStressTint> m_Tint;
    Ref<QuarnEngine::Mesh> m_Shared;
    Ref<QuarnEngine::Mesh> m_Copy;
};

void ExpectColour(Color actual, Color expected)
{
    EXPECT_NEAR(actual.r, expected.r, 1e-6f);
    EXPECT_NEAR(actual.g, expected.g, 1e-6f);
    EXPECT_NEAR(actual.b, expected.b, 1e-6f);
    EXPECT_NEAR(actual.a, expected.a, 1e-6f);
}
} // namespace

TEST_F(LinkStressTintTest, ASteadyStressShowsItsRunningMeanAfterOneStep)
{
    MakeTintedLink(Brenvik::LinkType::Road);
    Step(0.5f);
    // The mean starts from 0, so one step gives (0.5 + 20 * 0) / 21, about 0.024. A road shows
    // this as red, with green as its complement.
    const float load = 0.5f / 21.0f;
    EXPECT_FLOAT_EQ(m_Tint->displayLoad, load) << "one step of a mean weighted 20 to 1, not 0.5";
    Ref<System::Array<Color>> colours = Colours();
    ASSERT_EQ(colours->Length(), 4);
    for (int32_t i = 0; i < colours->Length(); ++i)
        ExpectColour((*colours)[i], Color{load, 1.0f - load, m_Link->quantisedLength / 100.0f, 0.5f});
    EXPECT_EQ(m_Shared->get_colors()->Length(), 0) << "the shared mesh keeps no colours";

    Step(0.5f);
    // The earlier mean now counts 20 times: (0.5 + 20 * 0.0238) / 21 is about 0.046, so a steady
    // stress is approached slowly.
    EXPECT_FLOAT_EQ(m_Tint->displayLoad, (0.5f + 20.0f * load) / 21.0f);
    const float before = m_Tint->displayLoad;
    m_Tint->Update();
    // Compared exactly, since no arithmetic may have touched the value.
    EXPECT_EQ(m_Tint->displayLoad, before) << "no refresh without a change";
}

TEST_F(LinkStressTintTest, AStressAboveOneSaturatesAtTheHighLoadColour)
{
    MakeTintedLink(Brenvik::LinkType::Road);
    struct Case
    {
        float stress;
        float red;
    };
    // A first step from rest shows stress / 21.
    const Case cases[] = {{10.5f, 0.5f}, {21.0f, 1.0f}, {50.0f, 1.0f}, {1000.0f, 1.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stress);
        // Each case must start from rest. Left at 0.5 by the first case, the second would average
        // to (21 + 20 * 0.5) / 21, about 1.48, instead of 1.
        m_Tint->displayLoad = 0.0f;
        Step(c.stress);
        const Color first = (*Colours())[0];
        EXPECT_NEAR(first.r, c.red, 1e-5f);
        EXPECT_NEAR(first.g, 1.0f - c.red, 1e-5f);
        // Alpha marks a tinted link and does not grow with the load: it is 0.5 at half load and at
        // saturation alike.
        EXPECT_FLOAT_EQ(first.a, 0.5f);
    }
}

TEST_F(LinkStressTintTest, OutsideASimulationTheColoursAreTransparentBlack)
{
    struct Case
    {
        const char* what;
        bool simulating, canBreak, broken;
    };
    // Each row changes one condition and leaves the other two as a tinted link needs them, so each
    // is shown to be enough by itself.
    const Case cases[] = {{"not simulating", false, true, false},
                          {"links cannot break", true, false, false},
                          {"broken link", true, true, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MakeTintedLink(Brenvik::LinkType::Road);
        Step(0.5f);
        // The link must be coloured first; otherwise the black below could be a mesh that was
        // never painted.
        ASSERT_GT((*Colours())[0].a, 0.0f);
        m_Controller->simulating = c.simulating;
        m_Controller->linksCanBreak = c.canBreak;
        m_Link->IsBroken = c.broken;
        Step(0.5f);
        // The mean is reset along with the colours, so no load from before is carried into the
        // next average.
        EXPECT_EQ(m_Tint->displayLoad, 0.0f);
        Ref<System::Array<Color>> colours = Colours();
        ASSERT_EQ(colours->Length(), 4);
        for (int32_t i = 0; i < colours->Length(); ++i)
            ExpectColour((*colours)[i], Color{0, 0, 0, 0});
        m_Link->IsBroken = false;
        // Each case gets a new scene. The closing SetUp is needed because the test framework calls
        // TearDown once more after the body.
        TearDown();
        SetUp();
    }
}

TEST_F(LinkStressTintTest, ARopeCarriesItsSlackAndEachVertexsMirroredX)
{
    MakeTintedLink(Brenvik::LinkType::Rope);
    Step(0.0f);
    Ref<System::Array<Color>> colours = Colours();
    ASSERT_EQ(colours->Length(), 4);
    for (int32_t i = 0; i < colours->Length(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ((*colours)[i].g, m_Link->GetSlack() * 0.2f);
        // A rope's blue differs by vertex, unlike a road's single length value: x of 0, 0.5, 1 and
        // 1.5 gives 0, -0.5, -1 and -1.5. The negative values must arrive unclamped.
        EXPECT_FLOAT_EQ((*colours)[i].b, -0.5f * static_cast<float>(i));
    }
}

TEST_F(LinkStressTintTest, ANewVertexCountGetsANewColourArray)
{
    MakeTintedLink(Brenvik::LinkType::Road);
    Step(0.5f);
    // Held so that later steps can be compared with it by identity, not by content.
    Ref<System::Array<Color>> first = m_Tint->colours;
    Step(0.5f);
    EXPECT_EQ(m_Tint->colours.Get(), first.Get()) << "the same count keeps its array";

    // The copy is changed because it is the mesh the tint reads and paints. Its array of four
    // colours no longer fits the six vertices.
    SetVertexCount(m_Copy, 6);
    m_Tint->set_IsSetUp(false);
    m_Tint->set_enabled(false);
    m_Tint->set_enabled(true); // set up again: the vertices are read anew
    EXPECT_EQ(m_Tint->mesh.Get(), m_Copy.Get()) << "the registry hands out the same copy";
    Step(0.5f);
    ASSERT_NE(m_Tint->colours.Get(), first.Get());
    EXPECT_EQ(m_Tint->colours->Length(), 6);
    EXPECT_EQ(Colours()->Length(), 6);
}
} // namespace GameTests
