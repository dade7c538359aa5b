/*
 * Feeds the engine a clock that moves only through FakeEngineClock, and registers the per-process
 * setup that the object-based tests rely on. The reading is one static shared by all fixtures, so
 * constructing another FakeEngineClock sets it back to 1000. The constructor saves the previous
 * source and the destructor restores it, so nested fixtures must end in reverse order.
 */
#include "Runtime/Input/Tests/InputTestSupport.h"

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Object.h"
#include "Startup/EngineStartup.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/SafeBinaryRead.h"

#include <gtest/gtest.h>

namespace InputTestSupportCpp
{
double s_Now = 0.0;

double ReadFakeClock(void*)
{
    return s_Now;
}
const EngineClockSource s_FakeClock{&ReadFakeClock, nullptr};

// The object model (the engine's classes, the managers among them) and the converting reader's
// conversions, once per test process.
class Environment : public testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(RunStartup(StartupStage::ObjectModel));
        GetMessageHandler().ResolveCallbacks();
        InitializeSafeBinaryReadConversions();
    }
};

// Registered during static initialisation, so gtest runs SetUp before the first test. Gtest owns
// the environment and deletes it.
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);
} // namespace InputTestSupportCpp

FakeEngineClock::FakeEngineClock()
{
    InputTestSupportCpp::s_Now = 1000.0;
    m_Previous = SetEngineClockSource(&InputTestSupportCpp::s_FakeClock);
}

FakeEngineClock::~FakeEngineClock()
{
    SetEngineClockSource(m_Previous);
}

void FakeEngineClock::Advance(double seconds)
{
    InputTestSupportCpp::s_Now += seconds;
}

double FakeEngineClock::Now() const
{
    return InputTestSupportCpp::s_Now;
}
