#include "Runtime/Graphics/Tests/GraphicsObjectTestSupport.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Startup/EngineStartup.h"

namespace GraphicsObjectTestSupportCpp
{
class Environment : public testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(RunStartup(StartupStage::ObjectModel));
        GetMessageHandler().ResolveCallbacks();
    }
};

const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);
} // namespace GraphicsObjectTestSupportCpp

// A game object goes with its components: destroyed alone, it would leave its renderers in the
// scene for the next test's cameras to cull and draw.
void GraphicsObjectTest::TearDown()
{
    for (int32_t instanceID : m_Made)
        if (Object* object = InstanceIDToObject(instanceID))
        {
            if (object->Is<GameObject>())
                DestroyObjectHighLevel(object);
            else
                DestroySingleObject(object);
        }
    m_Made.clear();
}
