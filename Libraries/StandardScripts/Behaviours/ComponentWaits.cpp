/*
 * Builds and logs the warning for a wait that has no component to wait on, naming the type sought
 * and the owner.
 */
#include "Libraries/StandardScripts/Behaviours/ComponentWaits.h"

#include "Libraries/StandardScripts/Formats/ComponentPath.h"
#include "Libraries/StandardScripts/Formats/StringQuote.h"
#include "ScriptAPI/Core/Debug.h"

namespace Ostrevan
{
void WarnComponentMissing(Ref<System::Type> type, Ref<ExtendedBehaviour> owner)
{
    std::string message = "Nothing to wait for: no " + StringQuote::OfObject(Ref<System::Object>(type))->ToUtf8() +
                          " was found for " + ComponentPath::Describe(Ref<QuarnEngine::Component>(owner))->ToUtf8() +
                          ".";
    // The owner is passed as the log's context object, which ties the message to it.
    QuarnEngine::Debug::LogWarning(System::String::FromUtf8(message), Ref<QuarnEngine::Object>(owner));
}
} // namespace Ostrevan
