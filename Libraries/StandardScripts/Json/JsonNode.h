#pragma once
// A node of the library's JSON document tree. Every kind answers the same accessors (by position, by key, text value,
// typed conversions, children, text and binary output), so game code walks a document without checking kinds: a read
// that misses gives a placeholder (JsonLazyCreator) that becomes a real node the moment something is written through
// it. Nodes are shared: a container counts references to its children. The text forms, the binary form and the parser
// walk with explicit stacks, so any depth the memory holds round-trips; a container reachable from itself makes both
// writers raise InvalidOperationException. Numbers are text in the invariant culture, written as the shortest text that
// reads back to the same double. Main thread (like all of the library), but nothing here shares state between calls.
#include "Libraries/StandardScripts/Json/JsonNodeType.h"
#include "StandIns/ScriptRuntime/List.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <string>

namespace System::IO
{
class BinaryReader;
class BinaryWriter;
class Stream;
} // namespace System::IO

namespace Ostrevan
{
using ScriptRuntime::Ref;

class JsonArray;
class JsonObject;

class JsonNode : public System::Object
{
    SCRIPT_CLASS(JsonNode, System::Object)

public:
    // Accessors; the base gives no node, ignores writes, and reads the typed values through Value.
    virtual Ref<JsonNode> get_Item(int32_t index);
    virtual void set_Item(int32_t index, Ref<JsonNode> value);
    virtual Ref<JsonNode> get_Item(Ref<System::String> key);
    virtual void set_Item(Ref<System::String> key, Ref<JsonNode> value);
    virtual Ref<System::String> get_Value();
    virtual void set_Value(Ref<System::String> value);
    virtual int32_t get_Count();
    virtual bool get_IsNumber();
    virtual bool get_IsString();
    virtual bool get_IsBoolean();
    virtual bool get_IsNull();
    virtual bool get_IsArray();
    virtual bool get_IsObject();
    virtual void Add(Ref<System::String> key, Ref<JsonNode> item);
    virtual void Add(Ref<JsonNode> item); // Add(empty key, item)
    virtual Ref<JsonNode> Remove(Ref<System::String> key);
    virtual Ref<JsonNode> Remove(int32_t index);
    virtual Ref<JsonNode> Remove(Ref<JsonNode> node); // the node given
    // The direct children in order, as a list of their own (changing it changes nothing here).
    virtual Ref<System::Collections::Generic::List<JsonNode>> get_Children();
    // Every node below this one, each before its own children (a parent first, then its subtrees in
    // child order); this node itself is not among them.
    Ref<System::Collections::Generic::List<JsonNode>> get_DeepChildren();
    virtual JsonNodeType get_Tag() = 0;

    virtual double get_AsDouble(); // Value read as a number (invariant), 0 when it is none
    virtual void set_AsDouble(double value);
    virtual int32_t get_AsInt(); // AsDouble truncated toward zero
    virtual void set_AsInt(int32_t value);
    virtual float get_AsFloat();
    virtual void set_AsFloat(float value);
    virtual bool get_AsBool(); // Value as true/false (any case, trimmed), else whether it is non-empty
    virtual void set_AsBool(bool value);
    virtual Ref<JsonArray> get_AsArray();
    virtual Ref<JsonObject> get_AsObject();

    // Text forms: compact, and indented where indent is what one level adds and prefix what the current
    // level already has.
    Ref<System::String> ToString() override;
    Ref<System::String> ToString(Ref<System::String> indent);
    Ref<System::String> ToString(Ref<System::String> indent, Ref<System::String> prefix);

    // The text between the quotation marks of a JSON string: quotation mark, backslash and every control
    // character escaped (\b \t \n \f \r, \u00XX for the others). A null text raises NullReferenceException.
    static Ref<System::String> Escape(Ref<System::String> text);

    // The implicit conversions of script code. Into a node: a text, a number, a boolean.
    static Ref<JsonNode> From(Ref<System::String> text);
    static Ref<JsonNode> From(double value);
    static Ref<JsonNode> From(float value);
    static Ref<JsonNode> From(int32_t value);
    static Ref<JsonNode> From(bool value);
    // Out of a node: null-like nodes give no text, 0 or false.
    static Ref<System::String> ToText(Ref<JsonNode> node);
    static double ToDouble(Ref<JsonNode> node);
    static float ToFloat(Ref<JsonNode> node);
    static int32_t ToInt(Ref<JsonNode> node);
    static bool ToBool(Ref<JsonNode> node);
    // Script code's ==: the same object, or both null-like (no object, a JsonNull or a placeholder). Two
    // distinct nodes with equal content are not equal.
    static bool op_Equality(Ref<JsonNode> node, Ref<System::Object> other);
    static bool op_Inequality(Ref<JsonNode> node, Ref<System::Object> other);
    // No node, a JsonNull or a placeholder.
    static bool IsNullLike(System::Object* node);

    // Text parser: the outermost container of the text, or null when it holds no bracket. The end of the
    // text closes the containers it left open, each with what it holds (a last value without its closing
    // bracket too). A closing bracket without an open container or text ending inside quotation marks
    // raises System.Exception.
    static Ref<JsonNode> Parse(Ref<System::String> text);

    // The binary form: a tag byte per node, little-endian numbers, strings with a 7-bit length prefix of
    // their UTF-8 bytes. The base (a placeholder) writes nothing.
    virtual void SerializeBinary(Ref<System::IO::BinaryWriter> writer);
    static Ref<JsonNode> Deserialize(Ref<System::IO::BinaryReader> reader);
    void SaveToStream(Ref<System::IO::Stream> stream); // the stream stays open
    void SaveToFile(Ref<System::String> path);         // written over without truncation
    Ref<System::String> SaveToBase64();
    static Ref<JsonNode> LoadFromStream(Ref<System::IO::Stream> stream); // closes the stream
    static Ref<JsonNode> LoadFromFile(Ref<System::String> path);
    static Ref<JsonNode> LoadFromBase64(Ref<System::String> text);

    // A scalar kind's text form, appended (containers are laid out by the text writer).
    SCRIPT_HIDDEN virtual void AppendScalarText(std::u16string& output);

    // Set while a walk of the tree (JsonTreeWalk) has this container open: meeting it again means the
    // container holds itself. Walks run on the tree's one thread and clear it on every way out.
    SCRIPT_HIDDEN bool m_IsOpenInWalk = false;

protected:
    // What a container stores for child: a fresh JsonNull for anything null-like.
    static Ref<JsonNode> Storable(Ref<JsonNode> child);
};
} // namespace Ostrevan
