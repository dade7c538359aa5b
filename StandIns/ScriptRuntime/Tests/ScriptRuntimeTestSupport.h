#pragma once
// Shared set-up of the runtime's tests: the runtime starts once per test binary (it is never torn
// down, like the engine's), and every test ends at a safe point.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

namespace ScriptRuntimeTests
{
void EnsureRuntime();

// A byte array holding the bytes, and the bytes an array holds.
ScriptRuntime::Ref<System::Array<uint8_t>> BytesOf(std::string_view bytes);
std::string TextOf(const ScriptRuntime::Ref<System::Array<uint8_t>>& bytes);
// A script string of UTF-8 text.
ScriptRuntime::Ref<System::String> Text(const char* utf8);

// The full name of the class of the script exception the call raised ("" when none).
std::string RaisedBy(const std::function<void()>& call);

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
