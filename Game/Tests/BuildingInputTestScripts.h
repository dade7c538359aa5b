#pragma once
// Script classes of the building input's tests: a bridge site of plain joint points and link segments
// (bridge coordinates), whose parts are small objects naming their index and kind, searched as the
// bridge controller searches its joints and links; a building cursor for the areas below the building input,
// counting its updates and picking through the test's own search.
#include "Game/BridgeData/IBridgeSite.h"
#include "Game/Input/IControllerCursor.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace GameTests
{
using ScriptRuntime::Ref;

class TestBridgePart final : public System::Object
{
    SCRIPT_CLASS(TestBridgePart, System::Object)

public:
    int32_t index = 0;
    bool isLink = false;
};

class TestBridgeSite final : public Ostrevan::ExtendedBehaviour, public Brenvik::IBridgeSite
{
    SCRIPT_CLASS(TestBridgeSite, Ostrevan::ExtendedBehaviour)

public:
    bool IsSingletonObject() override { return true; }
    Ref<System::Object> FindNearestJointPart(QuarnEngine::Vector2 bridgePoint,
                                             ScriptRuntime::Out<QuarnEngine::Vector2> jointPoint) override;
    Ref<System::Object> FindNearestLinkPoint(QuarnEngine::Vector2 bridgePoint,
                                             ScriptRuntime::Out<QuarnEngine::Vector2> linkPoint) override;
    // Adds a part at world coordinates (halved into bridge coordinates).
    SCRIPT_HIDDEN Ref<TestBridgePart> AddJoint(QuarnEngine::Vector2 world);
    SCRIPT_HIDDEN Ref<TestBridgePart> AddLink(QuarnEngine::Vector2 worldA, QuarnEngine::Vector2 worldB);

    SCRIPT_HIDDEN std::vector<QuarnEngine::Vector2> joints;
    SCRIPT_HIDDEN std::vector<std::pair<QuarnEngine::Vector2, QuarnEngine::Vector2>> links;
    SCRIPT_HIDDEN std::vector<Ref<TestBridgePart>> jointParts;
    SCRIPT_HIDDEN std::vector<Ref<TestBridgePart>> linkParts;
};

class TestCursor final : public Ostrevan::ExtendedBehaviour, public Brenvik::IControllerCursor
{
    SCRIPT_CLASS(TestCursor, Ostrevan::ExtendedBehaviour)

public:
    bool IsSingletonObject() override { return true; }
    void UpdateCursor(bool skipJoints, float radiusScale) override;
    // What pick answers, null without one.
    Ref<System::Object> TargetAt(QuarnEngine::Vector2 screenPoint) override;
    QuarnEngine::Vector2 get_ScreenPosition() override { return screenPosition; }

    SCRIPT_HIDDEN std::function<Ref<System::Object>(QuarnEngine::Vector2)> pick;
    QuarnEngine::Vector2 screenPosition{};
    int32_t updates = 0;
    bool lastSkipJoints = false;
    float lastRadiusScale = 0.0f;
};
} // namespace GameTests
