/*
 * Renders a level document, or one of the messages inside it, as indented XML text. Write picks
 * the method for the value's type, and Writer appends elements to one growing string as it walks
 * down the message. Text from the messages passes through Escaped, which relies on Decode and
 * Representable to keep the result well-formed. Absent strings, vectors, data and lists are left
 * out rather than written empty.
 */
#include "Game/LevelData/RecordXmlWriter.h"

#include "Libraries/LevelModel/Messages/VectorMessages.h"
#include "StandIns/ScriptRuntime/Convert.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <vector>

namespace Brenvik::RecordXmlWriter
{
using namespace KolvaneProtocolBuffersModel;
using ScriptRuntime::Ref;

namespace
{
// Collects the output in text. Open and Close calls have to pair up with the same name in reverse
// order, since nothing checks the nesting and m_Depth drives the indentation.
class Writer
{
public:
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

    void Open(const char* name)
    {
        Indent();
        text += std::string("<") + name + ">\n";
        ++m_Depth;
    }
    void Close(const char* name)
    {
        --m_Depth;
        Indent();
        text += std::string("</") + name + ">\n";
    }
    // The content goes in as it is, so a caller with free text has to escape it first, as String
    // does. Numbers, true and false, and Base64 hold no markup characters.
    void Leaf(const char* name, const std::string& content)
    {
        Indent();
        text += std::string("<") + name + ">" + content + "</" + name + ">\n";
    }
    // A null string writes no element, while an empty one writes an element without content, so
    // the two can be told apart in the output.
    void String(const char* name, const Ref<System::String>& value)
    {
        if (!value.IsNull())
            Leaf(name, Escaped(value->ToUtf8()));
    }
    void Float(const char* name, float value)
    {
        char digits[32];
        // Without a precision, to_chars gives the shortest digits that read back as the same
        // float, whatever the locale: 0.1f becomes 0.1. It adds no terminating zero, so the string
        // is cut at end.ptr.
        const std::to_chars_result end = std::to_chars(digits, digits + sizeof(digits), value);
        Leaf(name, std::string(digits, end.ptr));
    }
    void Int(const char* name, int32_t value) { Leaf(name, std::to_string(value)); }
    void Bool(const char* name, bool value) { Leaf(name, value ? "true" : "false"); }

    void Vector(const char* name, const Ref<Vector3Message>& value)
    {
        if (value.IsNull())
            return;
        Open(name);
        Float("X", value->X);
        Float("Y", value->Y);
        Float("Z", value->Z);
        Close(name);
    }
    void Field(const char* name, const Ref<ComponentFieldMessage>& field)
    {
        Open(name);
        Int("Id", field->Id);
        // Null data is left out; an empty array still writes an empty Data element.
        if (!field->Data.IsNull())
            Leaf("Data", System::Convert::ToBase64String(field->Data)->ToUtf8());
        Bool("Flag", field->Flag);
        Close(name);
    }
    void Component(const char* name, const Ref<ComponentMessage>& component)
    {
        Open(name);
        String("Name", component->Name);
        List("Fields", component->Fields, [this](const Ref<ComponentFieldMessage>& item) { Field("ComponentFieldMessage", item); });
        Close(name);
    }
    // Nodes nested in children are walked with a stack of our own: a level may nest deeper than calls could.
    void Node(const char* name, const Ref<SceneNodeMessage>& top)
    {
        // A node whose children are being written. next is the index of the child to visit next,
        // and name is kept for the closing tag.
        struct Frame
        {
            Ref<SceneNodeMessage> node;
            const char* name;
            int32_t next;
        };
        std::vector<Frame> frames;
        // Writes the node up to its children; a node with a list of children stays open on the stack.
        const auto enter = [&](const char* elementName, const Ref<SceneNodeMessage>& node)
        {
            Open(elementName);
            String("Path", node->Path);
            String("Name", node->Name);
            Vector("Position", node->Position);
            Vector("Rotation", node->Rotation);
            Vector("Scale", node->Scale);
            List("Components", node->Components, [this](const Ref<ComponentMessage>& item) { Component("ComponentMessage", item); });
            // Without a list the element is complete and no frame is pushed. An empty list does
            // get a frame, so it shows up as an empty Children element.
            if (node->Children.IsNull())
            {
                Close(elementName);
                return;
            }
            Open("Children");
            frames.push_back(Frame{node, elementName, 0});
        };
        enter(name, top);
        while (!frames.empty())
        {
            // This reference holds only until enter pushes a frame, which may move the vector's
            // storage. That is why next is advanced and the child copied before the call, and the
            // loop then starts over.
            Frame& frame = frames.back();
            if (frame.next < frame.node->Children->Count())
            {
                const Ref<SceneNodeMessage> child = (*frame.node->Children)[frame.next++];
                // A null child is passed over; next has already moved on, so the loop still ends.
                if (!child.IsNull())
                    enter("SceneNodeMessage", child);
                continue;
            }
            // The name is copied out because pop_back destroys the frame. The two Close calls then
            // undo enter's two Open calls, innermost first.
            const char* const done = frame.name;
            frames.pop_back();
            Close("Children");
            Close(done);
        }
    }
    void Document(const char* name, const Ref<LevelDocumentMessage>& document)
    {
        Open(name);
        Bool("Flag", document->Flag);
        String("Text", document->Text);
        Float("FirstValue", document->FirstValue);
        Float("SecondValue", document->SecondValue);
        List("Nodes", document->Nodes, [this](const Ref<SceneNodeMessage>& item) { Node("SceneNodeMessage", item); });
        Close(name);
    }

private:
    // Writes a wrapper element with the items inside. A null list writes nothing, an empty one
    // just the wrapper, and null items are skipped, so there may be fewer elements than the list's
    // count.
    template <class T, class Each>
    void List(const char* name, const Ref<System::Collections::Generic::List<T>>& items, const Each& each)
    {
        if (items.IsNull())
            return;
        Open(name);
        for (int32_t i = 0; i < items->Count(); ++i)
            if (!(*items)[i].IsNull())
                each((*items)[i]);
        Close(name);
    }
    // Indentation stops growing past kMaxIndentLevels: a document nested n deep would otherwise take space
    // of the order of n squared, and a reader ignores the spaces anyway.
    void Indent() { text.append(2 * static_cast<size_t>(std::min(m_Depth, kMaxIndentLevels)), ' '); }

    // At two spaces a level, a line starts with at most 64 spaces.
    static constexpr int kMaxIndentLevels = 32;

    // Counts the true depth even beyond the indentation limit, so the indentation shrinks again at
    // the right level on the way out.
    int m_Depth = 0;
};

// The length of the UTF-8 sequence starting at text[at] and its code point; 0 for a malformed one.
size_t Decode(const std::string& text, size_t at, uint32_t& point)
{
    // char may be signed; without the cast, bytes from 0x80 up could turn negative and fail the
    // tests below.
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(at);
    // The leading bits give the length: 0xC3 shifted right by 5 is 6, so two bytes. A continuation
    // byte (10xxxxxx) fits no case and gives 0.
    size_t length = first < 0x80 ? 1 : (first >> 5) == 0x6 ? 2 : (first >> 4) == 0xE ? 3 : (first >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || at + length > text.size())
        return 0;
    // The mask drops the length bits. For the bytes C3 A9 it leaves 3, and the loop makes (3 << 6)
    // | 0x29 = 0xE9.
    point = length == 1 ? first : first & (0x7F >> length);
    for (size_t i = 1; i < length; ++i)
    {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
        point = (point << 6) | (byte(at + i) & 0x3F);
    }
    return length;
}

// The characters XML 1.0 allows: tab, LF and CR, but no other control below 0x20, no surrogates,
// and neither 0xFFFE nor 0xFFFF. Even a character reference could not carry the rest.
bool Representable(uint32_t point)
{
    return point == 0x9 || point == 0xA || point == 0xD || (point >= 0x20 && point <= 0xD7FF) ||
           (point >= 0xE000 && point <= 0xFFFD) || (point >= 0x10000 && point <= 0x10FFFF);
}
} // namespace

// Makes UTF-8 text fit for element content, working one code point at a time.
std::string Escaped(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();)
    {
        uint32_t point = 0;
        const size_t length = Decode(text, at, point);
        if (length == 0 || !Representable(point))
        {
            // The UTF-8 form of U+FFFD, the replacement character. A malformed start skips a
            // single byte, so that reading picks up at the next one: C3 followed by A gives the
            // replacement and then A. A well-formed but forbidden character is skipped whole.
            out += "\xEF\xBF\xBD";
            at += length == 0 ? 1 : length;
            continue;
        }
        switch (point)
        {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '\r': out += "&#xD;"; break; // a reader turns a bare CR into LF
        default: out.append(text, at, length);
        }
        at += length;
    }
    return out;
}

std::string Write(const Ref<System::Object>& value)
{
    Writer writer;
    // As gives null for a value of another type, so the tests fall through in turn. A value of
    // none of these types becomes an empty element named after its class, and a null value one
    // named null.
    if (Ref<LevelDocumentMessage> document = ScriptRuntime::As<LevelDocumentMessage>(value.Get()))
        writer.Document("LevelDocumentMessage", document);
    else if (Ref<SceneNodeMessage> node = ScriptRuntime::As<SceneNodeMessage>(value.Get()))
        writer.Node("SceneNodeMessage", node);
    else if (Ref<ComponentMessage> component = ScriptRuntime::As<ComponentMessage>(value.Get()))
        writer.Component("ComponentMessage", component);
    else if (Ref<ComponentFieldMessage> field = ScriptRuntime::As<ComponentFieldMessage>(value.Get()))
        writer.Field("ComponentFieldMessage", field);
    else
        writer.Leaf(value.IsNull() ? "null" : value->GetClass()->GetName(), "");
    return writer.text;
}
} // namespace Brenvik::RecordXmlWriter
