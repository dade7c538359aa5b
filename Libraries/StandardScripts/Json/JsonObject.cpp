/*
 * Keeps an object's members in a dictionary that GetMembers creates on demand, so the methods here
 * reach it through that call and not through m_Dict. Nodes pass through Storable before they are
 * stored. Access by index first turns the position into a key with KeyAt and then works by key.
 */
#include "Libraries/StandardScripts/Json/JsonObject.h"

#include "Libraries/StandardScripts/Json/JsonLazyCreator.h"
#include "Libraries/StandardScripts/Json/JsonTreeWalk.h"

#include <random>

namespace Ostrevan
{
using System::Collections::Generic::List;

void JsonObject::Ctor()
{
    JsonNode::Ctor();
    GetMembers();
}

JsonObject::Members& JsonObject::GetMembers()
{
    if (m_Dict.IsNull())
        m_Dict = ScriptRuntime::New<Members>();
    return *m_Dict;
}

Ref<System::String> JsonObject::NewKey()
{
    // Per thread, so two threads building documents never share a generator.
    thread_local std::mt19937_64 s_Generator{std::random_device{}()};
    const uint64_t high = s_Generator(), low = s_Generator();
    static constexpr char16_t kDigits[] = u"0123456789abcdef";
    std::u16string text;
    text.reserve(36);
    for (int i = 0; i < 32; ++i)
    {
        if (i == 8 || i == 12 || i == 16 || i == 20)
            text += u'-';
        const uint64_t word = i < 16 ? high : low;
        // Digits come from the top of each word down: i = 0 shifts by 60, i = 15 by 0, and i = 16
        // starts again at 60, now in low.
        text += kDigits[(word >> (60 - 4 * (i % 16))) & 0xF];
    }
    return System::String::New(text);
}

// Walks the members from the start, so a loop over all indices takes quadratic time.
Ref<System::String> JsonObject::KeyAt(int32_t index)
{
    if (index < 0 || index >= GetMembers().Count())
        return nullptr;
    int32_t position = 0;
    for (const auto& member : GetMembers())
        if (position++ == index)
            return member.get_Key();
    return nullptr;
}

Ref<JsonNode> JsonObject::get_Item(Ref<System::String> key)
{
    // A null key skips the lookup and gets a placeholder, as an absent key does.
    if (!key.IsNull())
        if (Ref<JsonNode>* member = GetMembers().Find(key))
            return *member;
    return JsonLazyCreator::Create(this, key);
}

void JsonObject::set_Item(Ref<System::String> key, Ref<JsonNode> value)
{
    // An empty key is stored as itself here, while Add would swap it for a fresh one.
    if (key.IsNull())
        Add(key, value); // no key to replace under: stored under a fresh one
    else
        GetMembers().set_Item(key, Storable(value));
}

Ref<JsonNode> JsonObject::get_Item(int32_t index)
{
    Ref<System::String> key = KeyAt(index);
    // A position outside the members gives null, not the placeholder that a lookup by key gives.
    return key.IsNull() ? nullptr : GetMembers().get_Item(key);
}

void JsonObject::set_Item(int32_t index, Ref<JsonNode> value)
{
    Ref<System::String> key = KeyAt(index);
    if (!key.IsNull())
        GetMembers().set_Item(key, Storable(value));
}

int32_t JsonObject::get_Count()
{
    return GetMembers().Count();
}

void JsonObject::Add(Ref<System::String> key, Ref<JsonNode> item)
{
    // A repeated non-empty key replaces the earlier member, so adding "a" twice leaves one member
    // with the second node.
    if (System::String::IsNullOrEmpty(key.Get()))
        GetMembers().Add(NewKey(), Storable(std::move(item)));
    else
        GetMembers().set_Item(key, Storable(std::move(item)));
}

Ref<JsonNode> JsonObject::Remove(Ref<System::String> key)
{
    Ref<JsonNode> removed;
    if (key.IsNull() || !GetMembers().Remove(key, ScriptRuntime::Out(removed)))
        return nullptr;
    return removed;
}

Ref<JsonNode> JsonObject::Remove(int32_t index)
{
    Ref<System::String> key = KeyAt(index);
    return key.IsNull() ? nullptr : Remove(key);
}

Ref<JsonNode> JsonObject::Remove(Ref<JsonNode> node)
{
    Ref<System::String> match;
    for (const auto& member : GetMembers())
        if (op_Equality(member.get_Value(), node))
        {
            // Only the key is noted here; the removal waits until the loop has ended, so the
            // dictionary does not change under its own iteration.
            match = member.get_Key();
            break;
        }
    if (match.IsNull())
        return nullptr;
    GetMembers().Remove(match);
    // This is the argument, not the stored member that compared equal to it.
    return node;
}

Ref<List<JsonNode>> JsonObject::get_Children()
{
    Ref<List<JsonNode>> children = ScriptRuntime::New<List<JsonNode>>();
    for (const auto& member : GetMembers())
        children->Add(member.get_Value());
    return children;
}

Ref<JsonObject> JsonObject::get_AsObject()
{
    return Ref<JsonObject>(this);
}

void JsonObject::SerializeBinary(Ref<System::IO::BinaryWriter> writer)
{
    JsonTreeWalk::WriteBinary(this, writer.Get());
}
} // namespace Ostrevan
