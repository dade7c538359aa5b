/*
 * Builds store page addresses from a configured prefix and an identifier and hands them to the
 * engine to open. The instance calls read the identifier from the component's fields and drop an
 * empty one silently, while the static URL calls take it from the caller as it is, untrimmed. Both
 * paths meet in OpenUrl, which picks one slot of the static prefix tables. Those tables are shared
 * by the whole class, so SetPrefix has to run before a page can open.
 */
#include "Libraries/StandardScripts/Stores/StoreLink.h"

#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Debug.h"

namespace Ostrevan
{
namespace StoreLinkCpp
{
// One slot past the kinds: index 8, which no kind reaches by its own number.
constexpr int32_t kItemNumberSlot = StoreLink::kStoreCount;

bool IsKnown(StoreKind kind)
{
    return static_cast<int32_t>(kind) >= 0 && static_cast<int32_t>(kind) < StoreLink::kStoreCount;
}
} // namespace StoreLinkCpp

ScriptRuntime::Ref<System::String> StoreLink::GetStoreId(StoreKind kind)
{
    // In the order of the StoreKind values, because the kind is used as the index.
    const ScriptRuntime::Ref<System::String>* fields[] = {&storeId0, &storeId1, &storeId2, &storeId3,
                                                          &storeId4, &storeId5, &storeId6, &storeId7};
    if (!StoreLinkCpp::IsKnown(kind))
        return {};
    const ScriptRuntime::Ref<System::String>& id = *fields[static_cast<int32_t>(kind)];
    if (!id)
        ScriptRuntime::ThrowNullReference();
    return id->Trim();
}

void StoreLink::OpenPage(StorePage page, StoreKind kind)
{
    ScriptRuntime::Ref<System::String> id = GetStoreId(kind);
    // An unknown kind also ends here, without a warning, since GetStoreId returned null for it.
    if (System::String::IsNullOrEmpty(id.Get()))
        return;
    OpenUrl(page, kind, id);
}

void StoreLink::OpenStorePage(StoreKind kind)
{
    OpenPage(StorePage::Store, kind);
}

void StoreLink::OpenAlternatePage(StoreKind kind)
{
    OpenPage(StorePage::Alternate, kind);
}

void StoreLink::OpenStorePage()
{
    ScriptRuntime::Ref<StoreLink> instance = get_Instance();
    if (!instance)
        ScriptRuntime::ThrowNullReference();
    instance->OpenStorePage(instance->storeKind);
}

void StoreLink::OpenAlternatePage()
{
    ScriptRuntime::Ref<StoreLink> instance = get_Instance();
    if (!instance)
        ScriptRuntime::ThrowNullReference();
    instance->OpenAlternatePage(instance->storeKind);
}

void StoreLink::OpenStoreUrl(StoreKind kind, ScriptRuntime::Ref<System::String> id)
{
    OpenUrl(StorePage::Store, kind, id);
}

void StoreLink::OpenAlternateUrl(StoreKind kind, ScriptRuntime::Ref<System::String> id)
{
    OpenUrl(StorePage::Alternate, kind, id);
}

void StoreLink::OpenUrl(StorePage page, StoreKind kind, const ScriptRuntime::Ref<System::String>& id)
{
    if (!StoreLinkCpp::IsKnown(kind))
    {
        QuarnEngine::Debug::LogWarning(System::String::FromUtf8("StoreLink: unknown store kind"));
        return;
    }
    int32_t slot = static_cast<int32_t>(kind);
    // Without a dot the id counts as an item number: "com.example.game" stays in slot 5, "12345"
    // moves to slot 8, and so does a null id.
    if (kind == StoreKind::Store5 && (!id || id->View().find(kBundleSeparator) == std::u16string_view::npos))
        slot = StoreLinkCpp::kItemNumberSlot;
    const size_t table = page == StorePage::Alternate ? 1 : 0;
    if (!prefixSet[table][slot])
    {
        QuarnEngine::Debug::LogWarning(System::String::FromUtf8("StoreLink: no URL prefix is set for store kind " +
                                                                std::to_string(static_cast<int32_t>(kind))));
        return;
    }
    // A null id adds nothing, so the prefix alone is opened.
    const std::u16string url = prefixes[table][slot] + std::u16string(id ? id->View() : std::u16string_view());
    QuarnEngine::Application::OpenURL(ScriptRuntime::NewStringFromUtf16(url.data(), static_cast<int32_t>(url.size())));
}

void StoreLink::SetPrefix(StorePage page, StoreKind kind, bool itemNumber, ScriptRuntime::Ref<System::String> prefix)
{
    if (!StoreLinkCpp::IsKnown(kind))
        ScriptRuntime::ThrowArgumentOutOfRange("kind");
    // itemNumber matters for Store5 alone; other kinds ignore it.
    const int32_t slot =
        kind == StoreKind::Store5 && itemNumber ? StoreLinkCpp::kItemNumberSlot : static_cast<int32_t>(kind);
    const size_t table = page == StorePage::Alternate ? 1 : 0;
    // Kept apart from the text so that an empty prefix still counts as set and the id is then
    // opened by itself.
    prefixSet[table][slot] = static_cast<bool>(prefix);
    prefixes[table][slot] = prefix ? std::u16string(prefix->View()) : std::u16string();
}

void StoreLink::ClearPrefixes()
{
    prefixSet = {};
    for (auto& table : prefixes)
        table.fill(std::u16string());
}
} // namespace Ostrevan
