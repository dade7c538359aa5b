// The native plug-in's event hub on any message text (each byte pair after the first byte one UTF-16
// unit), sent to the handler the first byte picks, with a subscriber on every event so that every
// handler reads its text: the only failures that leave a handler are the hub's own (a text that is no
// JSON array or too short, a null element, a missing, null or non-decimal code or amount, a malformed
// \u escape), each as a script exception.
#include "Libraries/Plugins/NativePlugin/PluginEventHub.h"
#include "ScriptAPI/Core/GameObject.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/GameFuzzSupport.h"

#include <cstdint>
#include <string>

namespace PluginEventHubFuzz
{
using namespace OstrevanPlugins;
using ScriptRuntime::Ref;

// Subscribers that look at what they get, so a bad argument shows under the sanitizers.
void OnNone() {}
void OnText(System::String* text)
{
    if (text != nullptr)
        FUZZ_CHECK(text->GetLength() >= 0);
}
void OnFlag(bool) {}
void OnError(PluginError* error)
{
    FUZZ_CHECK(error != nullptr);
}
void OnGrant(PluginGrant* grant)
{
    if (grant != nullptr)
        FUZZ_CHECK(!grant->ToString().IsNull());
}
void OnDictionary(PluginValueMap* members)
{
    if (members != nullptr)
        FUZZ_CHECK(members->Count() >= 0);
}
void OnTextFlag(System::String* text, bool)
{
    FUZZ_CHECK(text != nullptr);
}
void OnTextGrant(System::String* text, PluginGrant* grant)
{
    FUZZ_CHECK(text != nullptr);
    OnGrant(grant);
}
void OnTextError(System::String* text, PluginError* error)
{
    FUZZ_CHECK(text != nullptr);
    OnError(error);
}

#define QUARN_FUZZ_SUBSCRIBE(n, kind, takes)                                                                           \
    PluginEventHub::SubscribeEvent##n(PluginHub##kind##Handler::Static<&On##kind>());
#define QUARN_FUZZ_SEND_WithText(n) hub->OnEvent##n(text);
#define QUARN_FUZZ_SEND_NoText(n) hub->OnEvent##n();

Ref<PluginEventHub> StartOnce()
{
    static Ref<PluginEventHub> s_Hub;
    if (s_Hub)
        return s_Hub;
    GameFuzzSupport::StartGameScripts();
    Ref<QuarnEngine::GameObject> owner = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8("hub"));
    s_Hub = owner->AddComponent<PluginEventHub>();
    QUARN_PLUGIN_HUB_EVENTS(QUARN_FUZZ_SUBSCRIBE)
    return s_Hub;
}

constexpr int32_t kEventCount = 42;

// The handler of event number index + 1.
void Send(const Ref<PluginEventHub>& hub, int32_t index, const Ref<System::String>& text)
{
    int32_t number = 0;
#define QUARN_FUZZ_NUMBERED(n, kind, takes)                                                                            \
    if (++number == index + 1)                                                                                         \
    {                                                                                                                  \
        QUARN_FUZZ_SEND_##takes(n) return;                                                                             \
    }
    QUARN_PLUGIN_HUB_EVENTS(QUARN_FUZZ_NUMBERED)
#undef QUARN_FUZZ_NUMBERED
}

bool IsHubFailure(const ScriptRuntime::ManagedException& e)
{
    return e.Is<System::NullReferenceException>() || e.Is<System::ArgumentOutOfRangeException>() ||
           e.Is<System::KeyNotFoundException>() || e.Is<System::FormatException>() || e.Is<System::OverflowException>();
}
} // namespace PluginEventHubFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace PluginEventHubFuzz;
    const Ref<PluginEventHub> hub = StartOnce();
    if (size == 0)
        return 0;
    LogCapture log; // the JSON reader's nesting bound logs its error
    std::u16string units;
    for (size_t i = 1; i + 1 < size; i += 2)
        units.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    // An odd last byte asks for a null text.
    const Ref<System::String> text = size % 2 == 0 ? Ref<System::String>() : System::String::New(units);
    try
    {
        Send(hub, data[0] % kEventCount, text);
    }
    catch (const ScriptRuntime::ManagedException& e)
    {
        FUZZ_CHECK(IsHubFailure(e));
    }
    ScriptRuntime::DrainDeferredReleases();
    return 0;
}
