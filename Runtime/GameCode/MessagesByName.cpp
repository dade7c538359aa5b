#include "Runtime/GameCode/MessagesByName.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Scripting/SendScriptMessage.h"
#include "Runtime/Scripting/Backend/ScriptingString.h"
#include "Runtime/ThreadPrimitives/Mutex.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace MessagesByNameCpp
{
// An owned copy of a posted text; chars is null when the poster passed null (read as empty).
struct QueuedText
{
    uint32_t length = 0;
    char* chars = nullptr;

    void Assign(const char* text)
    {
        if (text == nullptr)
            return;
        length = static_cast<uint32_t>(std::strlen(text));
        chars = static_cast<char*>(AllocateWithLabel(length + 1, kMemString, 16, __FILE__, __LINE__));
        std::memcpy(chars, text, length + 1);
    }
    void Release()
    {
        if (chars != nullptr)
            FreeWithLabel(chars, kMemString);
        chars = nullptr;
        length = 0;
    }
    const char* Text() const { return chars != nullptr ? chars : ""; }
};

struct QueuedMessage
{
    QueuedText objectName;
    QueuedText methodName;
    QueuedText argument;
};

struct MessageQueue
{
    Mutex mutex; // recursive: a delivered method may post again on the main thread
    dynamic_array<QueuedMessage> messages{kMemManager};
    bool delivering = false; // a pass is running (on the main thread)
};

// Made on first use and never destroyed: plugin threads may still post while statics go away.
MessageQueue& GetQueue()
{
    static MessageQueue* s_Queue = [] {
        void* memory = AllocateWithLabel(sizeof(MessageQueue), kMemManager, alignof(MessageQueue), __FILE__, __LINE__);
        return new (memory) MessageQueue();
    }();
    return *s_Queue;
}

void Deliver(const QueuedMessage& message)
{
    const char* objectName = message.objectName.Text();
    Transform* transform = FindActiveTransformWithPath(objectName);
    GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
    if (gameObject == nullptr)
    {
        PrintConsoleMessage("SendMessage: object %s not found!\n", objectName);
        return;
    }
    ScriptingStringPtr argument = ScriptingStringNewUTF16(message.argument.Text(), message.argument.length);
    if (!SendScriptMessage(*gameObject, message.methodName.Text(), reinterpret_cast<ScriptingObjectPtr>(argument)))
    {
        PrintConsoleMessage("SendMessage: object %s does not have receiver for function %s!\n", objectName,
                            message.methodName.Text());
    }
}
} // namespace MessagesByNameCpp

void PostMessageToObject(const char* objectName, const char* methodName, const char* message)
{
    using namespace MessagesByNameCpp;
    QueuedMessage queued;
    queued.objectName.Assign(objectName);
    queued.methodName.Assign(methodName);
    queued.argument.Assign(message);
    MessageQueue& queue = GetQueue();
    Mutex::AutoLock lock(queue.mutex);
    queue.messages.push_back(queued);
}

void DeliverQueuedMessages()
{
    using namespace MessagesByNameCpp;
    MessageQueue& queue = GetQueue();
    Mutex::AutoLock lock(queue.mutex);
    // A delivered method that asks for a pass gets none: the running pass delivers what it posts,
    // and a nested pass would free the texts the running one is still using.
    if (queue.delivering)
        return;
    queue.delivering = true;
    // The count is read again after each delivery: main-thread posts made by a delivered method
    // join this pass. The element is copied out because such a post may move the array.
    for (size_t i = 0; i < queue.messages.size(); ++i)
    {
        const QueuedMessage message = queue.messages[i];
        Deliver(message);
    }
    for (QueuedMessage& message : queue.messages)
    {
        message.objectName.Release();
        message.methodName.Release();
        message.argument.Release();
    }
    queue.messages.clear(); // the storage stays for the next frame
    queue.delivering = false;
}

size_t GetQueuedMessageCount()
{
    using namespace MessagesByNameCpp;
    MessageQueue& queue = GetQueue();
    Mutex::AutoLock lock(queue.mutex);
    return queue.messages.size();
}
