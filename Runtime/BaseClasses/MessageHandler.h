#pragma once
// Message dispatch tables: for every class (by runtime type index) the native handler of each
// message, the parameter type it expects and the class's general handler (script components take
// every script message through one); plus a bit table answering "does this class handle that
// message" with one bit test, which every send consults first.
//
// Start-up order: classes registered and numbered -> Initialize (numbers the messages) -> the
// classes' initialise callbacks register handlers -> ResolveCallbacks (inheritance, bit table).
// Sends before ResolveCallbacks find no supported bits.
//
// Threads: built on the main thread during start-up; read-only afterwards.
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Object;

using MessageHandlerFunction = void (*)(Object* receiver, int32_t messageID, MessageData* data);
using CanHandleMessageFunction = bool (*)(Object* receiver, int32_t messageID, MessageData* data,
                                          const MessageIdentifier* message);

class MessageHandler
{
public:
    explicit MessageHandler(MemLabelId label = kMemPermanent);
    ~MessageHandler();
    MessageHandler(const MessageHandler&) = delete;
    MessageHandler& operator=(const MessageHandler&) = delete;

    // Stores the root type (Object) and numbers the global message list (GetEarlyMessageCount is
    // set from it). Once, after the classes are numbered.
    void Initialize(const TypeRecord* rootType);
    // The same over another list; the early-message count is left alone (private lists in tests).
    void Initialize(const TypeRecord* rootType, MessageList& messages);

    // A native handler of one class for one message, called with data of `parameterType` (null:
    // no parameter). A later registration for the same pair replaces the earlier one.
    void RegisterMessageCallback(const TypeRecord* classType, const MessageIdentifier& message,
                                 MessageHandlerFunction handler, const TypeRecord* parameterType);
    // The general handler of a class (every message with kSendToScripts reaches it) and the query
    // that says whether an instance really handles a message. The query is not inherited.
    void RegisterAllMessagesCallback(const TypeRecord* classType, MessageHandlerFunction generalHandler,
                                     CanHandleMessageFunction canHandle);

    // Copies inherited handlers into every class and builds the bit table. Once, after every class
    // registered its handlers.
    void ResolveCallbacks();

    bool HasMessageCallback(uint32_t classIndex, int32_t messageID) const
    {
        if (classIndex >= m_ClassCount || messageID < 0 || static_cast<size_t>(messageID) >= m_MessageCount)
            return false;
        const size_t bit = static_cast<size_t>(classIndex) + m_ClassCount * static_cast<size_t>(messageID);
        return (m_Supported[bit >> 5] >> (bit & 31)) & 1u;
    }
    // Calls the class's handler for the message, else its general handler.
    void HandleMessage(Object* receiver, uint32_t classIndex, int32_t messageID, MessageData& data) const;
    // True when the class has a handler for the message; else false without a general handler or
    // when the message does not go to scripts; else the class's can-handle query (with empty data).
    bool WillHandleMessage(Object* receiver, uint32_t classIndex, const MessageIdentifier& message) const;

    // Frees every table (shutdown).
    void Cleanup();

    size_t GetClassCount() const { return m_ClassCount; }

private:
    struct ClassEntry
    {
        explicit ClassEntry(MemLabelId label) : handlers(label), parameterTypes(label) {}
        dynamic_array<MessageHandlerFunction> handlers;  // by message ID; null = none
        dynamic_array<const TypeRecord*> parameterTypes; // by message ID
        MessageHandlerFunction generalHandler = nullptr;
        CanHandleMessageFunction canHandle = nullptr;
    };

    ClassEntry* GetEntry(uint32_t classIndex) const
    {
        return classIndex < m_Entries.size() ? m_Entries[classIndex] : nullptr;
    }
    // Grows the entry array to cover the class and the whole root range.
    ClassEntry* EnsureEntry(uint32_t classIndex);
    void FreeEntries();
    const MessageIdentifier& GetMessage(int32_t messageID) const { return *(*m_Messages)[messageID]; }

    MemLabelId m_Label;
    const TypeRecord* m_RootType = nullptr;
    MessageList* m_Messages = nullptr;
    dynamic_array<ClassEntry*> m_Entries; // by runtime type index; null = nothing registered
    dynamic_array<uint32_t> m_Supported;  // C x M bits: classIndex + C * messageID
    size_t m_ClassCount = 0;
    size_t m_MessageCount = 0;
};

// The process's handler, created on first use under the Permanent label.
MessageHandler& GetMessageHandler();
// Enters the handler's runtime static into the start-up registry so the shutdown pass frees it.
void RegisterMessageHandlerStatic();
