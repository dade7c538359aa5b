#pragma once
// Shared set-up of the runtime's tests: the runtime starts once per test binary (it is never torn
// down, like the engine's), and every test ends at a safe point.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <gtest/gtest.h>

namespace ScriptRuntimeTests
{
void EnsureRuntime();

class RuntimeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureRuntime();
        ScriptRuntime::DrainDeferredReleases(); // what earlier tests left pending is not this test's
    }
    void TearDown() override
    {
        ScriptRuntime::DrainDeferredReleases();
        ScriptRuntime::CollectGarbage();
    }
};
} // namespace ScriptRuntimeTests
