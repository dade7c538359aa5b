/*
 * Checks values and turns a mismatch into either an AssertionException or a logged assertion. The
 * AreEqual overloads build their text through AssertionMessageUtil only once a check has failed,
 * then hand it to Fail, which picks the outcome from the shared raiseExceptions flag.
 */
#include "ScriptAPI/Core/Assert.h"

#include "ScriptAPI/Core/Debug.h"

namespace QuarnEngine::Assertions
{
using ScriptRuntime::Ref;

void AssertionException::Ctor(Ref<System::String> message, Ref<System::String> userMessage)
{
    System::Exception::Ctor(message);
    // Kept apart from the base message, so GetMessage can join the two on demand and leave out the
    // line break when there is no user message.
    m_UserMessage = userMessage;
}

Ref<System::String> AssertionException::GetMessage()
{
    Ref<System::String> message = System::Exception::GetMessage();
    if (m_UserMessage.IsNull())
        return message;
    Ref<System::String> withBreak = System::String::Concat(message.Get(), SCRIPT_STR("\n").Get());
    return System::String::Concat(withBreak.Get(), m_UserMessage.Get());
}

void Assert::Fail(Ref<System::String> message, Ref<System::String> userMessage)
{
    // The code below serves the case where raiseExceptions is false. The exception receives both
    // texts untouched, so the default text further down applies only to logging.
    if (raiseExceptions)
        ScriptRuntime::Raise(ScriptRuntime::New<AssertionException>(message, userMessage));
    if (message.IsNull())
        message = SCRIPT_STR("Assertion has failed\n");
    // In the log the user message comes first, the reverse of AssertionException::GetMessage. A
    // user message "Lives" with a null message logs "Lives", a line feed, then "Assertion has
    // failed" and another line feed.
    if (!userMessage.IsNull())
        message = System::String::Concat(System::String::Concat(userMessage.Get(), SCRIPT_STR("\n").Get()).Get(),
                                         message.Get());
    Debug::LogAssertion(Ref<System::Object>(message));
}

void Assert::AreEqual(Ref<QuarnEngine::Object> expected, Ref<QuarnEngine::Object> actual, Ref<System::String> message)
{
    // The comparison uses the engine object type; the casts to System::Object below serve only to
    // format the message.
    if (expected != actual)
        Fail(AssertionMessageUtil::GetEqualityMessage(Ref<System::Object>(actual), Ref<System::Object>(expected), true),
             message);
}

void Assert::AreEqual(int32_t expected, int32_t actual)
{
    if (expected == actual)
        return;
    // Boxing happens only after a mismatch. The helper takes actual before expected, the reverse
    // of this method's own order.
    Fail(AssertionMessageUtil::GetEqualityMessage(ScriptRuntime::Box(actual), ScriptRuntime::Box(expected), true),
         Ref<System::String>());
}

Ref<System::String> AssertionMessageUtil::GetMessage(Ref<System::String> failureMessage)
{
    return System::String::Concat(SCRIPT_STR("Assertion failure. ").Get(), failureMessage.Get());
}

Ref<System::String> AssertionMessageUtil::GetMessage(Ref<System::String> failureMessage, Ref<System::String> expected)
{
    Ref<System::Array<System::Object>> args = System::Array<System::Object>::New(3);
    (*args)[0] = Ref<System::Object>(failureMessage);
    (*args)[1] = Ref<System::Object>(SCRIPT_STR("\n"));
    (*args)[2] = Ref<System::Object>(expected);
    // The one-argument overload adds the "Assertion failure. " prefix, so it appears once in the
    // finished text.
    return GetMessage(ScriptRuntime::FormatComposite(SCRIPT_STR("{0}{1}Expected: {2}").Get(), args.Get()));
}

Ref<System::String> AssertionMessageUtil::GetEqualityMessage(Ref<System::Object> actual, Ref<System::Object> expected,
                                                             bool expectEqual)
{
    Ref<System::Array<System::Object>> args = System::Array<System::Object>::New(3);
    (*args)[0] = actual;
    (*args)[1] = expected;
    (*args)[2] = Ref<System::Object>(expectEqual ? SCRIPT_STR("==") : SCRIPT_STR("!="));
    // The operator is argument 2 but is printed in the middle. AreEqual(3, 5) gives "5 == 3" here,
    // and the full text reads "Assertion failure. Values are not equal." followed on the next line
    // by "Expected: 5 == 3".
    Ref<System::String> comparison = ScriptRuntime::FormatComposite(SCRIPT_STR("{0} {2} {1}").Get(), args.Get());
    return GetMessage(expectEqual ? SCRIPT_STR("Values are not equal.") : SCRIPT_STR("Values are equal."), comparison);
}
} // namespace QuarnEngine::Assertions
