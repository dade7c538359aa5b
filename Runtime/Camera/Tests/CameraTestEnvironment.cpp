// The camera tests' start-up: the object model with the test GUI element's class, and the message
// callbacks resolved. A binary that links the camera fixtures without this file starts up on its own.
#include "Runtime/Camera/Tests/TestGUIElement.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Startup/EngineStartup.h"

#include <gtest/gtest.h>

// Defined beside the environment that registers it, so every binary with the environment links.
QUARN_IMPLEMENT_OBJECT(TestGUIElement, 940133, "", TypeFlags::None)

void TestGUIElement::RenderGUIElement(const Rectf&, Camera&)
{
    RenderLog().push_back(GetGameObject().GetName());
}

std::vector<std::string>& TestGUIElement::RenderLog()
{
    static std::vector<std::string> log;
    return log;
}

namespace CameraTestEnvironmentCpp
{
class Environment : public testing::Environment
{
public:
    void SetUp() override
    {
        StartupOptions options;
        options.registerExtraClasses = [] { TestGUIElement::RegisterClass("Test"); };
        ASSERT_TRUE(RunStartup(StartupStage::ObjectModel, options));
        GetMessageHandler().ResolveCallbacks();
    }
};

const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);
} // namespace CameraTestEnvironmentCpp
