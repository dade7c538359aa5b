/*
 * Turns the outcome of a component search into something the requester can wait on, then records
 * the object as a dependency or logs that it is missing. ResolveComponent calls AwaitDependency
 * first and CompleteResolution second with the same object, so registration for initialisation
 * comes before the dependency is recorded. Neither step searches, and both accept a null result.
 */
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"

#include "Libraries/StandardScripts/Behaviours/InitializationBatch.h"
#include "Libraries/StandardScripts/Formats/ComponentPath.h"
#include "Libraries/StandardScripts/Formats/StringQuote.h"
#include "Libraries/StandardScripts/Routines/AwaitableGroups.h"
#include "ScriptAPI/Core/Debug.h"

#include <string>

namespace Ostrevan
{
Ref<IAwaitable> ComponentLookup::AwaitDependency(Ref<ExtendedBehaviour> requester, Ref<System::Object> found)
{
    if (found.GetObject() == requester.GetObject()) // a behaviour never waits for itself
        return Ref<IAwaitable>(Signal::get_Done());
    // Tested before plain IAwaitable: an initialisable object is awaitable too, so the later test
    // would hand it back without registering it.
    if (Ref<IInitializable> initializable = ScriptRuntime::As<IInitializable>(found); !initializable.IsNull())
    {
        InitializationBatch::Register(initializable, false);
        return ScriptRuntime::Cast<IAwaitable>(found);
    }
    if (Ref<IAwaitable> awaitable = ScriptRuntime::As<IAwaitable>(found); !awaitable.IsNull())
        return awaitable;
    return Ref<IAwaitable>(Signal::get_Done());
}

void ComponentLookup::CompleteResolution(Ref<ExtendedBehaviour> requester, Ref<System::Object> found,
                                         Ref<System::Type> type, Ref<System::String> name, bool logError, bool record)
{
    // A destroyed engine object still has a non-null reference, so IsNull alone would count it as
    // found. Objects that are not engine objects have no such state and skip the second test.
    bool missing = found.IsNull() || (ScriptRuntime::Is<QuarnEngine::Object>(found) &&
                                      !ScriptRuntime::Cast<QuarnEngine::Object>(found)); // engine null
    if (!missing)
    {
        if (record && found.GetObject() != requester.GetObject())
            requester->RecordDependency(found); // a change source, while the requester initialises
        return;
    }
    if (!logError)
        return;
    std::string message = "No " + StringQuote::OfObject(Ref<System::Object>(type))->ToUtf8();
    if (!System::String::IsNullOrEmpty(name.Get()))
        message += " named " + StringQuote::Quote(name)->ToUtf8();
    message += " was found for " + ComponentPath::Describe(Ref<QuarnEngine::Component>(requester))->ToUtf8() + ".";
    QuarnEngine::Debug::LogError(System::String::FromUtf8(message), Ref<QuarnEngine::Object>(requester));
}
} // namespace Ostrevan
