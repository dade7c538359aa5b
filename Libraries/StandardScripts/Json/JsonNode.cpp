/*
 * Supplies the behaviour a node kind inherits unless it overrides it, plus the static conversions
 * and comparisons used on any node. The typed accessors are built on the virtual get_Value and
 * set_Value, with the int and float forms going through the double form, so a scalar kind that
 * overrides just the text pair gets them all. Text output, descendant collection and binary
 * reading are handed to JsonTreeWalk. The conversions out of a node, both equality operators and
 * Storable share one notion of null, decided by IsNullLike.
 */
#include "Libraries/StandardScripts/Json/JsonNode.h"

#include "Libraries/StandardScripts/Json/JsonArray.h"
#include "Libraries/StandardScripts/Json/JsonBool.h"
#include "Libraries/StandardScripts/Json/JsonEscape.h"
#include "Libraries/StandardScripts/Json/JsonLazyCreator.h"
#include "Libraries/StandardScripts/Json/JsonNull.h"
#include "Libraries/StandardScripts/Json/JsonNumber.h"
#include "Libraries/StandardScripts/Json/JsonNumberText.h"
#include "Libraries/StandardScripts/Json/JsonObject.h"
#include "Libraries/StandardScripts/Json/JsonString.h"
#include "Libraries/StandardScripts/Json/JsonTreeWalk.h"

#include <cmath>

namespace Ostrevan
{
using ScriptRuntime::New;
using System::Collections::Generic::List;

// A kind that does not override this, such as JsonBool, gives null and not a placeholder, so a
// chained read through it needs a null test first.
Ref<JsonNode> JsonNode::get_Item(int32_t)
{
    return nullptr;
}

void JsonNode::set_Item(int32_t, Ref<JsonNode>) {}

Ref<JsonNode> JsonNode::get_Item(Ref<System::String>)
{
    return nullptr;
}

void JsonNode::set_Item(Ref<System::String>, Ref<JsonNode>) {}

Ref<System::String> JsonNode::get_Value()
{
    return System::String::Empty();
}

void JsonNode::set_Value(Ref<System::String>) {}

int32_t JsonNode::get_Count()
{
    return 0;
}

bool JsonNode::get_IsNumber()
{
    return false;
}

bool JsonNode::get_IsString()
{
    return false;
}

bool JsonNode::get_IsBoolean()
{
    return false;
}

bool JsonNode::get_IsNull()
{
    return false;
}

bool JsonNode::get_IsArray()
{
    return false;
}

bool JsonNode::get_IsObject()
{
    return false;
}

void JsonNode::Add(Ref<System::String>, Ref<JsonNode>) {}

// Dispatches to the virtual keyed Add, so a container has to implement only that one; JsonArray's
// version without a key comes back here to reach its own.
void JsonNode::Add(Ref<JsonNode> item)
{
    Add(System::String::Empty(), item);
}

Ref<JsonNode> JsonNode::Remove(Ref<System::String>)
{
    return nullptr;
}

Ref<JsonNode> JsonNode::Remove(int32_t)
{
    return nullptr;
}

Ref<JsonNode> JsonNode::Remove(Ref<JsonNode> node)
{
    return node;
}

Ref<List<JsonNode>> JsonNode::get_Children()
{
    return New<List<JsonNode>>();
}

Ref<List<JsonNode>> JsonNode::get_DeepChildren()
{
    Ref<List<JsonNode>> descendants = New<List<JsonNode>>();
    JsonTreeWalk::CollectDescendants(this, *descendants);
    return descendants;
}

double JsonNode::get_AsDouble()
{
    Ref<System::String> text = get_Value();
    double value = 0.0;
    // Returning a literal 0 keeps whatever a failed parse left in value from getting out.
    if (text.IsNull() || !ParseInvariantDouble(text->View(), NumberGroups::Allowed, value))
        return 0.0;
    return value;
}

void JsonNode::set_AsDouble(double value)
{
    std::u16string text;
    AppendRoundTripText(value, text);
    set_Value(System::String::New(text));
}

int32_t JsonNode::get_AsInt()
{
    // The class library's conversion: truncation toward zero, and the minimum for what no int holds.
    const double value = std::trunc(get_AsDouble());
    // The negated test also catches NaN, for which both comparisons are false, and keeps the cast
    // away from values where it would be undefined. 2147483647.9 is truncated first and passes as
    // 2147483647; 2147483648 gives INT32_MIN.
    if (!(value >= -2147483648.0 && value <= 2147483647.0))
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

void JsonNode::set_AsInt(int32_t value)
{
    set_AsDouble(value);
}

float JsonNode::get_AsFloat()
{
    return static_cast<float>(get_AsDouble());
}

// The float widens to a double before it becomes text, so its rounding shows: 0.1f is written by
// the base set_AsDouble as 0.10000000149011612.
void JsonNode::set_AsFloat(float value)
{
    set_AsDouble(value);
}

// Parsing comes before the length test, or the text "false" would read as true for being
// non-empty. Text that is no boolean, such as "0", does read as true.
bool JsonNode::get_AsBool()
{
    Ref<System::String> text = get_Value();
    if (text.IsNull())
        return false;
    bool value = false;
    if (ParseInvariantBool(text->View(), value))
        return value;
    return text->GetLength() > 0;
}

void JsonNode::set_AsBool(bool value)
{
    set_Value(value ? SCRIPT_STR("true") : SCRIPT_STR("false"));
}

Ref<JsonArray> JsonNode::get_AsArray()
{
    return nullptr;
}

Ref<JsonObject> JsonNode::get_AsObject()
{
    return nullptr;
}

Ref<System::String> JsonNode::ToString()
{
    std::u16string text;
    // The null indent pointer selects the compact layout.
    JsonTreeWalk::AppendText(this, text, nullptr, {});
    return System::String::New(text);
}

Ref<System::String> JsonNode::ToString(Ref<System::String> indent)
{
    return ToString(indent, System::String::Empty());
}

Ref<System::String> JsonNode::ToString(Ref<System::String> indent, Ref<System::String> prefix)
{
    // A null indent becomes an empty text, but AppendText still gets a pointer to it, so the
    // layout stays the indented one with nothing added per level.
    const std::u16string indentText(indent.IsNull() ? std::u16string_view() : indent->View());
    std::u16string text;
    JsonTreeWalk::AppendText(this, text, &indentText, prefix.IsNull() ? std::u16string_view() : prefix->View());
    return System::String::New(text);
}

void JsonNode::AppendScalarText(std::u16string&) {}

Ref<System::String> JsonNode::Escape(Ref<System::String> text)
{
    if (text.IsNull())
        ScriptRuntime::ThrowNullReference();
    std::u16string escaped;
    // Uses the default range, so characters past ASCII go through unescaped.
    AppendJsonEscaped(text->View(), escaped);
    return System::String::New(escaped);
}

Ref<JsonNode> JsonNode::From(Ref<System::String> text)
{
    return New<JsonString>(text);
}

Ref<JsonNode> JsonNode::From(double value)
{
    return New<JsonNumber>(value);
}

Ref<JsonNode> JsonNode::From(float value)
{
    return New<JsonNumber>(static_cast<double>(value));
}

Ref<JsonNode> JsonNode::From(int32_t value)
{
    return New<JsonNumber>(static_cast<double>(value));
}

Ref<JsonNode> JsonNode::From(bool value)
{
    return New<JsonBool>(value);
}

// The null-like test guards the call on a null reference and also hides JsonNull's own Value: the
// result is a null string, not the text "null".
Ref<System::String> JsonNode::ToText(Ref<JsonNode> node)
{
    return IsNullLike(node.Get()) ? nullptr : node->get_Value();
}

// Placeholders stop at the test as well, so converting one, here or in the three conversions
// below, does not attach a zero or false to the document as its typed accessors would.
double JsonNode::ToDouble(Ref<JsonNode> node)
{
    return IsNullLike(node.Get()) ? 0.0 : node->get_AsDouble();
}

float JsonNode::ToFloat(Ref<JsonNode> node)
{
    return IsNullLike(node.Get()) ? 0.0f : node->get_AsFloat();
}

int32_t JsonNode::ToInt(Ref<JsonNode> node)
{
    return IsNullLike(node.Get()) ? 0 : node->get_AsInt();
}

bool JsonNode::ToBool(Ref<JsonNode> node)
{
    return IsNullLike(node.Get()) ? false : node->get_AsBool();
}

// Goes by class and not by state, so a placeholder counts as null-like even after a write through
// it has attached a node.
bool JsonNode::IsNullLike(System::Object* node)
{
    if (node == nullptr)
        return true;
    // The kinds a document is made of, known by their exact class before the walk up the hierarchy.
    ScriptRuntime::Class* cls = node->GetClass();
    if (cls == JsonNumber::StaticClass() || cls == JsonString::StaticClass() || cls == JsonObject::StaticClass() ||
        cls == JsonArray::StaticClass() || cls == JsonBool::StaticClass())
        return false;
    return ScriptRuntime::Is<JsonNull>(node) || ScriptRuntime::Is<JsonLazyCreator>(node);
}

// Identity settles a node compared with itself and null with null. Otherwise both sides must be
// null-like: a JsonNull equals a null reference, while two JsonNumber nodes holding 1 differ
// because content is not consulted.
bool JsonNode::op_Equality(Ref<JsonNode> node, Ref<System::Object> other)
{
    if (static_cast<System::Object*>(node.Get()) == other.Get())
        return true;
    return IsNullLike(node.Get()) && IsNullLike(other.Get());
}

bool JsonNode::op_Inequality(Ref<JsonNode> node, Ref<System::Object> other)
{
    return !op_Equality(node, other);
}

// Substituting a node here lets containers call their children without null tests and keeps
// placeholders out of the stored tree. Each call makes a new JsonNull, so two empty slots do not
// share one.
Ref<JsonNode> JsonNode::Storable(Ref<JsonNode> child)
{
    return IsNullLike(child.Get()) ? Ref<JsonNode>(New<JsonNull>()) : child;
}

void JsonNode::SerializeBinary(Ref<System::IO::BinaryWriter>) {}

Ref<JsonNode> JsonNode::Deserialize(Ref<System::IO::BinaryReader> reader)
{
    return JsonTreeWalk::ReadBinary(reader.Get());
}
} // namespace Ostrevan
