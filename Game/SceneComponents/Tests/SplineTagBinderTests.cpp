// The spline tag binder: the tagged object's spline computer handed to the user at start, and the
// binder that cannot bind (no object with the tag, a tagged object without a computer, no user): one
// error naming the binder's object, the user's spline unchanged.
#include "Game/SceneComponents/SplineTagBinder.h"
#include "Game/Tests/LogCounting.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "ScriptAPI/Core/GameObject.h"

#include <gtest/gtest.h>

#include <string>

namespace GameTests
{
namespace SplineTagBinderTests
{
using Brenvik::SplineTagBinder;
using Splines::SplineComputer;
using Splines::SplineUser;

constexpr const char* kRouteTag = "Route";

class SplineTagBinderTest : public SimulationSceneFixture
{
protected:
    // A tag manager with the built-in tags and the route's tag, which the tag search reads.
    void SetUp() override
    {
        SimulationSceneFixture::SetUp();
        m_Tags = Object::Produce<TagManager>();
        m_Tags->Reset();
        m_Tags->RegisterTag(TagManager::kFirstUserTag, core::string(kRouteTag));
        SetManagerInContext(kTagManagerSlot, m_Tags);
    }
    void TearDown() override
    {
        SimulationSceneFixture::TearDown();
        SetManagerInContext(kTagManagerSlot, nullptr);
        DestroySingleObject(m_Tags);
    }

public:
    // An object tagged with the route's tag (activation links it into the list the search walks).
    Ref<QuarnEngine::GameObject> MakeTagged(const char* name)
    {
        Ref<QuarnEngine::GameObject> go = Make(name);
        go->SetActive(false);
        static_cast<::GameObject*>(go->GetCachedPtr())
            ->SetTag(static_cast<uint16_t>(m_Tags->StringToTag(core::string(kRouteTag))));
        go->SetActive(true);
        return go;
    }
    // The rider: a spline user holding its own spline, and the binder told the tag and the user.
    Ref<SplineTagBinder> MakeRider(bool withUser = true)
    {
        Ref<QuarnEngine::GameObject> rider = Make("rider");
        m_Own = Make("own spline")->AddComponent<SplineComputer>();
        m_User = rider->AddComponent<SplineUser>();
        m_User->set_spline(m_Own);
        Ref<SplineTagBinder> binder = rider->AddComponent<SplineTagBinder>();
        binder->splineTag = System::String::FromUtf8(kRouteTag);
        if (withUser)
            binder->splineUser = m_User;
        return binder;
    }

    TagManager* m_Tags = nullptr;
    Ref<SplineComputer> m_Own;
    Ref<SplineUser> m_User;
};

TEST_F(SplineTagBinderTest, TheTaggedSplineBecomesTheUsersSplineAtStart)
{
    LogCapture log;
    Make("untagged spline")->AddComponent<SplineComputer>();
    Ref<SplineComputer> route = MakeTagged("route")->AddComponent<SplineComputer>();
    MakeRider();
    EXPECT_EQ(m_User->get_spline().GetObject(), m_Own.GetObject()) << "nothing before the binder starts";
    RunFrame();
    EXPECT_EQ(m_User->get_spline().GetObject(), route.GetObject());
    EXPECT_EQ(CountOf(log, LogType::Error), 0);
}

TEST_F(SplineTagBinderTest, ABinderThatCannotBindLogsOneErrorNamingItsObjectAndChangesNothing)
{
    struct Case
    {
        const char* what;
        bool tagged;  // an object carries the tag
        bool onTagged; // the tagged object has a spline computer
        bool withUser;
        const char* reason;
    };
    const Case cases[] = {
        {"no object with the tag", false, false, true, "no object tagged \"Route\""},
        {"the tagged object has no spline computer", true, false, true, "no spline computer on route"},
        {"no spline user", true, true, false, "no spline user"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<QuarnEngine::GameObject> route = c.tagged ? MakeTagged("route") : Make("route");
        if (c.onTagged)
            route->AddComponent<SplineComputer>();
        LogCapture log;
        MakeRider(c.withUser);
        RunFrame();
        ASSERT_EQ(CountOf(log, LogType::Error), 1);
        const std::string message = log.GetEntries()[0].message.c_str();
        EXPECT_NE(message.find("rider"), std::string::npos) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        EXPECT_EQ(m_User->get_spline().GetObject(), m_Own.GetObject());
        RunFrame();
        EXPECT_EQ(CountOf(log, LogType::Error), 1) << "once, at start";
        for (Ref<QuarnEngine::GameObject>& go : m_Objects)
            QuarnEngine::Object::DestroyImmediate(go);
        m_Objects.clear();
    }
}
} // namespace SplineTagBinderTests
} // namespace GameTests
