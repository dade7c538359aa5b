/*
 * Walks a JSON tree without recursion and feeds it to one of three visitors, which print it as
 * text, write it in a tagged binary form or gather its nodes; a separate loop rebuilds a tree from
 * the binary form. Walk owns the stack of open containers and WalkOpen drives the visitor from it.
 * A container is marked through m_IsOpenInWalk while it is on that stack, and since the mark lives
 * in the node, two walks must not overlap on the same containers. ReadBinary relies on the order
 * in which BinaryTreeWriter emits a container: its key if it is a member, its tag, its child
 * count, then its children.
 */
#include "Libraries/StandardScripts/Json/JsonTreeWalk.h"

#include "Libraries/StandardScripts/Json/JsonArray.h"
#include "Libraries/StandardScripts/Json/JsonBool.h"
#include "Libraries/StandardScripts/Json/JsonEscape.h"
#include "Libraries/StandardScripts/Json/JsonNull.h"
#include "Libraries/StandardScripts/Json/JsonNumber.h"
#include "Libraries/StandardScripts/Json/JsonObject.h"
#include "Libraries/StandardScripts/Json/JsonString.h"
#include "StandIns/ScriptRuntime/BinaryReader.h"
#include "StandIns/ScriptRuntime/BinaryWriter.h"

#include <optional>
#include <string>
#include <vector>

namespace Ostrevan::JsonTreeWalk
{
namespace
{
using ScriptRuntime::New;
using ScriptRuntime::Ref;
using System::Collections::Generic::List;

// One open container of a walk: where its next child is.
struct OpenContainer
{
    JsonNode* node = nullptr;
    JsonArray* array = nullptr;                       // null for an object
    int32_t index = 0;                                // the next element of an array; children begun
    std::optional<JsonObject::Members::Iterator> member; // the next member of an object
};

// Walks the tree depth first, children in order, calling the visitor's Open(container, isObject) before a
// container's children, Child(key or null, index) before each child, Scalar(node) for each node that is
// not a container and Close(container, isObject) after the children. The raw pointers are safe: the
// caller holds the root, the root holds the rest, and no visitor changes the tree.
template <class Visitor> void WalkOpen(JsonNode* root, Visitor& visitor, std::vector<OpenContainer>& stack)
{
    auto visit = [&](JsonNode* node) {
        const JsonNodeType tag = node->get_Tag();
        if (tag != JsonNodeType::Array && tag != JsonNodeType::Object)
            return visitor.Scalar(node);
        // The mark stands only while a container is on the stack, so one shared by two siblings is
        // simply walked twice; only one met beneath itself raises.
        if (node->m_IsOpenInWalk)
            ScriptRuntime::ThrowInvalidOperation("A JSON container contains itself; it cannot be written out.");
        OpenContainer frame;
        frame.node = node;
        if (tag == JsonNodeType::Array)
            frame.array = static_cast<JsonArray*>(node);
        else
            frame.member.emplace(static_cast<JsonObject*>(node)->GetMembers().begin());
        stack.push_back(std::move(frame)); // on the stack before anything can raise, so Walk clears its mark
        node->m_IsOpenInWalk = true;
        visitor.Open(node, tag == JsonNodeType::Object);
    };
    visit(root);
    while (!stack.empty())
    {
        OpenContainer& top = stack.back();
        JsonNode* child = nullptr;
        if (top.array != nullptr)
        {
            List<JsonNode>& elements = top.array->Elements();
            if (top.index < elements.Count())
            {
                child = elements[top.index].Get();
                // The position moves on before the child is visited, so when the walk comes back
                // to this container it goes on with the next child.
                visitor.Child(nullptr, top.index++);
            }
        }
        else
        {
            JsonObject::Members& members = static_cast<JsonObject*>(top.node)->GetMembers();
            if (*top.member != members.end())
            {
                auto& entry = **top.member;
                child = entry.m_Value.Get();
                visitor.Child(entry.m_Key.Get(), top.index++);
                ++*top.member;
            }
        }
        // A null child is the sign that the container is used up, so the walk relies on each
        // element and member holding a node.
        if (child != nullptr)
        {
            // Visiting may push a frame and reallocate the stack, which leaves top dangling;
            // nothing may use it after this call, and the next pass fetches the back again.
            visit(child);
            continue;
        }
        // Both values are copied out because pop_back destroys the frame that top refers to.
        JsonNode* closing = top.node;
        const bool isObject = top.array == nullptr;
        stack.pop_back();
        closing->m_IsOpenInWalk = false;
        visitor.Close(closing, isObject);
    }
}

template <class Visitor> void Walk(JsonNode* root, Visitor& visitor)
{
    // The stack lives outside WalkOpen so that the frames still open survive an exception and
    // their marks can be cleared below.
    std::vector<OpenContainer> stack;
    try
    {
        WalkOpen(root, visitor, stack);
    }
    catch (...)
    {
        for (OpenContainer& open : stack)
            open.node->m_IsOpenInWalk = false; // a later walk must not take them for a cycle
        throw;
    }
}

// Open lengthens m_Prefix by one indent and Close takes the same amount off, so the prefix matches
// the depth. With a two-space indent and an empty prefix, {"a":[1]} puts "a" after two spaces, 1
// after four, the closing ] after two and the closing } after none.
class TextWriter
{
public:
    // The output and the indent are held by reference and must outlive the writer; the prefix is
    // copied because it changes. It is written only after a line break, so the root's opening
    // bracket comes without it.
    TextWriter(std::u16string& output, const std::u16string* indent, std::u16string_view prefix)
        : m_Output(output), m_Indent(indent), m_Prefix(prefix)
    {
    }
    void Open(JsonNode*, bool isObject)
    {
        m_Output += isObject ? u'{' : u'[';
        if (m_Indent != nullptr)
            m_Prefix += *m_Indent;
    }
    void Child(System::String* key, int32_t index)
    {
        // The comma belongs to the child that follows it, so the first child has none and no
        // trailing comma can arise.
        if (index > 0)
            m_Output += u',';
        if (m_Indent != nullptr)
        {
            m_Output += u'\n';
            m_Output += m_Prefix;
        }
        if (key == nullptr)
            return;
        m_Output += u'"';
        AppendJsonEscaped(key->View(), m_Output);
        m_Output += m_Indent != nullptr ? u"\": " : u"\":";
    }
    void Scalar(JsonNode* node) { node->AppendScalarText(m_Output); }
    void Close(JsonNode*, bool isObject)
    {
        // This runs for an empty container too, so in the indented form its two brackets stand on
        // separate lines.
        if (m_Indent != nullptr)
        {
            m_Prefix.resize(m_Prefix.size() - m_Indent->size());
            m_Output += u'\n';
            m_Output += m_Prefix;
        }
        m_Output += isObject ? u'}' : u']';
    }

private:
    std::u16string& m_Output;
    const std::u16string* m_Indent;
    std::u16string m_Prefix;
};

class BinaryTreeWriter
{
public:
    explicit BinaryTreeWriter(System::IO::BinaryWriter* writer) : m_Writer(writer) {}
    void Open(JsonNode* node, bool isObject)
    {
        m_Writer->Write(static_cast<uint8_t>(isObject ? JsonNodeType::Object : JsonNodeType::Array));
        // The form has no end mark, which is why Close writes nothing: the reader finds the end
        // from this count alone, so it must equal the number of children the walk visits.
        m_Writer->Write(static_cast<int32_t>(node->get_Count()));
    }
    void Child(System::String* key, int32_t)
    {
        if (key != nullptr)
            m_Writer->Write(Ref<System::String>(key));
    }
    void Scalar(JsonNode* node) { node->SerializeBinary(Ref<System::IO::BinaryWriter>(m_Writer)); }
    void Close(JsonNode*, bool) {}

private:
    System::IO::BinaryWriter* m_Writer;
};

// Adding a container in Open, before the walk reaches its children, gives the parent-first order.
// A node reachable by two paths is added once for each.
class DescendantCollector
{
public:
    DescendantCollector(JsonNode* root, List<JsonNode>& output) : m_Root(root), m_Output(output) {}
    void Open(JsonNode* node, bool) { Add(node); }
    void Child(System::String*, int32_t) {}
    void Scalar(JsonNode* node) { Add(node); }
    void Close(JsonNode*, bool) {}

private:
    void Add(JsonNode* node)
    {
        if (node != m_Root)
            m_Output.Add(Ref<JsonNode>(node));
    }
    JsonNode* m_Root;
    List<JsonNode>& m_Output;
};

// A container being filled by ReadBinary: how many children it still expects.
struct FillingContainer
{
    // Not an owning reference, so the container has to be attached to root or to its parent before
    // its frame is pushed.
    JsonNode* node;
    bool isObject;
    int32_t remaining;
};
} // namespace

void AppendText(JsonNode* root, std::u16string& output, const std::u16string* indent, std::u16string_view prefix)
{
    TextWriter writer(output, indent, prefix);
    Walk(root, writer);
}

void WriteBinary(JsonNode* root, System::IO::BinaryWriter* writer)
{
    if (writer == nullptr)
        ScriptRuntime::ThrowNullReference();
    BinaryTreeWriter visitor(writer);
    Walk(root, visitor);
}

void CollectDescendants(JsonNode* root, List<JsonNode>& output)
{
    DescendantCollector collector(root, output);
    Walk(root, collector);
}

Ref<JsonNode> ReadBinary(System::IO::BinaryReader* reader)
{
    if (reader == nullptr)
        ScriptRuntime::ThrowNullReference();
    Ref<JsonNode> root;
    std::vector<FillingContainer> stack;
    Ref<System::String> key;
    // The body runs at least once because the root is read with an empty stack; a scalar or empty
    // root ends the loop after that single pass.
    do
    {
        // A member's key precedes its tag, and only the innermost open container decides whether a
        // key is due.
        if (!stack.empty() && stack.back().isObject)
            key = reader->ReadString();
        const uint8_t tag = reader->ReadByte();
        Ref<JsonNode> node;
        int32_t count = 0;
        switch (static_cast<JsonNodeType>(tag))
        {
            case JsonNodeType::Array:
                count = reader->ReadInt32();
                node = New<JsonArray>();
                break;
            case JsonNodeType::Object:
                count = reader->ReadInt32();
                node = New<JsonObject>();
                break;
            case JsonNodeType::String: node = New<JsonString>(reader->ReadString()); break;
            case JsonNodeType::Number: node = New<JsonNumber>(reader->ReadDouble()); break;
            case JsonNodeType::Null: node = New<JsonNull>(); break;
            case JsonNodeType::Boolean: node = New<JsonBool>(reader->ReadByte() != 0); break;
            default:
                ScriptRuntime::RaiseNew<System::Exception>("Error deserializing JSON. Unknown tag: " +
                                                           std::to_string(tag));
        }
        if (stack.empty())
            root = node;
        else
        {
            FillingContainer& parent = stack.back();
            if (parent.isObject)
                parent.node->Add(key, node);
            else
                parent.node->Add(node);
            --parent.remaining;
        }
        // A count of zero or less pushes nothing, so a frame starts with at least one child to
        // come.
        if (count > 0)
            stack.push_back({node.Get(), tag == static_cast<uint8_t>(JsonNodeType::Object), count});
        // A parent's count drops when a child is begun, not when it is finished, so a parent may
        // reach 0 while its last child is still filling above it. For {"a":[1,2]} the object is at
        // 0 once the array is attached; reading 2 brings the array to 0, and both are popped here
        // in one go.
        while (!stack.empty() && stack.back().remaining == 0)
            stack.pop_back();
    } while (!stack.empty());
    return root;
}
} // namespace Ostrevan::JsonTreeWalk
