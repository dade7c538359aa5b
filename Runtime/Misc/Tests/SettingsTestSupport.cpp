#include "Runtime/Misc/Tests/SettingsTestSupport.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Startup/EngineStartup.h"
#include "Runtime/Misc/Tests/MiscTestClasses.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/SafeBinaryRead.h"

#include <gtest/gtest.h>

#include <cstring>

namespace SettingsTestSupportCpp
{
// The object model (the engine's classes, the settings among them, with their class callbacks, and
// the test components of this binary) and the converting reader's conversions, once per test process.
class Environment : public testing::Environment
{
public:
    void SetUp() override
    {
        StartupOptions options;
        options.registerExtraClasses = &RegisterMiscTestClasses;
        ASSERT_TRUE(RunStartup(StartupStage::ObjectModel, options));
        GetMessageHandler().ResolveCallbacks();
        InitializeSafeBinaryReadConversions();
    }
};

const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);
} // namespace SettingsTestSupportCpp

void SetSettingsInSlot(int32_t slot, Object* object)
{
    SetManagerInContext(slot, object);
}

TypeTreeIterator FindChildNamed(const TypeTreeIterator& parent, const char* name)
{
    for (TypeTreeIterator child = parent.Children(); !child.IsNull(); child = child.Next())
        if (strcmp(child.Name(), name) == 0)
            return child;
    return TypeTreeIterator();
}
