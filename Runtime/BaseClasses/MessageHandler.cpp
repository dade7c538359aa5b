/*
 * Builds per-class tables of message handlers and answers sends from them. Registration fills one
 * entry per class; ResolveCallbacks then copies inherited handlers down the class tree and
 * condenses the result into two bit tables, which senders test before HandleMessage picks the
 * function. Class indices and message IDs index these tables, so both must be numbered before
 * anything registers. After the build, DeclareScriptMessage may still set bits from another
 * thread, but it clears none.
 */
#include "Runtime/BaseClasses/MessageHandler.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <algorithm>

namespace MessageHandlerCpp
{
RuntimeStatic<MessageHandler> s_MessageHandler(kMemPermanent);

// Only grows, so handlers already stored at higher IDs survive a smaller request; the new slots
// are null, which reads as no handler.
template <class T> void GrowWithNulls(dynamic_array<T>& table, size_t size)
{
    if (table.size() < size)
        table.resize(size, T());
}
} // namespace MessageHandlerCpp

MessageHandler::MessageHandler(MemLabelId label)
    : m_Label(label), m_Entries(label), m_Supported(label), m_HandledByAny(label), m_GeneralHandlerClasses(label)
{
}

MessageHandler::~MessageHandler()
{
    FreeEntries();
}

void MessageHandler::Initialize(const TypeRecord* rootType)
{
    MessageList* messages = GetMessageListPtr();
    // Null when the start-up pass has not created the list: no message can be numbered or sent.
    QUARN_FAIL_RETURN_VOID_IF(messages == nullptr,
                              "MessageHandler::Initialize ran before the message list was created.");
    m_RootType = rootType;
    m_Messages = messages;
    SetEarlyMessageCount(NumberMessages(*messages));
}

void MessageHandler::Initialize(const TypeRecord* rootType, MessageList& messages)
{
    m_RootType = rootType;
    m_Messages = &messages;
    NumberMessages(messages);
}

MessageHandler::ClassEntry* MessageHandler::EnsureEntry(uint32_t classIndex)
{
    size_t needed = static_cast<size_t>(classIndex) + 1;
    // Covers the root's whole index range at once, so later classes under the root need no further
    // growth: with the root at index 0 and a span of 300, class 12 sizes the array to 300 rather
    // than 13.
    if (m_RootType != nullptr && m_RootType->typeSpan > 0)
        needed = std::max(needed, static_cast<size_t>(m_RootType->typeIndex) + m_RootType->typeSpan);
    MessageHandlerCpp::GrowWithNulls(m_Entries, needed);
    ClassEntry*& entry = m_Entries[classIndex];
    if (entry == nullptr)
        entry = QUARN_NEW_ARGS(ClassEntry, m_Label, m_Label);
    return entry;
}

void MessageHandler::RegisterMessageCallback(const TypeRecord* classType, const MessageIdentifier& message,
                                             MessageHandlerFunction handler, const TypeRecord* parameterType)
{
    // Tables are indexed by class index and message ID; neither exists before numbering.
    QUARN_FAIL_RETURN_VOID_IF(
        classType == nullptr || classType->typeIndex == kUndefinedTypeIndex || message.messageID < 0,
        Format("Message handler for %s registered before the class or the message was numbered.", message.messageName)
            .c_str());
    ClassEntry* entry = EnsureEntry(classType->typeIndex);
    const size_t slot = static_cast<size_t>(message.messageID);
    // The two arrays grow together, because the parameter type is read at any slot whose handler
    // is set.
    MessageHandlerCpp::GrowWithNulls(entry->handlers, slot + 1);
    MessageHandlerCpp::GrowWithNulls(entry->parameterTypes, slot + 1);
    entry->handlers[slot] = handler;
    entry->parameterTypes[slot] = parameterType;
}

void MessageHandler::RegisterAllMessagesCallback(const TypeRecord* classType, MessageHandlerFunction generalHandler,
                                                 CanHandleMessageFunction canHandle)
{
    QUARN_FAIL_RETURN_VOID_IF(classType == nullptr || classType->typeIndex == kUndefinedTypeIndex,
                              "General message handler registered before its class was numbered.");
    ClassEntry* entry = EnsureEntry(classType->typeIndex);
    entry->generalHandler = generalHandler;
    entry->canHandle = canHandle;
}

void MessageHandler::ResolveCallbacks()
{
    const TypeManager& types = GetTypeManager();

    // Inheritance: nearest base first, so a class's own handler wins over every base's, and a
    // nearer base's over a farther one's.
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        const TypeRecord* type = types.GetTypeByIndex(static_cast<uint32_t>(i));
        if (type == nullptr)
            continue;
        for (const TypeRecord* base = type->baseType; base != nullptr; base = base->baseType)
        {
            // A base without an entry registered nothing, but one above it may have, so the walk
            // goes on.
            const ClassEntry* from = GetEntry(base->typeIndex);
            if (from == nullptr)
                continue;
            // Growing m_Entries may move the array but not the entries, which are separate
            // allocations, so the base's entry pointer stays valid.
            ClassEntry* to = EnsureEntry(static_cast<uint32_t>(i));
            MessageHandlerCpp::GrowWithNulls(to->handlers, from->handlers.size());
            MessageHandlerCpp::GrowWithNulls(to->parameterTypes, from->handlers.size());
            for (size_t m = 0; m < from->handlers.size(); ++m)
            {
                if (to->handlers[m] == nullptr && from->handlers[m] != nullptr)
                {
                    // The parameter type travels with its handler, so the type check further down
                    // compares the right pair.
                    to->handlers[m] = from->handlers[m];
                    to->parameterTypes[m] = from->parameterTypes[m];
                }
            }
            if (to->generalHandler == nullptr)
            {
                // The declared-only limit comes along but the can-handle query does not, so
                // WillHandleMessage takes a derived class without its own query to handle every
                // script message.
                to->generalHandler = from->generalHandler;
                to->generalLimitedToDeclared = from->generalLimitedToDeclared;
            }
        }
    }

    // The class count is the stride of the bit index, so it is set before any bit and must not
    // change while the table is in use.
    m_ClassCount = m_Entries.size();
    m_MessageCount = m_Messages != nullptr ? m_Messages->size() : 0;
    m_Supported.clear();
    // Rounded up to whole 32-bit words: 10 classes and 5 messages need 50 bits, so (50 + 31) / 32
    // gives 2 words.
    m_Supported.resize((m_ClassCount * m_MessageCount + 31) / 32, 0u);
    m_HandledByAny.clear();
    m_HandledByAny.resize((m_MessageCount + 31) / 32, 0u);
    m_GeneralHandlerClasses.clear();

    for (size_t c = 0; c < m_ClassCount; ++c)
    {
        const ClassEntry* entry = m_Entries[c];
        if (entry == nullptr)
            continue;
        // Collected here so that a later declaration visits these classes alone instead of every
        // entry.
        if (entry->generalHandler != nullptr)
            m_GeneralHandlerClasses.push_back(static_cast<uint32_t>(c));
        for (size_t m = 0; m < m_MessageCount; ++m)
        {
            const MessageIdentifier& message = GetMessage(static_cast<int32_t>(m));
            // An entry's array ends at the highest ID it registered or inherited, so IDs past its
            // end count as having no handler.
            const bool hasHandler = m < entry->handlers.size() && entry->handlers[m] != nullptr;
            bool supported = hasHandler || GeneralHandlerTakes(*entry, m);
            // Null, from a general handler or a handler registered without a parameter, passes the
            // type check below.
            const TypeRecord* registered = hasHandler ? entry->parameterTypes[m] : nullptr;
            if (supported && registered != nullptr && registered != message.parameterType)
            {
                // A handler reading its data as the wrong type would misinterpret every send.
                ErrorString(Format("The message: %s in the class with type index: %d uses a parameter type that is "
                                   "different from the message's parameter type: %s != %s.",
                                   message.messageName, static_cast<int>(c), registered->name,
                                   message.parameterType != nullptr ? message.parameterType->name : "null")
                                .c_str());
                // Without the bit, senders that test it skip the class; the function itself stays
                // in the entry.
                supported = false;
            }
            if (supported)
                SetSupported(c, m);
        }
    }
}

bool MessageHandler::GeneralHandlerTakes(const ClassEntry& entry, size_t messageID) const
{
    // A specific handler shuts out the general one, as in HandleMessage. A class whose own handler
    // failed the type check therefore does not regain the bit through a later declaration.
    if (entry.generalHandler == nullptr || (messageID < entry.handlers.size() && entry.handlers[messageID] != nullptr))
        return false;
    if (!GetMessage(static_cast<int32_t>(messageID)).HasOption(MessageIdentifier::kSendToScripts))
        return false;
    return !entry.generalLimitedToDeclared || IsDeclaredScriptMessage(messageID);
}

void MessageHandler::SetSupported(size_t classIndex, size_t messageID)
{
    // With 10 classes, class 3 and message 4 give bit 3 + 10 * 4 = 43, which is bit 11 of word 1.
    const size_t bit = classIndex + m_ClassCount * messageID;
    // A word holds the bits of several class and message pairs, so a plain read and write could
    // lose one that another thread sets at the same moment.
    __atomic_fetch_or(&m_Supported[bit >> 5], 1u << (bit & 31), __ATOMIC_RELAXED);
    __atomic_fetch_or(&m_HandledByAny[messageID >> 5], 1u << (messageID & 31), __ATOMIC_RELAXED);
}

void MessageHandler::LimitGeneralHandlerToDeclaredMessages(const TypeRecord* classType)
{
    QUARN_FAIL_RETURN_VOID_IF(classType == nullptr || classType->typeIndex == kUndefinedTypeIndex,
                              "General message handler limited before its class was numbered.");
    EnsureEntry(classType->typeIndex)->generalLimitedToDeclared = true;
}

bool MessageHandler::IsDeclaredScriptMessage(size_t messageID) const
{
    // The array has 32 words, so IDs 0 to 1023 have a bit; from 1024 on, the limit does not apply
    // and the general handler takes the message.
    if (messageID >= m_DeclaredScriptMessages.size() * 32)
        return true;
    return (__atomic_load_n(&m_DeclaredScriptMessages[messageID >> 5], __ATOMIC_RELAXED) >> (messageID & 31)) & 1u;
}

void MessageHandler::DeclareScriptMessage(int32_t messageID)
{
    if (messageID < 0)
        return;
    const size_t id = static_cast<size_t>(messageID);
    if (id < m_DeclaredScriptMessages.size() * 32)
        __atomic_fetch_or(&m_DeclaredScriptMessages[id >> 5], 1u << (id & 31), __ATOMIC_RELAXED);
    // Before the table is built its construction reads the declaration; after, the bits go in now
    // (also when another thread declared the message a moment ago and may still be setting them).
    if (id >= m_MessageCount)
        return;
    for (uint32_t classIndex : m_GeneralHandlerClasses)
    {
        const ClassEntry* entry = GetEntry(classIndex);
        // The check sees the declaration bit set above, and setting a supported bit twice changes
        // nothing, so repeated declarations give the same table.
        if (entry != nullptr && GeneralHandlerTakes(*entry, id))
            SetSupported(classIndex, id);
    }
}

void MessageHandler::HandleMessage(Object* receiver, uint32_t classIndex, int32_t messageID, MessageData& data) const
{
    const ClassEntry* entry = GetEntry(classIndex);
    if (entry == nullptr || messageID < 0)
        return;
    const size_t slot = static_cast<size_t>(messageID);
    // Neither kSendToScripts nor the declared-only limit is tested here; both are settled in the
    // supported bit, so callers test HasMessageCallback first.
    if (slot < entry->handlers.size() && entry->handlers[slot] != nullptr)
        entry->handlers[slot](receiver, messageID, &data);
    else if (entry->generalHandler != nullptr)
        entry->generalHandler(receiver, messageID, &data);
}

// Reads the entry instead of the bit table, and can differ between two instances of one class
// because the query is given the receiver.
bool MessageHandler::WillHandleMessage(Object* receiver, uint32_t classIndex, const MessageIdentifier& message) const
{
    const ClassEntry* entry = GetEntry(classIndex);
    if (entry == nullptr || message.messageID < 0)
        return false;
    const size_t slot = static_cast<size_t>(message.messageID);
    if (slot < entry->handlers.size() && entry->handlers[slot] != nullptr)
        return true;
    if (entry->generalHandler == nullptr || !message.HasOption(MessageIdentifier::kSendToScripts))
        return false;
    // Without a query the general handler takes every script message it is given.
    if (entry->canHandle == nullptr)
        return true;
    MessageData empty;
    return entry->canHandle(receiver, message.messageID, &empty, &message);
}

void MessageHandler::FreeEntries()
{
    for (ClassEntry*& entry : m_Entries)
    {
        // The label must be the one EnsureEntry allocated the entry with.
        QUARN_DELETE(entry, m_Label);
        entry = nullptr;
    }
    m_Entries.clear();
}

void MessageHandler::Cleanup()
{
    m_RootType = nullptr;
    m_Messages = nullptr;
    FreeEntries();
    m_Supported.clear();
    m_Supported.shrink_to_fit();
    m_HandledByAny.clear();
    m_HandledByAny.shrink_to_fit();
    m_GeneralHandlerClasses.clear();
    m_GeneralHandlerClasses.shrink_to_fit();
    // Zero counts make both bit tests return false before they index the emptied tables.
    m_ClassCount = 0;
    m_MessageCount = 0;
}

MessageHandler& GetMessageHandler()
{
    return *MessageHandlerCpp::s_MessageHandler;
}

void RegisterMessageHandlerStatic()
{
    MessageHandlerCpp::s_MessageHandler.SetAllocationNames("BaseClasses", "MessageHandler");
    MessageHandlerCpp::s_MessageHandler.Register();
}
