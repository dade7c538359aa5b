// Trail renderers from script code over their native: clearing first brings the renderer up to date
// with its transform's last move, then drops every point and leaves the point bounds empty.
#include "Runtime/Export/Tests/ScriptAPIFixture.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Renderers/TrailRenderer/TrailRenderer.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/TrailRenderer.h"

#include <limits>

namespace TrailRendererScriptTests
{
using ScriptRuntime::Ref;
using ScriptTrail = QuarnEngine::TrailRenderer;
using ScriptAPIFixtures::RaisedBy;

class TrailRendererScriptTest : public ScriptAPIFixtures::ScriptAPIFixture
{
};

TEST_F(TrailRendererScriptTest, ClearFromScriptEmptiesTheEngineTrailAndItsBounds)
{
    ::GameObject& gameObject = MakeGameObject("Trail");
    Keep(&gameObject);
    Ref<ScriptTrail> script = WrapperOf<QuarnEngine::GameObject>(&gameObject)->AddComponent<ScriptTrail>();
    ASSERT_TRUE(script);
    ::TrailRenderer* trail = gameObject.QueryComponent<::TrailRenderer>();
    ASSERT_NE(trail, nullptr) << "adding the script class adds the engine component";
    EXPECT_EQ(static_cast<::TrailRenderer*>(script->GetCachedPtr()), trail);

    trail->AddPoint(Vector3f(1, 0, 0), 0.0f);
    trail->AddPoint(Vector3f(2, 0, 0), 0.1f);
    ASSERT_EQ(trail->GetPointCount(), 2);
    // A move the trail has not seen: the clear takes it first, so its point goes too.
    gameObject.QueryTransform()->SetPosition(Vector3f(5, 0, 0));
    script->Clear();
    EXPECT_EQ(trail->GetPointCount(), 0);
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(trail->GetPointBoundsMin(), Vector3f(inf, inf, inf)) << "the point bounds are empty";
    EXPECT_EQ(trail->GetPointBoundsMax(), Vector3f(-inf, -inf, -inf));
    EXPECT_EQ(trail->GetDataBlock().worldAABB.m_Center.x, 3.0f)
        << "the renderer's box was brought up to date first: from the oldest point at x 1 to the moved transform";

    DestroyObjectHighLevel(trail);
    EXPECT_EQ(RaisedBy([&] { script->Clear(); }).className, "NullReferenceException");
}
} // namespace TrailRendererScriptTests
