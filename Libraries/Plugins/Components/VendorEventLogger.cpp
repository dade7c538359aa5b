/*
 * Hooks three handlers to the plug-in's event hub on enable and takes them off on disable. Each
 * handler puts its own prefix before the text and logs the result; the second and third also keep
 * it, sharing one field, so the later message replaces the earlier.
 */
#include "Libraries/Plugins/Components/VendorEventLogger.h"

#include "Libraries/Plugins/NativePlugin/PluginEventHub.h"
#include "Libraries/Plugins/NativePlugin/PluginFacade.h"
#include "ScriptAPI/Core/Debug.h"

namespace OstrevanPlugins
{
namespace VendorEventLoggerCpp
{
Ref<System::String> Prefixed(const char* prefix, const Ref<System::String>& text)
{
    return System::String::Concat(System::String::FromUtf8(prefix).Get(), text.Get());
}
} // namespace VendorEventLoggerCpp

using namespace VendorEventLoggerCpp;

void VendorEventLogger::Ctor()
{
    lastMessage = System::String::FromUtf8(kNoMessage);
}

void VendorEventLogger::OnEnable()
{
    if (!listenOnEnable)
        return;
    PluginEventHub::SubscribeEvent10(PluginHubTextHandler::Bind<&VendorEventLogger::OnFirstMessage>(this));
    PluginEventHub::SubscribeEvent11(PluginHubTextHandler::Bind<&VendorEventLogger::OnSecondMessage>(this));
    PluginEventHub::SubscribeEvent22(PluginHubTextHandler::Bind<&VendorEventLogger::OnThirdMessage>(this));
    // Set once the three handlers are in place; OnDisable does not clear it again.
    PluginConfig::get_Instance()->SetFlag(true);
}

void VendorEventLogger::OnDisable()
{
    if (!listenOnEnable)
        return;
    // These handlers are bound anew rather than kept from OnEnable, so removal relies on the hub
    // matching them by method and target.
    PluginEventHub::UnsubscribeEvent10(PluginHubTextHandler::Bind<&VendorEventLogger::OnFirstMessage>(this));
    PluginEventHub::UnsubscribeEvent11(PluginHubTextHandler::Bind<&VendorEventLogger::OnSecondMessage>(this));
    PluginEventHub::UnsubscribeEvent22(PluginHubTextHandler::Bind<&VendorEventLogger::OnThirdMessage>(this));
}

// Logs without touching lastMessage, so a status or notice stays visible there.
void VendorEventLogger::OnFirstMessage(Ref<System::String> text)
{
    QuarnEngine::Debug::Log(Prefixed(kFirstPrefix, text));
}

void VendorEventLogger::OnSecondMessage(Ref<System::String> text)
{
    // Stored before logging, so the field and the log show the same string: "ready" gives "Plug-in
    // status: ready".
    lastMessage = Prefixed(kSecondPrefix, text);
    QuarnEngine::Debug::Log(lastMessage);
}

void VendorEventLogger::OnThirdMessage(Ref<System::String> text)
{
    lastMessage = Prefixed(kThirdPrefix, text);
    QuarnEngine::Debug::Log(lastMessage);
}
} // namespace OstrevanPlugins
