#pragma once
// One engine message ("OnTriggerEnter", "OnTransformParentChanged"...): its name, option bits and
// parameter type, and the number the message handler gives it at start-up. Every identifier is a
// global defined in MessageIdentifiers.cpp and entered into the start-up registry by the explicit
// list there; the start-up pass appends it to the message list, and MessageHandler::Initialize
// sorts and numbers that list.
//
// Threads: registered, numbered and read on the main thread; read-only after start-up.
#include "Runtime/BaseClasses/TypeRecord.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class MessageIdentifier
{
public:
    enum Options : int32_t
    {
        kNoOptions = 0,
        kSendToScripts = 1 << 0,      // delivered to script components
        kDontSendToDisabled = 1 << 2, // not delivered to a disabled script component
        kEarlyMessage = 1 << 3,       // numbered first, so it fits a game object's 32-bit mask
        kSendToScriptsDontSendToDisabled = kSendToScripts | kDontSendToDisabled,
        kEarlyScriptMessage = kSendToScripts | kEarlyMessage,
    };
    // A game object's supported-messages mask has one bit per early message.
    static constexpr int32_t kMaxEarlyMessages = 32;

    MessageIdentifier(const char* name, int32_t options = kNoOptions, const TypeRecord* parameterType = nullptr,
                      const char* scriptParameterClassName = nullptr);
    MessageIdentifier(const MessageIdentifier&) = delete;
    MessageIdentifier& operator=(const MessageIdentifier&) = delete;

    // Enters the identifier into the start-up registry (order 0): the start-up pass appends it to
    // the message list. A second call while it is entered does nothing.
    void Register(InitCleanupRegistry& registry = InitCleanupRegistry::GetGlobal());

    bool HasOption(int32_t option) const { return (options & option) != 0; }

    const char* messageName;
    // The script class a script handler's argument is converted into; null for most messages.
    const char* scriptParameterClassName;
    const TypeRecord* parameterType;
    int32_t options;
    int32_t messageID = -1; // -1 until numbered

private:
    InitCleanupNode m_RegistrationNode;
};

using MessageList = dynamic_array<MessageIdentifier*>;

// Enters the message list's creation step (order -1, before the identifiers append themselves).
// Idempotent; called by RegisterMessageIdentifiers.
void RegisterMessageListStaticInit(InitCleanupRegistry& registry = InitCleanupRegistry::GetGlobal());

// The list exists between the start-up and the shutdown pass. Null before.
MessageList* GetMessageListPtr();
MessageList& GetMessageList();
// The numbered identifier at a message ID (valid once MessageHandler::Initialize ran).
MessageIdentifier& GetMessageIdentifier(int32_t messageID);
// K: the number of early messages; they hold IDs 0 to K-1.
int32_t GetEarlyMessageCount();
void SetEarlyMessageCount(int32_t count);

// Checks the list for conflicting declarations of one name (logged as errors), sorts it (early
// messages first, then by name in byte order) and numbers it by position. Returns the number of
// early messages. MessageHandler::Initialize runs it on the global list.
int32_t NumberMessages(MessageList& messages);
