/*
 * Holds one process-wide delivery pointer that the setter replaces and each send reads. The active
 * test runs first, so an inactive game object never reaches the delivery.
 */
#include "Runtime/Scripting/SendScriptMessage.h"

#include "Runtime/BaseClasses/GameObject.h"

namespace SendScriptMessageCpp
{
ScriptMessageDelivery s_Delivery = nullptr; // main thread
} // namespace SendScriptMessageCpp

void SetScriptMessageDelivery(ScriptMessageDelivery delivery)
{
    SendScriptMessageCpp::s_Delivery = delivery;
}

ScriptMessageDelivery GetScriptMessageDelivery()
{
    return SendScriptMessageCpp::s_Delivery;
}

bool SendScriptMessage(GameObject& gameObject, const char* methodName, ScriptingObjectPtr argument)
{
    if (!gameObject.IsActive())
        return false;
    const ScriptMessageDelivery delivery = SendScriptMessageCpp::s_Delivery;
    // The null test short-circuits, so an empty slot gives false without a call.
    return delivery != nullptr && delivery(gameObject, methodName, argument);
}
