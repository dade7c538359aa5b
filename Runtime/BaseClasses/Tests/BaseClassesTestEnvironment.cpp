// Brings the object model up once per test process (death-test children included, since the
// "threadsafe" style re-runs the binary) through the start-up table: the engine's class list and
// the test classes of the object model and serialization tests, then the numbering, the class
// callbacks and the message tables; then the converting reader's scalar conversions, the
// asynchronous reads and the awake-order table. Every class
// that a test of this binary instantiates must be registered here, before InitializeTypes, which
// runs only once. Nothing here may create objects: the instance-ID tests expect the counter
// untouched.
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Tests/TestObjects.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Startup/EngineStartup.h"
#include "Runtime/BaseClasses/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/BaseClasses/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/BaseClasses/Serialize/Tests/SerializedFileTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/SafeBinaryRead.h"

#include <gtest/gtest.h>

namespace BaseClassesTestEnvironment
{
class Environment : public testing::Environment
{
public:
    void SetUp() override
    {
        StartupOptions options;
        options.registerExtraClasses = [] {
            RegisterTestObjectClasses();
            RegisterSerializeTestClasses();
            RegisterSerializedFileTestClasses();
        };
        ASSERT_TRUE(RunStartup(StartupStage::ObjectModel, options));
        GetMessageHandler().ResolveCallbacks();
        InitializeSafeBinaryReadConversions();
        // Serialized files are read through the asynchronous reads; the persistent manager's tests
        // create and destroy the manager themselves.
        InitializeAsyncReadManager();
        SetupAwakeOrderTable();
    }
};

// Environments are owned by GoogleTest once added.
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);
} // namespace BaseClassesTestEnvironment
