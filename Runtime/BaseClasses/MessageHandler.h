#pragma once
// Message dispatch tables: for every class (by runtime type index) the native handler of each
// message, the parameter type it expects and the class's general handler (script components take
// every script message through one); plus a bit table answering "does this class handle that
// message" with one bit test, which every send consults first. Start-up order: at ResolveCallbacks.
// Threads: built on the main thread during start-up; afterwards only a script message's first
// declaration (any thread) sets bits, atomically, which sends read with atomic loads.
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <array>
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

    // Start-up order: classes registered and numbered -> Initialize (numbers the messages) -> the
    // classes' initialise callbacks register handlers -> ResolveCallbacks (inheritance, bit table).
    // Sends before ResolveCallbacks find no supported bits.
    //
    // Copies inherited handlers into every class and builds the bit table. Once, after every class
    // registered its handlers.
    void ResolveCallbacks();

    // The class's general handler (and the one its derived classes inherit) is reached only by the
    // script messages declared below: a script layer that learns which messages its classes
    // implement spares every send of the others the call that would find nothing. After
    // RegisterAllMessagesCallback, before ResolveCallbacks.
    void LimitGeneralHandlerToDeclaredMessages(const TypeRecord* classType);
    // Some script class implements the message: general handlers take it from now on. Declarations
    // outlive Cleanup, as the script classes' method tables may. Any thread.
    void DeclareScriptMessage(int32_t messageID);

    bool HasMessageCallback(uint32_t classIndex, int32_t messageID) const
    {
        if (classIndex >= m_ClassCount || messageID < 0 || static_cast<size_t>(messageID) >= m_MessageCount)
            return false;
        const size_t bit = static_cast<size_t>(classIndex) + m_ClassCount * static_cast<size_t>(messageID);
        return (__atomic_load_n(&m_Supported[bit >> 5], __ATOMIC_RELAXED) >> (bit & 31)) & 1u;
    }
    // Whether any class handles the message: a send of one no class handles can stop at once.
    bool HasAnyMessageCallback(int32_t messageID) const
    {
        if (messageID < 0 || static_cast<size_t>(messageID) >= m_MessageCount)
            return false;
        const size_t id = static_cast<size_t>(messageID);
        return (__atomic_load_n(&m_HandledByAny[id >> 5], __ATOMIC_RELAXED) >> (id & 31)) & 1u;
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
        bool generalLimitedToDeclared = false; // goes with the general handler
    };

    ClassEntry* GetEntry(uint32_t classIndex) const
    {
        return classIndex < m_Entries.size() ? m_Entries[classIndex] : nullptr;
    }
    // Grows the entry array to cover the class and the whole root range.
    ClassEntry* EnsureEntry(uint32_t classIndex);
    void FreeEntries();
    const MessageIdentifier& GetMessage(int32_t messageID) const { return *(*m_Messages)[messageID]; }
    // Whether the class's general handler takes the message (its own handler, if any, decides alone).
    bool GeneralHandlerTakes(const ClassEntry& entry, size_t messageID) const;
    // IDs past the declaration bits count as declared.
    bool IsDeclaredScriptMessage(size_t messageID) const;
    void SetSupported(size_t classIndex, size_t messageID);

    MemLabelId m_Label;
    const TypeRecord* m_RootType = nullptr;
    MessageList* m_Messages = nullptr;
    dynamic_array<ClassEntry*> m_Entries; // by runtime type index; null = nothing registered
    dynamic_array<uint32_t> m_Supported;  // C x M bits: classIndex + C * messageID
    dynamic_array<uint32_t> m_HandledByAny; // M bits: some class has the message's bit
    size_t m_ClassCount = 0;
    size_t m_MessageCount = 0;
    dynamic_array<uint32_t> m_GeneralHandlerClasses; // class indices with a general handler
    std::array<uint32_t, 32> m_DeclaredScriptMessages{}; // bits by message ID, set atomically
};

// The process's handler, created on first use under the Permanent label.
MessageHandler& GetMessageHandler();
// Enters the handler's runtime static into the start-up registry so the shutdown pass frees it.
void RegisterMessageHandlerStatic();
