/*
 * Parses a JSON text into a document and serves it to transfer code through one moving position,
 * m_CurrentNode. BeginMember looks up a child, makes it current and pushes its flags and, for an
 * array, a cursor; a ReadNode form then converts the node to the wanted type, and EndMember puts
 * the former position back. Begin and end calls must nest, because flags, versions and array
 * cursors live on stacks in State. A text that is missing, refused or malformed behaves like a
 * JSON null.
 */
#include "Modules/JSONSerialize/Public/JSONRead.h"

#include "Modules/JSONSerialize/Public/JSONAllocator.h"
#include "Modules/JSONSerialize/Public/JSONValue.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/HexString.h"
#include "Runtime/Utilities/JsonTextCheck.h"
#include "Runtime/Utilities/SimpleStringToFloat.h"
#include "Runtime/Utilities/WordNumbers.h"

#include <rapidjson/memorystream.h>

#include <cstdio>
#include <cstring>
#include <string_view>

namespace JSONReadCpp
{
constexpr size_t kReservedFrames = 64;
constexpr size_t kParserStackBytes = 1024;
constexpr int32_t kVersionNotLookedUp = -1;

struct MetaFlagFrame
{
    int32_t version;
    FieldMetaFlags metaFlags;
};

// The double converted to 32 unsigned bits: toward zero, clamped to 0..4294967295 (NaN gives 0).
uint32_t UnsignedTruncation(double value)
{
    // Written as a negated test so that NaN, which fails every comparison, also ends here. The two
    // range checks keep the cast below defined.
    if (!(value > 0.0))
        return 0;
    if (value >= 4294967295.0)
        return 4294967295u;
    return static_cast<uint32_t>(value);
}

// A number with the 32-bit unsigned form gives it, any other number its unsigned truncation.
uint32_t UnsignedNumber(const JSONValue& node)
{
    // 4000000000 is taken as it is, 2.9 gives 2 and -5 gives 0.
    return node.IsUint() ? node.GetUint() : UnsignedTruncation(node.GetDouble());
}

core::string_ref Text(const JSONValue& node)
{
    return core::string_ref(node.GetString(), node.GetStringLength());
}

int32_t DecimalOf(const JSONValue& node)
{
    return StringToInt(Text(node));
}

// "true" or "false", letters compared without case: 1 or 0; -1 for any other text.
int32_t BooleanWord(const JSONValue& node)
{
    const core::string_ref text = Text(node);
    auto equals = [&](const char* word)
    {
        const size_t length = strlen(word);
        if (text.size() != length)
            return false;
        // Only the ASCII capitals are folded, so "TRUE" and "True" both match "true".
        for (size_t i = 0; i < length; ++i)
        {
            char c = text[i];
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
            if (c != word[i])
                return false;
        }
        return true;
    };
    return equals("true") ? 1 : (equals("false") ? 0 : -1);
}

// The 16-bit and 8-bit signed forms: the low bits of the 32-bit reading.
int32_t SignedReading(const JSONValue& node)
{
    // Numbers outside the signed range wrap: 3000000000 is no int, passes the unsigned truncation
    // unchanged and becomes -1294967296. Booleans, null, arrays and objects give 0.
    if (node.IsInt())
        return node.GetInt();
    if (node.IsNumber())
        return static_cast<int32_t>(UnsignedTruncation(node.GetDouble()));
    if (node.IsString())
        return DecimalOf(node);
    return 0;
}

uint32_t UnsignedReading(const JSONValue& node)
{
    if (node.IsNumber())
        return UnsignedNumber(node);
    if (node.IsString())
        return static_cast<uint32_t>(DecimalOf(node));
    return 0;
}

// The 64-bit rule; false leaves the value as it was.
template <class T> bool Read64(const JSONValue& node, FieldMetaFlags metaFlags, T& value)
{
    // With this flag only text counts. An 8-byte value needs 16 digits, and a plain number leaves
    // the value alone.
    if ((metaFlags & kMetaHexadecimal64) != 0)
    {
        // Fewer than 16 digits cannot fill the value: it is kept.
        if (!node.IsString() || node.GetStringLength() < 2 * sizeof(T))
            return false;
        HexStringToBytes(node.GetString(), sizeof(T), &value);
        return true;
    }
    // Integers that fit the 64-bit type keep all their digits. Numbers written with a fraction or
    // an exponent pass through the 32-bit truncation, so 1e12 gives 4294967295.
    if (node.IsNumber())
    {
        if constexpr (std::is_signed_v<T>)
            value = node.IsInt64() ? node.GetInt64() : static_cast<T>(UnsignedTruncation(node.GetDouble()));
        else
            value = node.IsUint64() ? node.GetUint64() : static_cast<T>(UnsignedTruncation(node.GetDouble()));
        return true;
    }
    if (node.IsString())
    {
        const int64_t parsed = StringToInt64(Text(node));
        value = static_cast<T>(parsed);
        return true;
    }
    return false;
}

float FractionOf(const JSONValue& node)
{
    return SimpleStringToFloat(Text(node));
}
} // namespace JSONReadCpp

struct JSONRead::State
{
    State()
        : document(&allocator, JSONReadCpp::kParserStackBytes, &allocator)
    {
        frames.reserve(JSONReadCpp::kReservedFrames);
        enclosingNodes.reserve(JSONReadCpp::kReservedFrames);
        // The bottom frame and cursor belong to the root, so back() is valid before any member is
        // entered. EndMember pops only what BeginMember pushed and never reaches them.
        // enclosingNodes has no such entry and starts empty.
        frames.push_back({JSONReadCpp::kVersionNotLookedUp, kNoMetaFlags});
        arrayCursors.push_back(0);
    }

    dynamic_array<JSONReadCpp::MetaFlagFrame> frames{kMemTempAlloc};
    dynamic_array<const JSONValue*> enclosingNodes{kMemTempAlloc};
    dynamic_array<uint32_t> arrayCursors{kMemTempAlloc};
    JSONAllocator allocator;
    JSONDocument document; // declared after the allocator it uses
};

JSONRead::JSONRead(const char* text, InstructionFlags flags) : TransferBackendBase(flags)
{
    Construct(nullptr, text, text != nullptr ? strlen(text) : 0, false);
}

JSONRead::JSONRead(const char* text, size_t length, InstructionFlags flags) : TransferBackendBase(flags)
{
    Construct(nullptr, text, length, false);
}

JSONRead::JSONRead(char* text, InstructionFlags flags, bool inPlace) : TransferBackendBase(flags)
{
    Construct(text, text, text != nullptr ? strlen(text) : 0, inPlace);
}

// text is the writable form of constText and is used only when parsing in place; the other callers
// pass null for it.
void JSONRead::Construct(char* text, const char* constText, size_t length, bool inPlace)
{
    m_State = QUARN_NEW(State, kMemTempAlloc);
    // The writer writes NaN and the infinities so; the reader takes them back.
    constexpr unsigned kParseFlags = rapidjson::kParseNanAndInfFlag | rapidjson::kParseIterativeFlag;
    // The document is freed by recursion and the stream ends at a zero byte: such texts are refused
    // before they are parsed.
    if (constText != nullptr && FindJsonTextFault(std::string_view(constText, length)) == JsonTextFault::None)
    {
        // Parsing in place decodes strings inside the caller's buffer and lets the document point
        // into it, so that buffer must outlive the reader.
        if (inPlace)
            m_State->document.ParseInsitu<kParseFlags>(text);
        else
        {
            // A plain memory stream: the document's own length form drops the first bytes of a byte-order
            // mark, even of one cut short.
            rapidjson::MemoryStream stream(constText, length);
            m_State->document.ParseStream<kParseFlags>(stream);
        }
        if (m_State->document.HasParseError())
            m_State->document.SetNull();
    }
    // Set even when nothing was parsed: the root is then a null value, not a null pointer.
    m_CurrentNode = &m_State->document;
}

JSONRead::~JSONRead()
{
    QUARN_DELETE(m_State, kMemTempAlloc);
}

// The top frame already holds the flags of all enclosing members, as BeginMember combines them.
FieldMetaFlags JSONRead::GetMetaFlags() const
{
    return m_State->frames.back().metaFlags;
}

bool JSONRead::IsObjectNode() const
{
    return m_CurrentNode != nullptr && m_CurrentNode->IsObject();
}

void JSONRead::ReportUnexpectedNode()
{
    LogWithMode(kModeError, "Unexpected node type.", kJSONReadErrorFile, kJSONReadErrorLine);
}

namespace JSONReadCpp
{
// Members are searched in document order, so the first of several with the same name wins.
const JSONValue* FindByName(const JSONValue& node, const char* name)
{
    const size_t length = strlen(name);
    for (auto member = node.MemberBegin(); member != node.MemberEnd(); ++member)
    {
        if (member->name.GetStringLength() == length && memcmp(member->name.GetString(), name, length) == 0)
            return &member->value;
    }
    return nullptr;
}

// A null set means that no former names are known. Otherwise the set's order decides which one is
// taken.
const JSONValue* FindByFormerName(const JSONValue& node, const TransferNameConversions::OldNameSet* names)
{
    for (size_t i = 0; names != nullptr && i < names->size(); ++i)
    {
        if (const JSONValue* found = FindByName(node, (*names)[i]))
            return found;
    }
    return nullptr;
}
} // namespace JSONReadCpp

// In an array the name is ignored and each call uses up one element: with three elements, calls
// give 0, 1, 2 and then null. In an object the present name comes first, then the reader's own
// former names, then the global ones, so a present name beats an old one.
const JSONValue* JSONRead::LookupMember(const char* owner, const JSONValue* node, const char* name)
{
    using namespace JSONReadCpp;
    if (node == nullptr)
        return nullptr;
    if (node->IsArray())
    {
        uint32_t& cursor = m_State->arrayCursors.back();
        if (cursor >= node->Size())
            return nullptr;
        return &(*node)[cursor++];
    }
    if (!node->IsObject() || name == nullptr)
        return nullptr;
    if (const JSONValue* found = FindByName(*node, name))
        return found;
    if (owner == nullptr)
        return nullptr;
    if (const JSONValue* found = FindByFormerName(*node, TransferNameConversions::Find(m_FormerNames, owner, name)))
        return found;
    return FindByFormerName(*node, TransferNameConversions::Find(TransferNameConversions::Get(), owner, name));
}

// On the two early refusals the scope stays untouched. A member that is looked up but missing
// still counts as entered, with a null current node, so EndMember must run after a false result as
// well.
bool JSONRead::BeginMember(const char* name, const char* typeName, FieldMetaFlags metaFlags, MemberScope& scope)
{
    m_DidRead = false;
    if ((metaFlags & kMetaNameNotEditable) != 0 && HasFlag(kJSONReadSkipNameNotEditableFields))
        return false;
    // Named members exist only in objects; array elements are asked for with a null name.
    if (name != nullptr && !IsObjectNode())
        return false;
    const JSONValue* found = LookupMember(m_TypeName, m_CurrentNode, name);
    scope.node = m_CurrentNode;
    scope.typeName = m_TypeName;
    scope.entered = true;
    m_CurrentNode = found;
    m_TypeName = typeName;
    if (found == nullptr)
        return false;
    scope.found = true;
    // Flags are inherited: a hexadecimal or toggle flag on a field also holds for everything read
    // inside it.
    m_State->frames.push_back({JSONReadCpp::kVersionNotLookedUp, metaFlags | m_State->frames.back().metaFlags});
    m_State->enclosingNodes.push_back(scope.node);
    if (found->IsArray())
    {
        // Each entered array gets its own cursor, so reading an inner array does not advance the
        // outer one.
        m_State->arrayCursors.push_back(0);
        scope.cursor = true;
    }
    return true;
}

// Pops exactly what the matching BeginMember pushed, as recorded in the scope. The final reset
// makes a second call harmless.
void JSONRead::EndMember(MemberScope& scope)
{
    if (!scope.entered)
        return;
    if (scope.found)
    {
        m_State->frames.pop_back();
        m_State->enclosingNodes.pop_back();
    }
    if (scope.cursor)
        m_State->arrayCursors.pop_back();
    m_CurrentNode = scope.node;
    m_TypeName = scope.typeName;
    scope = MemberScope();
}

// The nearest serializedVersion wins, from the current object outward: an object without one
// inside an object with version 3 answers 3. The answer is kept in the top frame, so the search
// runs once for a member.
int32_t JSONRead::DataVersion()
{
    using namespace JSONReadCpp;
    MetaFlagFrame& frame = m_State->frames.back();
    // A version that reads as -1 looks like the marker and is merely searched for again, with the
    // same result.
    if (frame.version != kVersionNotLookedUp)
        return frame.version;
    const JSONValue* version = nullptr;
    if (m_CurrentNode != nullptr && m_CurrentNode->IsObject())
        version = FindByName(*m_CurrentNode, "serializedVersion");
    const dynamic_array<const JSONValue*>& enclosing = m_State->enclosingNodes;
    for (size_t i = enclosing.size(); version == nullptr && i > 0; --i)
    {
        const JSONValue* node = enclosing[i - 1];
        if (node != nullptr && node->IsObject())
            version = FindByName(*node, "serializedVersion");
    }
    // No version anywhere means 1, while one that is neither number nor text, such as true, means
    // 0.
    int32_t result = 1;
    if (version != nullptr)
    {
        if (version->IsInt())
            result = version->GetInt();
        else if (version->IsNumber())
            result = static_cast<int32_t>(UnsignedTruncation(version->GetDouble()));
        else if (version->IsString())
            result = DecimalOf(*version);
        else
            result = 0;
    }
    frame.version = result;
    return result;
}

int32_t JSONRead::ArrayNodeSize()
{
    if (m_CurrentNode == nullptr || m_CurrentNode->IsNull())
        return 0;
    if (m_CurrentNode->IsArray())
        return static_cast<int32_t>(m_CurrentNode->Size());
    ReportUnexpectedNode();
    return 0;
}

// Unlike ArrayNodeSize, tells a wrong node (-1) from an empty or absent array (0).
int32_t JSONRead::ObjectArrayNodeSize()
{
    if (m_CurrentNode == nullptr || m_CurrentNode->IsNull())
        return 0;
    if (!m_CurrentNode->IsArray())
    {
        ReportUnexpectedNode();
        return -1;
    }
    return static_cast<int32_t>(m_CurrentNode->Size());
}

// The current node must be an array and index within its size; neither is checked here. Afterwards
// the element is current, so the caller has to return to the array before selecting another. The
// frames stay as they are, and the array's flags go on applying.
void JSONRead::SelectElement(int32_t index, const char* typeName)
{
    m_CurrentNode = &(*m_CurrentNode)[static_cast<rapidjson::SizeType>(index)];
    m_TypeName = typeName;
}

// Like the other ReadNode forms, needs a non-null current node, which means a member that was
// found.
void JSONRead::ReadNode(int32_t& value)
{
    value = JSONReadCpp::SignedReading(*m_CurrentNode);
}

// Keeps the low 16 bits: 40000 becomes -25536.
void JSONRead::ReadNode(int16_t& value)
{
    value = static_cast<int16_t>(JSONReadCpp::SignedReading(*m_CurrentNode));
}

void JSONRead::ReadNode(int8_t& value)
{
    value = static_cast<int8_t>(JSONReadCpp::SignedReading(*m_CurrentNode));
}

// Booleans and the words true and false count only under the toggle flag; without it a JSON true
// gives 0. Other text is read as a number, and numbers keep their low 8 bits, so 300 gives 44.
void JSONRead::ReadNode(uint8_t& value)
{
    const JSONValue& node = *m_CurrentNode;
    const bool toggle = (GetMetaFlags() & kMetaToggleAppearance) != 0;
    if (node.IsBool())
        value = toggle && node.GetBool() ? 1 : 0;
    else if (node.IsString() && toggle && JSONReadCpp::BooleanWord(node) >= 0)
        value = static_cast<uint8_t>(JSONReadCpp::BooleanWord(node));
    else
        value = static_cast<uint8_t>(JSONReadCpp::UnsignedReading(node));
}

void JSONRead::ReadNode(uint16_t& value)
{
    value = static_cast<uint16_t>(JSONReadCpp::UnsignedReading(*m_CurrentNode));
}

void JSONRead::ReadNode(uint32_t& value)
{
    value = JSONReadCpp::UnsignedReading(*m_CurrentNode);
}

// The result of Read64 is ignored on purpose: a node it cannot use, such as null, leaves the value
// unchanged, where the narrower forms write 0.
void JSONRead::ReadNode(int64_t& value)
{
    JSONReadCpp::Read64(*m_CurrentNode, GetMetaFlags(), value);
}

void JSONRead::ReadNode(uint64_t& value)
{
    JSONReadCpp::Read64(*m_CurrentNode, GetMetaFlags(), value);
}

void JSONRead::ReadNode(float& value)
{
    const JSONValue& node = *m_CurrentNode;
    if (node.IsNumber())
        value = static_cast<float>(node.GetDouble());
    else if (node.IsString())
        value = JSONReadCpp::FractionOf(node);
    else
        value = 0.0f;
}

// Text is read at float precision even here, because FractionOf returns a float; a JSON number
// keeps its full double.
void JSONRead::ReadNode(double& value)
{
    const JSONValue& node = *m_CurrentNode;
    if (node.IsNumber())
        value = node.GetDouble();
    else if (node.IsString())
        value = static_cast<double>(JSONReadCpp::FractionOf(node));
    else
        value = 0.0;
}

void JSONRead::ReadNode(core::string& value)
{
    const JSONValue& node = *m_CurrentNode;
    if (node.IsString())
    {
        value.assign(node.GetString(), node.GetStringLength());
        return;
    }
    if (node.IsBool())
    {
        value = node.GetBool() ? "true" : "false";
        return;
    }
    if (!node.IsNumber())
    {
        value.clear();
        return;
    }
    // Wide enough for the largest double under %f: a sign, 309 digits, the point and 6 decimals.
    char text[512];
    // Integer forms are tried first, so 5 gives "5", while 1.5 falls through to "1.500000". Each
    // getter is called only after its own test, as the library requires.
    if (node.IsInt())
        snprintf(text, sizeof(text), "%i", node.GetInt());
    else if (node.IsUint())
        snprintf(text, sizeof(text), "%u", node.GetUint());
    else if (node.IsInt64())
        snprintf(text, sizeof(text), "%lli", static_cast<long long>(node.GetInt64()));
    else if (node.IsUint64())
        snprintf(text, sizeof(text), "%llu", static_cast<unsigned long long>(node.GetUint64()));
    else
        snprintf(text, sizeof(text), "%f", node.GetDouble());
    value = text;
}
