// Brings the object model up once per test process with the test components of this binary
// registered before the numbering, and the message tables resolved.
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Misc/EngineStartup.h"
#include "Runtime/Misc/Tests/ComponentTestClasses.h"

#include <gtest/gtest.h>

namespace MiscTestEnvironment
{
class Environment : public testing::Environment
{
public:
    void SetUp() override
    {
        StartupOptions options;
        options.registerExtraClasses = &RegisterComponentTestClasses;
        ASSERT_TRUE(RunStartup(StartupStage::ObjectModel, options));
        GetMessageHandler().ResolveCallbacks();
    }
};

const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);
} // namespace MiscTestEnvironment
