#pragma once
// A scene for the input tests: the input-state layer on one object (the three hubs, the keyboard's
// last; the settings with every category on; the keyboard and mouse dispatcher; the game pad manager)
// and the input mode controller, with the device profile's desktop switch as the test asks (on unless
// it says otherwise). Receivers are made disabled; the test enables them.
#include "Game/Input/InputModeController.h"
#include "Game/Tests/InputTestScripts.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "StandIns/UIKit/TouchScript.h"

#include <string>
#include <vector>

namespace GameTests
{
using Lines = std::vector<std::string>;

class InputSceneFixture : public SimulationSceneFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

public:
    static void SetDesktop(bool desktop);
    // A touch script's lines as the shell delivers them: pad lines drive its game controllers, which
    // each frame reads (UpdateGameControllers, after the frame's touches).
    static TouchScriptDeliveries Deliveries();
    // The input-state layer of this scene on a new object of the scene, and its clearing at tear-down.
    static Ref<QuarnEngine::GameObject> MakeInputLayer(SimulationSceneFixture& scene);
    static void ClearInputLayer();
    // A disabled receiver on its own object.
    Ref<RecordingReceiver> MakeReceiver(const char* name);

    Ref<QuarnEngine::GameObject> m_Layer;
    Ref<Brenvik::InputModeController> m_Mode;
};
} // namespace GameTests
