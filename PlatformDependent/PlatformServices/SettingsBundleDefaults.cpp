/*
 * Turns the settings bundle's property lists into a flat list of key and value pairs and registers
 * it with the user defaults. Registration locates the bundle and its root pane, then Collect walks
 * the specifiers in document order and calls itself for child panes. The panes share one list, in
 * which a key appears once and the last value met wins.
 */
#include "PlatformDependent/PlatformServices/SettingsBundleDefaults.h"

#include "StandIns/Foundation/MainBundle.h"
#include "StandIns/Foundation/PropertyList.h"
#include "StandIns/Foundation/UserDefaults.h"

namespace SettingsBundleDefaultsCpp
{
// Replaces the value in place, so a repeated key keeps its first position in the list. The search
// is linear in the number of defaults.
void SetDefault(dynamic_array<DefaultsEntry>& defaults, const core::string& key, DefaultsValue&& value)
{
    for (DefaultsEntry& entry : defaults)
    {
        if (entry.key == key)
        {
            entry.value = std::move(value);
            return;
        }
    }
    DefaultsEntry& entry = defaults.emplace_back();
    entry.key = key;
    entry.value = std::move(value);
}

// The root pane is depth 0 and depth 16 is still read, so a pane that names itself once is read 17
// times, each pass rewriting the same keys. Anything that fails to load or has the wrong shape
// returns early and leaves the defaults gathered so far.
void Collect(const char* plistPath, dynamic_array<DefaultsEntry>& defaults, const char* settingsBundle, int depth)
{
    if (plistPath == nullptr || depth > kSettingsPaneMaxDepth)
        return;
    PropertyList plist;
    if (!plist.ReadFile(plistPath))
        return;
    const PropertyListNode* root = plist.GetRoot();
    if (root == nullptr || root->kind != PropertyListKind::Dictionary)
        return;
    const PropertyListNode* specifiers = plist.Find(*root, "PreferenceSpecifiers");
    if (specifiers == nullptr || specifiers->kind != PropertyListKind::Array)
        return;
    // Array elements are chained by node index through nextSibling, ending at kPropertyListNone.
    for (int32_t i = specifiers->firstChild; i != kPropertyListNone; i = plist.GetNode(i)->nextSibling)
    {
        const PropertyListNode& entry = *plist.GetNode(i);
        if (entry.kind != PropertyListKind::Dictionary)
            continue;
        const PropertyListNode* key = plist.Find(entry, "Key");
        const PropertyListNode* value = plist.Find(entry, "DefaultValue");
        // A specifier lacking either part, such as a group heading, adds nothing here but may
        // still name a child pane below.
        if (key != nullptr && value != nullptr && key->kind == PropertyListKind::String)
            SetDefault(defaults, key->text, DefaultsValueFromPropertyList(*value));
        const PropertyListNode* type = plist.Find(entry, "Type");
        if (type != nullptr && type->kind == PropertyListKind::String && type->text == "PSChildPaneSpecifier")
        {
            const PropertyListNode* file = plist.Find(entry, "File");
            core::string childPath(kMemTempAlloc);
            // The child is collected before the next sibling is visited. If the child sets
            // "volume" to 2 and a later specifier in this pane sets it to 5, the result is 5; with
            // the order swapped it is 2.
            if (file != nullptr && file->kind == PropertyListKind::String &&
                PathForResource(file->text.c_str(), "plist", settingsBundle, childPath))
                Collect(childPath.c_str(), defaults, settingsBundle, depth + 1);
        }
    }
}
} // namespace SettingsBundleDefaultsCpp

// Only the field that belongs to the chosen kind is filled in, so readers must check kind first.
DefaultsValue DefaultsValueFromPropertyList(const PropertyListNode& node)
{
    DefaultsValue value;
    switch (node.kind)
    {
    case PropertyListKind::Integer:
        value.kind = DefaultsValueKind::Integer;
        value.integer = node.integer;
        break;
    case PropertyListKind::Real:
        value.kind = DefaultsValueKind::Double;
        value.real = node.real;
        break;
    case PropertyListKind::Boolean:
        value.kind = DefaultsValueKind::Boolean;
        // Booleans share the integer field, which is how PlayerPrefs::GetInt can read them as 0 or
        // 1.
        value.integer = node.boolean ? 1 : 0;
        break;
    case PropertyListKind::String:
        value.kind = DefaultsValueKind::String;
        value.text = node.text;
        break;
    // Arrays, dictionaries and other kinds keep their key but lose their contents.
    default:
        value.kind = DefaultsValueKind::Other;
        break;
    }
    return value;
}

void CollectPreferenceSpecifiers(const char* plistPath, dynamic_array<DefaultsEntry>& defaults,
                                 const char* settingsBundle)
{
    SettingsBundleDefaultsCpp::Collect(plistPath, defaults, settingsBundle, 0);
}

bool LoadSettingsBundleDefaults(dynamic_array<DefaultsEntry>& defaults)
{
    // Cleared first, so a false result leaves an empty list and no entries from an earlier call.
    defaults.clear();
    core::string bundle(kMemTempAlloc);
    if (!PathForResource("Settings", "bundle", nullptr, bundle))
        return false;
    core::string root(kMemTempAlloc);
    if (!PathForResource("Root", "plist", bundle.c_str(), root))
        return false;
    CollectPreferenceSpecifiers(root.c_str(), defaults, bundle.c_str());
    // A bundle whose panes declare no usable default counts the same as no bundle, and nothing is
    // registered.
    return !defaults.empty();
}

void RegisterSettingsBundleDefaults()
{
    dynamic_array<DefaultsEntry> defaults(kMemTempAlloc);
    if (LoadSettingsBundleDefaults(defaults))
        StandardUserDefaults().RegisterDefaults(defaults);
}
