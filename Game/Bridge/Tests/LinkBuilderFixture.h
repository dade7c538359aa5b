#pragma once
// A bridge scene in a building state with a link builder, building settings, an orthographic camera over
// the building plane and a screen of 800 x 800 points: model point (x, y) is screen point
// (400 + 160 x, 400 + 160 y).
#include "Game/Bridge/LinkBuilder.h"
#include "Game/Bridge/Tests/BridgeSceneFixture.h"
#include "Game/BridgeData/BuildingSettings.h"
#include "Game/Tests/BuildingInputTestScripts.h"
#include "Runtime/Camera/Camera.h"

namespace GameTests
{
class LinkBuilderFixture : public BridgeSceneFixture
{
protected:
    void TearDown() override;

public:
    // The scene in kBuilding; the builder is started (type 2 selected).
    void MakeBuilderScene(const std::function<void(Brenvik::BridgeController&)>& configure = {});
    static QuarnEngine::Vector3 ScreenOf(QuarnEngine::Vector2 model);
    // A screen of 800 x 800 pixels with a density, for sizes given in centimetres; gone at tear-down.
    void MakeDeviceScreen();
    // A real joint that stays: an anchored joint at the point.
    Ref<Brenvik::BridgeJoint> Joint(QuarnEngine::Vector2 point);
    // A building cursor on the object whose pick under a screen point is the bridge's nearest real joint
    // within 0.49 model units, else its nearest real link within 0.3.
    static Ref<TestCursor> AddModelCursor(QuarnEngine::GameObject& host);

    Ref<Brenvik::LinkBuilder> m_Builder;
    Ref<Brenvik::BuildingSettings> m_Settings;

private:
    CameraScreenSizeSource m_PreviousScreen{};
    bool m_ScreenSet = false;
    bool m_MadeScreen = false;
};
} // namespace GameTests
