#include "Runtime/BaseClasses/MessageIdentifier.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"

#include <algorithm>
#include <cstring>

namespace MessageIdentifierCpp
{
MessageList* s_MessageList = nullptr;
int32_t s_EarlyMessageCount = 0;
InitCleanupNode s_ListNode;

// Order -1: the list exists before any order-0 identifier appends itself.
constexpr int32_t kListCreationOrder = -1;

void CreateMessageList(void*)
{
    if (s_MessageList == nullptr)
        s_MessageList = QUARN_NEW_ARGS(MessageList, kMemPermanent, kMemDynamicArray);
}

void DestroyMessageList(void*)
{
    QUARN_DELETE(s_MessageList, kMemPermanent);
    s_MessageList = nullptr;
    s_EarlyMessageCount = 0;
}

void AppendIdentifier(void* userData)
{
    // An identifier registered after the list was freed (or before it exists) has nowhere to go;
    // the list's own step runs first in every pass, so this only guards misuse.
    if (s_MessageList != nullptr)
        s_MessageList->push_back(static_cast<MessageIdentifier*>(userData));
}

bool SameText(const char* a, const char* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return std::strcmp(a, b) == 0;
}

void ReportConflicts(const MessageIdentifier& first, const MessageIdentifier& later)
{
    // The handler tables hold one parameter type per message ID, so every declaration of a name
    // must agree; the duplicate still keeps an ID of its own.
    core::string text(kMemTempAlloc);
    if (later.parameterType != first.parameterType)
    {
        text = "There are conflicting definitions of the message: ";
        text += later.messageName;
        text += ". The parameter of one message has to be the same across all definitions of that message.";
        ErrorString(text.c_str());
    }
    if (!SameText(later.scriptParameterClassName, first.scriptParameterClassName))
    {
        text = "There are conflicting definitions of the message: ";
        text += later.messageName;
        text += ". The parameter of one message has to be the same across all definitions of that message.";
        ErrorString(text.c_str());
    }
    if (later.options != first.options)
    {
        text = "There are conflicting options of the message: ";
        text += later.messageName;
        ErrorString(text.c_str());
    }
}
} // namespace MessageIdentifierCpp

MessageIdentifier::MessageIdentifier(const char* name, int32_t inOptions, const TypeRecord* inParameterType,
                                     const char* inScriptParameterClassName)
    : messageName(name), scriptParameterClassName(inScriptParameterClassName), parameterType(inParameterType),
      options(inOptions)
{
}

void MessageIdentifier::Register(InitCleanupRegistry& registry)
{
    if (!registry.Contains(m_RegistrationNode))
        registry.AddNode(m_RegistrationNode, &MessageIdentifierCpp::AppendIdentifier, nullptr,
                         InitCleanupRegistry::kDefaultOrder, this);
}

void RegisterMessageListStaticInit(InitCleanupRegistry& registry)
{
    using namespace MessageIdentifierCpp;
    if (!registry.Contains(s_ListNode))
        registry.AddNode(s_ListNode, &CreateMessageList, &DestroyMessageList, kListCreationOrder, nullptr);
}

MessageList* GetMessageListPtr()
{
    return MessageIdentifierCpp::s_MessageList;
}

MessageList& GetMessageList()
{
    return *MessageIdentifierCpp::s_MessageList;
}

MessageIdentifier& GetMessageIdentifier(int32_t messageID)
{
    return *(*MessageIdentifierCpp::s_MessageList)[static_cast<size_t>(messageID)];
}

int32_t GetEarlyMessageCount()
{
    return MessageIdentifierCpp::s_EarlyMessageCount;
}

void SetEarlyMessageCount(int32_t count)
{
    MessageIdentifierCpp::s_EarlyMessageCount = count;
}

int32_t NumberMessages(MessageList& messages)
{
    // Conflicts are judged against the first declaration seen with each name, in append order.
    for (size_t i = 0; i < messages.size(); ++i)
    {
        for (size_t j = 0; j < i; ++j)
        {
            if (std::strcmp(messages[j]->messageName, messages[i]->messageName) == 0)
            {
                MessageIdentifierCpp::ReportConflicts(*messages[j], *messages[i]);
                break;
            }
        }
    }

    // Stable, so duplicates of one name keep their append order.
    std::stable_sort(messages.begin(), messages.end(),
                     [](const MessageIdentifier* a, const MessageIdentifier* b)
                     {
                         const bool aEarly = a->HasOption(MessageIdentifier::kEarlyMessage);
                         const bool bEarly = b->HasOption(MessageIdentifier::kEarlyMessage);
                         if (aEarly != bEarly)
                             return aEarly;
                         return std::strcmp(a->messageName, b->messageName) < 0;
                     });

    int32_t earlyCount = 0;
    for (size_t i = 0; i < messages.size(); ++i)
    {
        messages[i]->messageID = static_cast<int32_t>(i);
        if (messages[i]->HasOption(MessageIdentifier::kEarlyMessage))
            ++earlyCount;
    }
    // Early messages past bit 31 cannot be represented in a game object's mask; senders that
    // test the mask would never see the components that want them.
    QUARN_FAIL_RETURN_IF(
        earlyCount > MessageIdentifier::kMaxEarlyMessages, earlyCount,
        "More early messages are declared than a game object's 32-bit supported-messages mask can hold.");
    return earlyCount;
}
