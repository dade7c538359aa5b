/*
 * Turns a document's text into a typed tree and calls the listeners of each section.
 * ProcessDocument decides by hash whether to route, RouteDocument rebuilds the tree before any
 * section listener runs, and the updated listeners then hear the outcome. The recursive lock is
 * held throughout, so a listener can look settings up or register on the same thread.
 */
#include "Modules/QuarnAnalytics/RemoteConfigRouter.h"

#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/JSONSerialize/Public/JSONValue.h"
#include "Runtime/Utilities/SpookyHash.h"

namespace QuarnEngine::Analytics
{
namespace RemoteConfigRouterCpp
{
ConfigSettingsValue Convert(const JSONValue& node);

void ConvertObject(const JSONValue& node, ConfigSettingsMap& out)
{
    for (auto member = node.MemberBegin(); member != node.MemberEnd(); ++member)
    {
        // A name that occurs twice keeps its last value, since the assignment overwrites the
        // first.
        out.Members()[core::string(member->name.GetString(), member->name.GetStringLength())] =
            Convert(member->value);
    }
}

ConfigSettingsValue Convert(const JSONValue& node)
{
    using Tag = ConfigSettingsTag;
    // A JSON null matches none of the tests below and keeps the tag None.
    ConfigSettingsValue value;
    // The narrowest kind is tested first and wins: 5 is Int32, 3000000000 is UInt32OrInt64,
    // 10000000000000000000 is UInt64 and 1.5 is Double.
    if (node.IsInt())
    {
        value.tag = Tag::Int32;
        // Widening through int64_t keeps the sign: -1 is stored with all 64 bits set and reads
        // back as -1 when cast to int64_t.
        value.scalar = static_cast<uint64_t>(static_cast<int64_t>(node.GetInt()));
    }
    else if (node.IsUint() || node.IsInt64())
    {
        value.tag = Tag::UInt32OrInt64;
        value.scalar = node.IsUint() ? node.GetUint() : static_cast<uint64_t>(node.GetInt64());
    }
    else if (node.IsUint64())
    {
        value.tag = Tag::UInt64;
        value.scalar = node.GetUint64();
    }
    else if (node.IsNumber())
    {
        value.tag = Tag::Double;
        value.number = node.GetDouble();
    }
    else if (node.IsBool())
    {
        value.tag = Tag::Bool;
        value.scalar = node.GetBool() ? 1 : 0;
    }
    else if (node.IsString())
    {
        value.tag = Tag::String;
        value.text.assign(node.GetString(), node.GetStringLength());
    }
    else if (node.IsObject())
    {
        value.tag = Tag::Object;
        value.object = std::make_shared<ConfigSettingsMap>();
        ConvertObject(node, *value.object);
    }
    else if (node.IsArray())
    {
        // An empty array keeps this tag. Elements are compared with the first by tag alone, so [1,
        // 2] keeps it too, while [1, 3000000000] becomes MixedArray.
        value.tag = Tag::SameKindArray;
        for (const JSONValue& element : node.GetArray())
        {
            value.elements.push_back(Convert(element));
            if (value.elements.back().tag != value.elements.front().tag)
                value.tag = Tag::MixedArray;
        }
    }
    return value;
}
} // namespace RemoteConfigRouterCpp

ConfigSettingsValue ParseConfigSettings(std::string_view text)
{
    JSONRead reader(text.data(), text.size(), 0);
    const JSONValue* root = reader.GetCurrentNode();
    return root != nullptr ? RemoteConfigRouterCpp::Convert(*root) : ConfigSettingsValue();
}

const ConfigSettingsValue* ConfigSettingsMap::Find(const core::string& name) const
{
    // The result points into the map, so it is good only until the next routed document clears the
    // members.
    const auto found = m_Members.find(name);
    return found != m_Members.end() ? &found->second : nullptr;
}

const ConfigSettingsMap* ConfigSettingsMap::FindObject(const core::string& name) const
{
    const ConfigSettingsValue* value = Find(name);
    return value != nullptr && value->tag == ConfigSettingsTag::Object ? value->object.get() : nullptr;
}

RemoteConfigRouter::SectionListeners& RemoteConfigRouter::GetListeners(const core::string& sectionName)
{
    std::unique_ptr<SectionListeners>& listeners = m_SectionListeners[sectionName];
    if (listeners == nullptr)
        listeners = std::make_unique<SectionListeners>();
    return *listeners;
}

void RemoteConfigRouter::ClearDocumentHash()
{
    m_DocumentHash = Hash128();
}

void RemoteConfigRouter::ProcessDocument(const core::string& text, bool fromServer, bool ok, int32_t responseCode)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    bool changed = false;
    if (ok)
    {
        // The raw text is hashed, so the same settings with one more space count as changed.
        const Hash128 hash = ComputeSpookyHash128(text.c_str(), text.size());
        if (!(hash == m_DocumentHash))
        {
            // Stored before routing, so a text that does not parse is not routed again when it
            // repeats.
            m_DocumentHash = hash;
            RouteDocument(text, fromServer);
            changed = true;
        }
    }
    // `changed` is false both for a failed request and for a repeated text; the response code is
    // passed on in either case.
    m_ConfigUpdated.Invoke(fromServer, changed, responseCode);
}

void RemoteConfigRouter::RouteDocument(const core::string& text, bool fromServer)
{
    m_FromServer = fromServer;
    JSONRead reader(text.c_str(), text.size(), 0);
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    m_Settings.Members().clear();
    // Without an object at the root the settings stay empty, and the listeners still run, with
    // their section reported absent.
    const JSONValue* root = reader.GetCurrentNode();
    if (root != nullptr && root->IsObject())
        RemoteConfigRouterCpp::ConvertObject(*root, m_Settings);
    for (auto& [section, listeners] : m_SectionListeners)
    {
        // A listener may leave the reader on another node, so each section starts from the root
        // again.
        reader.SetCurrentNode(root);
        listeners->Invoke(section, reader, fromServer, m_Settings.Find(section) != nullptr);
    }
}

void RemoteConfigRouter::Release()
{
    // fetch_sub returns the count before the decrement, so 1 means this was the last reference.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}
} // namespace QuarnEngine::Analytics
