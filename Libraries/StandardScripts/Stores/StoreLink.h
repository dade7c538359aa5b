#pragma once
// StoreLink: the game's identifiers in up to eight application stores (scene data, one field per store)
// and the opening of the store page of one of them through Application.OpenURL. The URL prefixes are
// configuration of the target stores, not code: the game sets them at start-up (SetPrefix); a store
// whose prefix was never set warns and opens nothing. Main thread.
#include "Libraries/StandardScripts/Singletons/SingletonMonoBehaviour.h"
#include "ScriptAPI/Core/Attributes.h"

#include <array>
#include <string>

namespace Ostrevan
{
enum class StoreKind : int32_t
{
    Store0 = 0, // numeric application id
    Store1 = 1, // numeric application id
    Store2 = 2, // GUID
    Store3 = 3, // package family name
    Store4 = 4, // dotted bundle identifier
    Store5 = 5, // a store item number or a dotted bundle identifier
    Store6 = 6, // bundle identifier
    Store7 = 7, // alphanumeric store id
};

// Which prefix table a page comes from; the alternate page differs from the store page for some stores.
enum class StorePage : int32_t
{
    Store = 0,
    Alternate = 1,
};

class StoreLink final : public SingletonMonoBehaviour<StoreLink>
{
    SCRIPT_CLASS(StoreLink, SingletonMonoBehaviour<StoreLink>)

public:
    static constexpr int32_t kStoreCount = 8;
    // A kind-5 identifier holding it is a bundle identifier, else an item number.
    SCRIPT_HIDDEN static constexpr const char16_t* kBundleSeparator = u".";

    StoreKind storeKind = StoreKind::Store0;
    SCRIPT_ATTR(Tooltip("Numeric application id")) ScriptRuntime::Ref<System::String> storeId0;
    SCRIPT_ATTR(Tooltip("Numeric application id")) ScriptRuntime::Ref<System::String> storeId1;
    SCRIPT_ATTR(Tooltip("GUID")) ScriptRuntime::Ref<System::String> storeId2;
    SCRIPT_ATTR(Tooltip("Package family name")) ScriptRuntime::Ref<System::String> storeId3;
    SCRIPT_ATTR(Tooltip("Bundle identifier, e.g. com.example.game")) ScriptRuntime::Ref<System::String> storeId4;
    SCRIPT_ATTR(Tooltip("Store item number or bundle identifier")) ScriptRuntime::Ref<System::String> storeId5;
    SCRIPT_ATTR(Tooltip("Bundle identifier")) ScriptRuntime::Ref<System::String> storeId6;
    SCRIPT_ATTR(Tooltip("Alphanumeric store id")) ScriptRuntime::Ref<System::String> storeId7;

    // The kind's identifier trimmed; null for a kind outside 0..7. A null field raises NullReferenceException.
    ScriptRuntime::Ref<System::String> GetStoreId(StoreKind kind);
    // Nothing for a null or empty identifier.
    void OpenStorePage(StoreKind kind);
    void OpenAlternatePage(StoreKind kind);
    // The scene's instance with its storeKind (none loaded: an error logged, then NullReferenceException).
    static void OpenStorePage();
    static void OpenAlternatePage();
    // Prefix + id; a kind outside 0..7 or without a prefix warns and opens nothing.
    static void OpenStoreUrl(StoreKind kind, ScriptRuntime::Ref<System::String> id);
    static void OpenAlternateUrl(StoreKind kind, ScriptRuntime::Ref<System::String> id);

    // The prefix of a kind's page; for kind 5 the one of bundle identifiers (itemNumber false) or of item
    // numbers. Null unsets it.
    static void SetPrefix(StorePage page, StoreKind kind, bool itemNumber, ScriptRuntime::Ref<System::String> prefix);
    // Forgets every prefix (tests, and a game switching store configurations).
    static void ClearPrefixes();

private:
    SCRIPT_HIDDEN void OpenPage(StorePage page, StoreKind kind);
    SCRIPT_HIDDEN static void OpenUrl(StorePage page, StoreKind kind, const ScriptRuntime::Ref<System::String>& id);

    // Per page: one prefix per kind, then kind 5's item-number prefix.
    SCRIPT_HIDDEN static inline std::array<std::array<std::u16string, kStoreCount + 1>, 2> prefixes;
    SCRIPT_HIDDEN static inline std::array<std::array<bool, kStoreCount + 1>, 2> prefixSet{};
};
} // namespace Ostrevan

SCRIPT_ENUM(Ostrevan::StoreKind)
SCRIPT_ENUM(Ostrevan::StorePage)
