// The GI debug view over the runtime manager's fixture: the selection's steps through the mapping's
// renderers, the timed advance on the engine clock, the texture kept while its key holds and made
// again when an upload changes it, and nothing drawn or made without a renderer, play or manager.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/GI/Tests/GIRuntimeTestSupport.h"
#include "Runtime/GIRendering/GIDebugView.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Utilities/TimeSinceStartup.h"

#include <gtest/gtest.h>

#include <vector>

namespace GIDebugViewTests
{
// The engine clock, moved by the test.
double s_Now = 0.0;
// Ignores its argument and reads the shared variable, so a test moves time by a plain assignment
// to s_Now, with no waiting.
double ReadClock(void*)
{
    return s_Now;
}
// Static storage matters here: the fixture hands the address of this object to
// SetEngineClockSource, and it has to stay valid until TearDown puts the previous source back.
const EngineClockSource kClock{&ReadClock, nullptr};

// Holds one view state that carries over between the draws of a test. Process-wide settings
// changed in SetUp, the clock source and the play flag, are saved in members and put back in
// TearDown, so other tests are unaffected.
class GIDebugViewTest : public GIRuntimeTest
{
protected:
    void SetUp() override
    {
        GIRuntimeTest::SetUp();
        m_PreviousClock = SetEngineClockSource(&kClock);
        s_Now = 0.0;
        m_WasPlaying = IsPlaying();
        SetIsPlaying(true);
        // Three renderers: the first and last in system 1, the middle one in system 2.
        AddSystem(H(1), H(101), 0, 0, 0);
        AddSystem(H(2), H(102), 0, 4, 0);
        AddAtlas(kAtlas, 8, 0);
        // The values are zero-based system indices: 0 is the system added with H(1) and 1 the one
        // with H(2). The renderers' hashes in order are therefore H(1), H(2), H(1).
        for (int32_t system : {0, 1, 0})
            AddRenderer(system);
    }
    void TearDown() override
    {
        // The draws leave a texture whose ID is held by the state, so it is released here, before
        // the base fixture is torn down.
        ReleaseGIDebugViewTexture(m_State);
        SetIsPlaying(m_WasPlaying);
        SetEngineClockSource(m_PreviousClock);
        for (GameObject* gameObject : m_Objects)
            DestroyObjectHighLevel(gameObject);
        GIRuntimeTest::TearDown();
    }

    // Appends to the object list, the renderer list and the mapping in the same order, so an index
    // into m_Renderers is also the selection index the view counts with.
    void AddRenderer(int32_t system)
    {
        static const char* const kComponents[] = {"Transform", "MeshFilter", "MeshRenderer", nullptr};
        GameObject& gameObject = CreateActiveGameObjectWithComponents("Lit", kComponents);
        m_Objects.push_back(&gameObject);
        MeshRenderer* renderer = gameObject.QueryComponent<MeshRenderer>();
        m_Renderers.push_back(renderer);
        EnlightenRendererInformation entry;
        entry.renderer = PPtr<Object>(renderer);
        entry.systemId = system;
        Mapping().m_Renderers.push_back(entry);
    }
    // Translates the selected instance ID back to a renderer index; -1 means the state names none
    // of the fixture's renderers.
    int32_t Selected() const
    {
        for (size_t i = 0; i < m_Renderers.size(); ++i)
            if (m_Renderers[i]->GetInstanceID() == m_State.rendererID)
                return static_cast<int32_t>(i);
        return -1;
    }

    GIDebugViewState m_State;
    std::vector<GameObject*> m_Objects;
    std::vector<MeshRenderer*> m_Renderers;
    const EngineClockSource* m_PreviousClock = nullptr;
    bool m_WasPlaying = false;
};
} // namespace GIDebugViewTests
using namespace GIDebugViewTests;

TEST_F(GIDebugViewTest, StepsWrapOnceAndSelectTheRendererWithItsSystem)
{
    struct Case
    {
        int32_t from;
        int32_t step;
        int32_t to;
    };
    // With three renderers the result is the sum modulo 3: 1 + 4 = 5 gives 2, and 0 - 4 = -4 gives
    // 2. A step of 0 stays on the index but still has to fill in the renderer and its system.
    const Case cases[] = {{0, 1, 1}, {2, 1, 0}, {0, -1, 2}, {1, 4, 2}, {0, -4, 2}, {2, 2, 1}, {1, 0, 1}};
    const Hash128 systems[3] = {H(1), H(2), H(1)};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.from << " by " << c.step);
        // Set directly for each case, so no case depends on where the one before it ended.
        m_State.selectedIndex = c.from;
        AdvanceGIDebugView(m_State, c.step);
        EXPECT_EQ(m_State.selectedIndex, c.to);
        EXPECT_EQ(Selected(), c.to);
        EXPECT_EQ(m_State.systemHash, systems[c.to]);
    }
}

TEST_F(GIDebugViewTest, AutoAdvanceMovesToTheNextRendererEveryTwoSecondsAndWraps)
{
    m_State.autoAdvance = true;
    struct Step
    {
        double now;
        int32_t selected; // -1: no renderer selected
    };
    // The first frame past 0 advances from index 0; then every two seconds after that frame.
    const Step steps[] = {{0.0, -1}, {0.5, 1}, {2.0, 1}, {2.6, 2}, {4.5, 2}, {4.7, 0}, {6.8, 1}};
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.now);
        // The frame at 0.5 advances, so the next move is due at 2.5: 2.0 stays and 2.6 moves. That
        // makes 4.6 the next, so 4.5 stays and 4.7 wraps to 0; then 6.7, which 6.8 has passed.
        s_Now = step.now;
        DrawGIDebugView(m_State, m_Manager.get());
        EXPECT_EQ(Selected(), step.selected);
    }
    m_State.paused = true;
    // Far beyond the next due time, so only the pause can explain an unchanged selection.
    s_Now = 20.0;
    DrawGIDebugView(m_State, m_Manager.get());
    EXPECT_EQ(Selected(), 1) << "paused";
}

TEST_F(GIDebugViewTest, TheTextureIsKeptWhileItsKeyHoldsAndMadeAgainAfterAnUpload)
{
    LoadAndUpdate();
    // A step of 0 selects the renderer at the current index; until a step is taken, no renderer is
    // selected and there is nothing to draw.
    AdvanceGIDebugView(m_State, 0);
    ASSERT_EQ(Selected(), 0);
    DrawGIDebugView(m_State, m_Manager.get());
    // Kept as an ID rather than a pointer, so the lookup after the texture's destruction can be
    // made without touching freed memory.
    const int32_t first = m_State.textureID;
    ASSERT_NE(InstanceIDToObject(first), nullptr) << "kind 3, the irradiance";
    EXPECT_EQ(m_State.textureKey, m_Manager->GetRuntimeTextureKey(H(1), 3));
    DrawGIDebugView(m_State, m_Manager.get());
    EXPECT_EQ(m_State.textureID, first) << "the same key, the same texture";

    // The new light changes the lighting input, so the following Update is a frame with an upload.
    AddSunLight();
    m_Manager->Update();
    DrawGIDebugView(m_State, m_Manager.get());
    EXPECT_NE(m_State.textureID, first) << "an upload frame gives kind 3 a new texture";
    EXPECT_EQ(InstanceIDToObject(first), nullptr) << "the old one destroyed";
    EXPECT_EQ(m_State.textureKey, m_Manager->GetRuntimeTextureKey(H(1), 3));
    EXPECT_EQ(DynamicObjectCast<Texture2D>(InstanceIDToObject(m_State.textureID))->GetFilterMode(), 1)
        << "its own filter mode back after the draw";
}

TEST_F(GIDebugViewTest, NothingIsDrawnOrMadeWithoutItsRendererPlayOrManager)
{
    LoadAndUpdate();
    AdvanceGIDebugView(m_State, 0);
    struct Case
    {
        const char* what;
        bool playing;
        bool manager;
        bool destroyRenderer;
    };
    // The cases share one state and run in order. Destroying the renderer comes last because
    // nothing brings it back for a later case.
    const Case cases[] = {
        {"not playing", false, true, false},
        {"no manager", true, false, false},
        {"the renderer destroyed", true, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetIsPlaying(c.playing);
        if (c.destroyRenderer)
        {
            DestroyObjectHighLevel(m_Objects[0]);
            // Dropped from the list because TearDown destroys whatever is still in it, and this
            // object is already gone.
            m_Objects.erase(m_Objects.begin());
        }
        DrawGIDebugView(m_State, c.manager ? m_Manager.get() : nullptr);
        EXPECT_EQ(m_State.textureID, 0);
        EXPECT_EQ(m_State.textureKey, Hash128());
    }
}
