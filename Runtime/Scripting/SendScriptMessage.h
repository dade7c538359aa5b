#pragma once
// Calling a script method by name on the script components of a game object (the plugins' messages
// by object name, SendMessage from scripts). The script components themselves belong to the
// behaviour lifecycle, which installs the delivery that finds and invokes the methods; until one is
// installed no component receives anything.
//
// Threads: main thread.
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

class GameObject;

// Calls the method on every script component of the game object that has it, with the argument
// (null allowed). Returns whether any method was called.
using ScriptMessageDelivery = bool (*)(GameObject& gameObject, const char* methodName, ScriptingObjectPtr argument);

// Null removes the delivery. Installed at start-up, on the main thread.
void SetScriptMessageDelivery(ScriptMessageDelivery delivery);
ScriptMessageDelivery GetScriptMessageDelivery();

// False at once for a game object that is not active in the hierarchy, and without an installed
// delivery; otherwise the delivery's answer.
bool SendScriptMessage(GameObject& gameObject, const char* methodName, ScriptingObjectPtr argument);
