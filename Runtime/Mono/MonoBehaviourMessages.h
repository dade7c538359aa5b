#pragma once
// The script behaviour's message dispatcher (registered with the message handler for the class) and
// the delivery of messages by name to a game object's script behaviours. Main thread.
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

#include <cstdint>

class GameObject;
class MessageIdentifier;
class Object;

bool CanMonoBehaviourHandleMessage(Object* receiver, int32_t messageID, MessageData* data,
                                   const MessageIdentifier* message);
// Calls the script's method for the message with the message's data converted; a returned enumerator
// starts a coroutine. Skipped for a disabled behaviour when the message says so.
void HandleMonoBehaviourMessage(Object* receiver, int32_t messageID, MessageData* data);
// Every script behaviour of the game object that has an instance method of that name gets the call
// with the argument (or none); a receiver that destroys the game object ends the walk.
bool DeliverScriptMessageToBehaviours(GameObject& gameObject, const char* methodName, ScriptingObjectPtr argument);
