// Brings up, once per test process, what the serialization tests use the way the player does: the
// object registry, the common-string table, the messages, the end-of-frame queues, the serialization statics
// (caches, rename table), the scalar conversions and the engine classes with the test classes.
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Containers/CommonStringTable.h"
#include "Runtime/Misc/EndOfFrameCallback.h"
#include "Runtime/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTreeCache.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

#include <gtest/gtest.h>

namespace SerializeTestEnvironment
{
class Environment : public testing::Environment
{
public:
    void SetUp() override
    {
        RegisterObjectRegistryStaticInit();
        RegisterCommonStringTable();
        RegisterMessageIdentifiers();
        RegisterMessageHandlerStatic();
        RegisterEndOfFrameCallbackQueue();
        RegisterSerializeStatics();
        InitCleanupRegistry::ExecuteInitializations();
        InitializeSafeBinaryReadConversions();
        RegisterAllClasses();
        RegisterSerializeTestClasses();
        GetTypeManager().InitializeTypes();
        GetMessageHandler().Initialize(Object::GetTypeStatic());
        GetTypeManager().CallInitializeCallbacks();
        GetMessageHandler().ResolveCallbacks();
    }
};

const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);
} // namespace SerializeTestEnvironment
