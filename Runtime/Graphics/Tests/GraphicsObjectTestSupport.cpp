#include "Runtime/Graphics/Tests/GraphicsObjectTestSupport.h"

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Misc/EngineStartup.h"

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

void GraphicsObjectTest::TearDown()
{
    for (int32_t instanceID : m_Made)
        if (Object* object = InstanceIDToObject(instanceID))
            DestroySingleObject(object);
    m_Made.clear();
}
