#pragma once
// A level scene for the bridge's tests, built in code: the simulation (world owner and stepper), a state
// broadcaster, the controller's companions (undo history, overlay, level data, camera rays), inactive joint
// and link prefabs with rigid bodies, and the bridge controller, initialised over a few frames. The bridge's
// containers, pools and recorded sounds are cleared after each test.
#include "Game/Bridge/BridgeController.h"
#include "Game/Bridge/BridgeJoint.h"
#include "Game/Bridge/BridgeLink.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Game/Tests/SimulationSceneFixture.h"

#include <functional>

class TagManager;

namespace GameTests
{
class BridgeSceneFixture : public SimulationSceneFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

public:
    // The scene; configure runs on the controller before it wakes (settings, stored time scale).
    void MakeBridgeScene(const std::function<void(Brenvik::BridgeController&)>& configure = {});
    // A joint prefab and a link prefab, inactive, each with a kinematic rigid body.
    Ref<QuarnEngine::GameObject> MakePrefab(const char* name, bool joint);
    // Builds the physics world, so the elements get bodies.
    void StartWorld();
    Ref<Brenvik::BridgeLink> Link(Brenvik::LinkType type, QuarnEngine::Vector2 a, QuarnEngine::Vector2 b);

    Ref<Brenvik::StateBroadcaster> m_Broadcaster;
    TagManager* m_Tags = nullptr; // layer names for the links
    Ref<Brenvik::BridgeController> m_Controller;
};
} // namespace GameTests
