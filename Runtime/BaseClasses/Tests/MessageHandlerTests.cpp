/*
 * Takes a MessageHandler through its cycle: callbacks are registered for numbered messages,
 * resolved into a table, looked up or called by class index and message ID, and dropped by a
 * clean-up. The stub callbacks append a word to the shared s_Calls, from which a test reads which
 * of them ran and in what order. The fixture resets that shared state and gives the handler five
 * messages with different options. Registrations have no effect on lookups until ResolveCallbacks
 * has run, so the order register, resolve, ask matters in every test here.
 */
#include "Runtime/BaseClasses/MessageHandler.h"

#include "Runtime/BaseClasses/MessageParameterTypes.h"
#include "Runtime/BaseClasses/Tests/ObjectModelTestSupport.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace MessageHandlerTestsCpp
{
// Compared as a whole list, so one call too many fails a test just as a missing one does.
std::vector<std::string> s_Calls;

// The stubs ignore their receiver and data, which is why several tests can dispatch with a null
// receiver.
void BaseHandler(Object*, int32_t, MessageData*)
{
    s_Calls.push_back("base");
}
void DerivedHandler(Object*, int32_t, MessageData*)
{
    s_Calls.push_back("derived");
}
void GeneralHandler(Object*, int32_t, MessageData*)
{
    s_Calls.push_back("general");
}
bool s_CanHandleAnswer = false;
// Records the question before answering, so a refusal by the query can be told from a refusal made
// without asking it.
bool CanHandle(Object*, int32_t, MessageData*, const MessageIdentifier*)
{
    s_Calls.push_back("query");
    return s_CanHandleAnswer;
}

uint32_t IndexOf(const TypeRecord* type)
{
    return type->typeIndex;
}

// A private handler over a private list of messages, so each test numbers and resolves its own.
class MessageHandlerTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        // Both are globals that outlive the fixture, so calls or an answer left by one test would
        // otherwise show up in the next.
        s_Calls.clear();
        s_CanHandleAnswer = false;
        for (MessageIdentifier* m : {&m_Plain, &m_Script, &m_ScriptNotDisabled, &m_Early, &m_Float})
            m_Messages.push_back(m);
        // Gives the messages the IDs that registration and lookup depend on, so it has to follow
        // the filling of the list and precede any registration.
        m_Handler.Initialize(Object::GetTypeStatic(), m_Messages);
    }

    MessageIdentifier m_Plain{"OnTestPlain"};
    MessageIdentifier m_Script{"OnTestScript", MessageIdentifier::kSendToScripts};
    MessageIdentifier m_ScriptNotDisabled{"OnTestScriptNotDisabled",
                                          MessageIdentifier::kSendToScriptsDontSendToDisabled};
    MessageIdentifier m_Early{"OnTestEarly", MessageIdentifier::kEarlyMessage};
    // The only message here with a parameter: a handler for it must be registered with the same
    // type record, while the others are registered with null.
    MessageIdentifier m_Float{"OnTestFloat", MessageIdentifier::kNoOptions,
                              GetMessageParameterType(MessageParameterTypeID::Float)};
    // Holds pointers to the identifiers above and is handed to the handler below. Members are
    // destroyed in reverse order, so the handler goes first, then the list, then the messages.
    MessageList m_Messages{kMemTempAlloc};
    MessageHandler m_Handler{kMemTempAlloc};
};
} // namespace MessageHandlerTestsCpp

using MessageHandlerTestsCpp::MessageHandlerTest;

TEST_F(MessageHandlerTest, DerivedClassUsesItsBaseHandlerWhenItRegistersNoneItself)
{
    using namespace MessageHandlerTestsCpp;
    m_Handler.RegisterMessageCallback(RecorderComponent::GetTypeStatic(), m_Plain, &BaseHandler, nullptr);
    // Inheritance is worked out here: the derived class has no registration of its own and
    // receives the entry of its base.
    m_Handler.ResolveCallbacks();

    const uint32_t derived = IndexOf(DerivedRecorderComponent::GetTypeStatic());
    EXPECT_TRUE(m_Handler.HasMessageCallback(IndexOf(RecorderComponent::GetTypeStatic()), m_Plain.messageID));
    EXPECT_TRUE(m_Handler.HasMessageCallback(derived, m_Plain.messageID));
    // SilentComponent has neither a handler of its own nor one to inherit, and the next check
    // shows that inheriting one message brings no support for another.
    EXPECT_FALSE(m_Handler.HasMessageCallback(IndexOf(SilentComponent::GetTypeStatic()), m_Plain.messageID));
    EXPECT_FALSE(m_Handler.HasMessageCallback(derived, m_Script.messageID));

    DerivedRecorderComponent* receiver = Produce<DerivedRecorderComponent>();
    MessageData data;
    m_Handler.HandleMessage(receiver, derived, m_Plain.messageID, data);
    EXPECT_EQ(s_Calls, std::vector<std::string>{"base"});
}

TEST_F(MessageHandlerTest, OwnHandlerWinsOverInheritedOneWhenBothRegistered)
{
    using namespace MessageHandlerTestsCpp;
    m_Handler.RegisterMessageCallback(RecorderComponent::GetTypeStatic(), m_Plain, &BaseHandler, nullptr);
    m_Handler.RegisterMessageCallback(DerivedRecorderComponent::GetTypeStatic(), m_Plain, &DerivedHandler, nullptr);
    m_Handler.ResolveCallbacks();

    MessageData data;
    // The handler is chosen by the class index passed in, not by looking at the receiver, so the
    // same message gives "derived" for one index and "base" for the other.
    m_Handler.HandleMessage(nullptr, IndexOf(DerivedRecorderComponent::GetTypeStatic()), m_Plain.messageID, data);
    m_Handler.HandleMessage(nullptr, IndexOf(RecorderComponent::GetTypeStatic()), m_Plain.messageID, data);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"derived", "base"}));
}

// A mismatched parameter type is not refused at registration; the handler is dropped, with a log
// entry, when the table is built.
TEST_F(MessageHandlerTest, HandlerWithAnotherParameterTypeIsLoggedAndUnusedWhenResolved)
{
    using namespace MessageHandlerTestsCpp;
    struct Case
    {
        MessageParameterTypeID registered;
        bool supported;
    };
    const Case cases[] = {{MessageParameterTypeID::Float, true}, {MessageParameterTypeID::Int, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(GetMessageParameterType(c.registered)->name);
        // A new handler for each case, so that the float registration of the first case cannot
        // answer for the int one of the second.
        MessageHandler handler(kMemTempAlloc);
        handler.Initialize(Object::GetTypeStatic(), m_Messages);
        handler.RegisterMessageCallback(RecorderComponent::GetTypeStatic(), m_Float, &BaseHandler,
                                        GetMessageParameterType(c.registered));
        // Starts after the registration, so what it captures comes from resolving.
        LogCapture log;
        handler.ResolveCallbacks();

        const uint32_t recorder = IndexOf(RecorderComponent::GetTypeStatic());
        EXPECT_EQ(handler.HasMessageCallback(recorder, m_Float.messageID), c.supported);
        // The registered type is named first and the message's own second, hence "int != float"
        // for the second case. The first case searches for the same text and must not find it.
        const std::string expected =
            "The message: OnTestFloat in the class with type index: " + std::to_string(recorder) +
            " uses a parameter type that is different from the message's parameter type: "
            "int != float.";
        EXPECT_EQ(log.HasEntryContaining(expected.c_str()), !c.supported);
    }
}

TEST_F(MessageHandlerTest, GeneralHandlerSupportsOnlyScriptMessagesWhenNoSpecificHandlerExists)
{
    using namespace MessageHandlerTestsCpp;
    m_Handler.RegisterAllMessagesCallback(ScriptLikeComponent::GetTypeStatic(), &GeneralHandler, &CanHandle);
    m_Handler.ResolveCallbacks();

    const uint32_t scriptLike = IndexOf(ScriptLikeComponent::GetTypeStatic());
    struct Case
    {
        const MessageIdentifier& message;
        bool supported;
    };
    // Only the two messages with a send-to-scripts option are taken; being an early message is not
    // enough.
    const Case cases[] = {{m_Plain, false}, {m_Script, true}, {m_ScriptNotDisabled, true}, {m_Early, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message.messageName);
        EXPECT_EQ(m_Handler.HasMessageCallback(scriptLike, c.message.messageID), c.supported);
    }
    MessageData data;
    m_Handler.HandleMessage(nullptr, scriptLike, m_Script.messageID, data);
    // A lone "general" also shows that dispatch does not consult CanHandle: there is no "query"
    // before it, and its answer at this point is false.
    EXPECT_EQ(s_Calls, std::vector<std::string>{"general"});
}

TEST_F(MessageHandlerTest, GeneralHandlerTakesOnlyDeclaredScriptMessagesWhenLimited)
{
    using namespace MessageHandlerTestsCpp;
    m_Handler.RegisterAllMessagesCallback(RecorderComponent::GetTypeStatic(), &GeneralHandler, &CanHandle);
    m_Handler.RegisterAllMessagesCallback(ScriptLikeComponent::GetTypeStatic(), &GeneralHandler, &CanHandle);
    m_Handler.RegisterMessageCallback(RecorderComponent::GetTypeStatic(), m_Plain, &BaseHandler, nullptr);
    // Narrows only what the general handler takes for this class. ScriptLikeComponent uses the
    // same function but keeps taking every script message.
    m_Handler.LimitGeneralHandlerToDeclaredMessages(RecorderComponent::GetTypeStatic());
    m_Handler.DeclareScriptMessage(m_ScriptNotDisabled.messageID); // before the table is built
    m_Handler.ResolveCallbacks();
    const uint32_t recorder = IndexOf(RecorderComponent::GetTypeStatic());
    const uint32_t derived = IndexOf(DerivedRecorderComponent::GetTypeStatic());

    // Goes to scripts but has not been declared yet, so the limit keeps it out until the
    // declaration further down.
    EXPECT_FALSE(m_Handler.HasMessageCallback(recorder, m_Script.messageID));
    EXPECT_TRUE(m_Handler.HasMessageCallback(recorder, m_ScriptNotDisabled.messageID));
    EXPECT_TRUE(m_Handler.HasMessageCallback(recorder, m_Plain.messageID)); // its own handler decides
    // Another class's general handler, not limited, still takes every script message.
    EXPECT_TRUE(m_Handler.HasMessageCallback(IndexOf(ScriptLikeComponent::GetTypeStatic()), m_Script.messageID));

    // A declaration after the table was built reaches the class and the classes inheriting its
    // general handler; a message that does not go to scripts stays out.
    m_Handler.DeclareScriptMessage(m_Script.messageID);
    // Early only, with no script option, so declaring it must change nothing.
    m_Handler.DeclareScriptMessage(m_Early.messageID);
    for (uint32_t classIndex : {recorder, derived})
    {
        SCOPED_TRACE(classIndex);
        EXPECT_TRUE(m_Handler.HasMessageCallback(classIndex, m_Script.messageID));
        EXPECT_FALSE(m_Handler.HasMessageCallback(classIndex, m_Early.messageID));
    }
    // A declaration only widens an existing general handler; a class without one gains nothing.
    EXPECT_FALSE(m_Handler.HasMessageCallback(IndexOf(SilentComponent::GetTypeStatic()), m_Script.messageID));

    // Declarations outlive a clean-up: the script classes that made them may too.
    m_Handler.Cleanup();
    // The clean-up dropped the registrations, so they are made again, but neither message is
    // declared again. Declarations are made by message ID, so the same list is passed to number
    // the messages alike.
    m_Handler.Initialize(Object::GetTypeStatic(), m_Messages);
    m_Handler.RegisterAllMessagesCallback(RecorderComponent::GetTypeStatic(), &GeneralHandler, &CanHandle);
    m_Handler.LimitGeneralHandlerToDeclaredMessages(RecorderComponent::GetTypeStatic());
    m_Handler.ResolveCallbacks();
    EXPECT_TRUE(m_Handler.HasMessageCallback(recorder, m_Script.messageID));
    EXPECT_TRUE(m_Handler.HasMessageCallback(recorder, m_ScriptNotDisabled.messageID));
}

// HasAnyMessageCallback answers for a message across all classes, so one class with a handler is
// enough.
TEST_F(MessageHandlerTest, AnyHandlerAnswersPerMessageWhenResolvedAndDeclared)
{
    using namespace MessageHandlerTestsCpp;
    m_Handler.RegisterAllMessagesCallback(RecorderComponent::GetTypeStatic(), &GeneralHandler, &CanHandle);
    m_Handler.RegisterMessageCallback(SilentComponent::GetTypeStatic(), m_Float, &BaseHandler,
                                      GetMessageParameterType(MessageParameterTypeID::Float));
    m_Handler.LimitGeneralHandlerToDeclaredMessages(RecorderComponent::GetTypeStatic());
    EXPECT_FALSE(m_Handler.HasAnyMessageCallback(m_Float.messageID)); // nothing before the table
    m_Handler.ResolveCallbacks();

    struct Case
    {
        const MessageIdentifier& message;
        bool handled;
    };
    // The float message is handled through SilentComponent's own registration. The script message
    // is not, because the only general handler is limited and nothing has been declared.
    const Case cases[] = {{m_Plain, false}, {m_Script, false}, {m_Early, false}, {m_Float, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message.messageName);
        EXPECT_EQ(m_Handler.HasAnyMessageCallback(c.message.messageID), c.handled);
    }
    // The answer across classes must follow a declaration made after resolving, without a second
    // ResolveCallbacks.
    m_Handler.DeclareScriptMessage(m_Script.messageID);
    EXPECT_TRUE(m_Handler.HasAnyMessageCallback(m_Script.messageID));
    m_Handler.Cleanup();
    EXPECT_FALSE(m_Handler.HasAnyMessageCallback(m_Float.messageID));
}

TEST_F(MessageHandlerTest, WillHandleMessageAsksTheQueryOnlyWhenTheGeneralHandlerWouldTakeIt)
{
    using namespace MessageHandlerTestsCpp;
    m_Handler.RegisterAllMessagesCallback(ScriptLikeComponent::GetTypeStatic(), &GeneralHandler, &CanHandle);
    m_Handler.RegisterMessageCallback(ScriptLikeComponent::GetTypeStatic(), m_Plain, &BaseHandler, nullptr);
    m_Handler.ResolveCallbacks();
    const uint32_t scriptLike = IndexOf(ScriptLikeComponent::GetTypeStatic());

    // A specific handler answers without the query; a message that does not go to scripts is
    // refused without it.
    EXPECT_TRUE(m_Handler.WillHandleMessage(nullptr, scriptLike, m_Plain));
    EXPECT_FALSE(m_Handler.WillHandleMessage(nullptr, scriptLike, m_Early));
    // Still empty, so one yes and one no were both given without calling CanHandle.
    EXPECT_TRUE(s_Calls.empty());

    // With the general handler in charge, the result is whatever the query returns at that moment.
    for (bool answer : {false, true})
    {
        s_CanHandleAnswer = answer;
        EXPECT_EQ(m_Handler.WillHandleMessage(nullptr, scriptLike, m_Script), answer);
    }
    // Two questions give two "query" entries, so the first answer is not reused, and asking never
    // runs the general handler itself.
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"query", "query"}));
}

TEST_F(MessageHandlerTest, NothingIsSupportedWhenNotResolvedOrCleanedUp)
{
    using namespace MessageHandlerTestsCpp;
    const uint32_t recorder = IndexOf(RecorderComponent::GetTypeStatic());
    m_Handler.RegisterMessageCallback(RecorderComponent::GetTypeStatic(), m_Plain, &BaseHandler, nullptr);
    // The registration was accepted but is not visible before the table exists.
    EXPECT_FALSE(m_Handler.HasMessageCallback(recorder, m_Plain.messageID));
    m_Handler.ResolveCallbacks();
    EXPECT_TRUE(m_Handler.HasMessageCallback(recorder, m_Plain.messageID));
    m_Handler.Cleanup();
    // The same class index and message ID that succeeded before must now give false, although the
    // handler no longer has any classes to index.
    EXPECT_FALSE(m_Handler.HasMessageCallback(recorder, m_Plain.messageID));
    EXPECT_EQ(m_Handler.GetClassCount(), 0u);
}

TEST_F(MessageHandlerTest, RegistrationIsRefusedWhenTheMessageIsNotNumbered)
{
    using namespace MessageHandlerTestsCpp;
    // Not in m_Messages, so Initialize never gave it an ID.
    MessageIdentifier unnumbered("OnTestUnnumbered");
    LogCapture log;
    m_Handler.RegisterMessageCallback(RecorderComponent::GetTypeStatic(), unnumbered, &BaseHandler, nullptr);
    EXPECT_TRUE(log.HasEntryContaining(
        "Message handler for OnTestUnnumbered registered before the class or the message was numbered."));
    m_Handler.ResolveCallbacks();
    // Goes through every ID of the list, to show that the refused callback was not filed under
    // some other message.
    for (int32_t id = 0; id < static_cast<int32_t>(m_Messages.size()); ++id)
        EXPECT_FALSE(m_Handler.HasMessageCallback(IndexOf(RecorderComponent::GetTypeStatic()), id));
}
