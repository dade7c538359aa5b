#pragma once
// Script-side assertions ("QuarnEngine.Assertions"): a failed check raises AssertionException while
// Assert.raiseExceptions is true (the default), else it is logged as an assertion through Debug.
// Any thread.
#include "ScriptAPI/Core/Object.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine::Assertions
{
class AssertionException final : public System::Exception
{
    SCRIPT_CLASS(AssertionException, System::Exception)

public:
    void Ctor(ScriptRuntime::Ref<System::String> message, ScriptRuntime::Ref<System::String> userMessage);
    // The message, then a line feed and the user message when there is one.
    ScriptRuntime::Ref<System::String> GetMessage() override;

private:
    ScriptRuntime::Ref<System::String> m_UserMessage;
};

class Assert final : public System::Object
{
    SCRIPT_CLASS(Assert, System::Object)

public:
    static void Fail(ScriptRuntime::Ref<System::String> message, ScriptRuntime::Ref<System::String> userMessage);
    // Engine objects compare as engine objects (a destroyed object equals null).
    static void AreEqual(ScriptRuntime::Ref<QuarnEngine::Object> expected, ScriptRuntime::Ref<QuarnEngine::Object> actual,
                         ScriptRuntime::Ref<System::String> message);
    static void AreEqual(int32_t expected, int32_t actual);

    static inline bool raiseExceptions = true;
};

// The texts of failed assertions.
class AssertionMessageUtil final : public System::Object
{
    SCRIPT_CLASS(AssertionMessageUtil, System::Object)

public:
    static ScriptRuntime::Ref<System::String> GetMessage(ScriptRuntime::Ref<System::String> failureMessage);
    static ScriptRuntime::Ref<System::String> GetMessage(ScriptRuntime::Ref<System::String> failureMessage,
                                                         ScriptRuntime::Ref<System::String> expected);
    static ScriptRuntime::Ref<System::String> GetEqualityMessage(ScriptRuntime::Ref<System::Object> actual,
                                                                 ScriptRuntime::Ref<System::Object> expected,
                                                                 bool expectEqual);
};
} // namespace QuarnEngine::Assertions
