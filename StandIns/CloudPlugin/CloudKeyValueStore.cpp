/*
 * Keeps keyed values in one rapidjson document and mirrors it to a file. Open sets the path and
 * goes through Reload to ReadText, which checks the text, parses it and installs the new document
 * only on success. Getters look the key up through Find and convert or refuse by type; setters
 * build a value and hand it to Put, which replaces the member and saves the whole store. With an
 * empty path changes are dropped, so Open must come before them.
 */
#include "StandIns/CloudPlugin/CloudKeyValueStore.h"

#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/JsonTextCheck.h"
#include "StandIns/Foundation/AtomicFileWrite.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>
#include <utility>

struct CloudKeyValueStore::Values
{
    rapidjson::Document document;
    // A new rapidjson document is null, while member calls such as FindMember and AddMember need
    // an object.
    Values() { document.SetObject(); }
};

namespace CloudKeyValueStoreCpp
{
// Forwards the reader's events to the document, reading each number's text itself with std::from_chars
// (correctly rounded, locale-free). The writer writes the shortest text that reads back to the same
// double, so a store read and written again by another device keeps its numbers; the reader's own
// number paths round wrongly (the default) or have undefined behaviour on a zero with a large exponent
// ("-0e300", the full-precision path of the packaged version).
class ExactNumbers
{
public:
    explicit ExactNumbers(rapidjson::Document& document) : m_Document(document) {}

    bool Null() { return m_Document.Null(); }
    bool Bool(bool value) { return m_Document.Bool(value); }
    // The reader runs with numbers as strings, so they reach RawNumber instead; these number
    // overloads complete the handler interface.
    bool Int(int value) { return m_Document.Int(value); }
    bool Uint(unsigned value) { return m_Document.Uint(value); }
    bool Int64(int64_t value) { return m_Document.Int64(value); }
    bool Uint64(uint64_t value) { return m_Document.Uint64(value); }
    bool Double(double value) { return m_Document.Double(value); }
    bool String(const char* text, rapidjson::SizeType length, bool copy) { return m_Document.String(text, length, copy); }
    bool StartObject() { return m_Document.StartObject(); }
    bool Key(const char* text, rapidjson::SizeType length, bool copy) { return m_Document.Key(text, length, copy); }
    bool EndObject(rapidjson::SizeType count) { return m_Document.EndObject(count); }
    bool StartArray() { return m_Document.StartArray(); }
    bool EndArray(rapidjson::SizeType count) { return m_Document.EndArray(count); }
    // A whole number that fits 64 bits stays whole; anything else is a double. A double out of range
    // stops the read, as the reader's own "number too big" does.
    bool RawNumber(const char* text, rapidjson::SizeType length, bool)
    {
        const char* end = text + length;
        // "12" is tried as a whole number; "12.0" and "1e3" go straight to the double path.
        if (std::string_view(text, length).find_first_of(".eE") == std::string_view::npos)
        {
            if (text[0] == '-')
            {
                int64_t whole = 0;
                if (std::from_chars(text, end, whole).ec == std::errc())
                    return m_Document.Int64(whole);
            }
            else
            {
                // 18446744073709551615 still fits; 18446744073709551616 does not, so it falls
                // through and becomes a double.
                uint64_t whole = 0;
                if (std::from_chars(text, end, whole).ec == std::errc())
                    return m_Document.Uint64(whole);
            }
        }
        double value = 0.0;
        const std::from_chars_result read = std::from_chars(text, end, value);
        // Returning false, as for "1e400", ends the parse with an error, so the whole text is
        // refused and not just this number.
        return read.ec == std::errc() && read.ptr == end && m_Document.Double(value);
    }

private:
    rapidjson::Document& m_Document;
};

// Parses text into document through ExactNumbers, without recursion; the reader's result (error and
// offset). The caller has checked the text (FindJsonTextFault): the document is copied and written by
// recursion.
rapidjson::ParseResult ParseExact(rapidjson::Document& document, std::string_view text)
{
    rapidjson::ParseResult result;
    // Populate takes over the parsed value only when the generator returns true; after an error
    // the document keeps its former value.
    auto generator = [&](rapidjson::Document& handler) {
        rapidjson::MemoryStream stream(text.data(), text.size());
        rapidjson::Reader reader;
        ExactNumbers numbers(handler);
        result = reader.Parse<rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseIterativeFlag>(stream, numbers);
        return !result.IsError();
    };
    document.Populate(generator);
    return result;
}

const rapidjson::Value* Find(const rapidjson::Document& document, std::string_view key)
{
    // The key is compared by length and bytes, not copied. The returned pointer goes into the
    // document, so it must not be kept across a change or reload.
    auto found = document.FindMember(rapidjson::StringRef(key.data(), key.size()));
    return found == document.MemberEnd() ? nullptr : &found->value;
}

std::string Serialize(const rapidjson::Value& value)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    // The writer stops at a NaN or infinity, which would leave cut-off text; SetDouble and
    // RawNumber keep both out.
    value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

// Cuts toward zero and clamps: -3.9 gives -3 and 3e9 gives 2147483647. The tests come first
// because converting a NaN or an out-of-range double to int32_t is undefined.
int32_t Saturated(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}
} // namespace CloudKeyValueStoreCpp

CloudKeyValueStore::CloudKeyValueStore() : m_Values(std::make_unique<Values>())
{
}

// Defined here, where Values is complete, because unique_ptr cannot delete an incomplete type.
CloudKeyValueStore::~CloudKeyValueStore() = default;

void CloudKeyValueStore::Open(const std::string& path)
{
    m_Path = path;
    Reload();
}

// False means only that no path is set; a missing or unreadable file gives true and an empty
// store.
bool CloudKeyValueStore::Reload()
{
    // Emptied first, so the early returns below leave no values from the previous read.
    m_Values = std::make_unique<Values>();
    if (m_Path.empty())
        return false;
    std::error_code missing;
    if (!std::filesystem::exists(m_Path, missing))
        return true; // nothing stored
    std::ifstream file(m_Path, std::ios::binary);
    QUARN_FAIL_RETURN_IF(
        !file, true, Format("Could not read the cloud key-value store '%s'; it starts empty", m_Path.c_str()).c_str());
    std::ostringstream text;
    // An empty file gives empty text, which ReadText refuses, so unlike a missing file it is
    // reported as unreadable.
    text << file.rdbuf();
    ReadText(text.str(), m_Path.c_str());
    return true;
}

bool CloudKeyValueStore::ReadText(std::string_view text, const char* sourceName)
{
    const JsonTextFault fault = FindJsonTextFault(text);
    if (fault != JsonTextFault::None)
    {
        ErrorString(Format("The cloud key-value store '%s' is unreadable (%s); it starts empty", sourceName,
                           DescribeJsonTextFault(fault))
                        .c_str());
        m_Values = std::make_unique<Values>();
        return false;
    }
    auto values = std::make_unique<Values>();
    rapidjson::Document& document = values->document;
    const rapidjson::ParseResult read = CloudKeyValueStoreCpp::ParseExact(document, text);
    // Text such as [1,2] parses without error but is no object; having no error offset, it is
    // reported at offset 0.
    if (read.IsError() || !document.IsObject())
    {
        const char* problem = read.IsError() ? rapidjson::GetParseError_En(read.Code()) : "the text is not a JSON object";
        ErrorString(Format("The cloud key-value store '%s' is unreadable at offset %zu (%s); it starts empty",
                           sourceName, read.IsError() ? read.Offset() : size_t(0), problem)
                        .c_str());
        // ReadText can be called without Reload, so earlier values must be dropped here too.
        m_Values = std::make_unique<Values>();
        return false;
    }
    m_Values = std::move(values);
    return true;
}

std::string CloudKeyValueStore::WriteText() const
{
    return CloudKeyValueStoreCpp::Serialize(m_Values->document);
}

void CloudKeyValueStore::Save() const
{
    if (m_Path.empty())
        return;
    const std::string text = WriteText();
    // A failed write reports itself and keeps the previous file.
    WriteFileAtomically(m_Path.c_str(), text.data(), text.size());
}

bool CloudKeyValueStore::HasKey(std::string_view key) const
{
    return CloudKeyValueStoreCpp::Find(m_Values->document, key) != nullptr;
}

// Keys come in document order. Put erases and appends, so setting a again in a, b, c gives b, c,
// a.
std::vector<std::string> CloudKeyValueStore::Keys() const
{
    std::vector<std::string> keys;
    // Through the const view: its iterators compare as rapidjson declares (a non-const iterator's != is
    // ambiguous with the reversed == under C++20).
    for (const auto& member : std::as_const(m_Values->document).GetObject())
        keys.emplace_back(member.name.GetString(), member.name.GetStringLength());
    return keys;
}

void CloudKeyValueStore::Remove(std::string_view key)
{
    if (m_Path.empty())
        return;
    // EraseMember keeps the order of the remaining members. A missing key changes nothing, yet the
    // file is still written.
    m_Values->document.EraseMember(rapidjson::StringRef(key.data(), key.size()));
    Save();
}

void CloudKeyValueStore::RemoveAll()
{
    if (m_Path.empty())
        return;
    m_Values->document.RemoveAllMembers();
    Save();
}

std::optional<std::string> CloudKeyValueStore::GetString(std::string_view key) const
{
    const rapidjson::Value* value = CloudKeyValueStoreCpp::Find(m_Values->document, key);
    if (value == nullptr || !value->IsString())
        return std::nullopt;
    return std::string(value->GetString(), value->GetStringLength());
}

std::optional<std::string> CloudKeyValueStore::GetDictionary(std::string_view key) const
{
    const rapidjson::Value* value = CloudKeyValueStoreCpp::Find(m_Values->document, key);
    if (value == nullptr || !value->IsObject())
        return std::nullopt;
    // Written anew from the parsed value, so spacing is lost: { "a" : 1 } comes back as {"a":1}.
    return CloudKeyValueStoreCpp::Serialize(*value);
}

// A missing key, a text or a dictionary gives 0, the same as a stored 0; the text "5" is not
// converted.
double CloudKeyValueStore::GetDouble(std::string_view key) const
{
    const rapidjson::Value* value = CloudKeyValueStoreCpp::Find(m_Values->document, key);
    if (value != nullptr && value->IsNumber())
        return value->GetDouble();
    if (value != nullptr && value->IsBool())
        return value->GetBool() ? 1.0 : 0.0;
    return 0.0;
}

int32_t CloudKeyValueStore::GetInt(std::string_view key) const
{
    const rapidjson::Value* value = CloudKeyValueStoreCpp::Find(m_Values->document, key);
    // Whole numbers within int32_t return directly; the rest go through GetDouble, so 2.7 gives 2,
    // true gives 1 and 5000000000 gives 2147483647.
    if (value != nullptr && value->IsInt())
        return value->GetInt();
    return CloudKeyValueStoreCpp::Saturated(GetDouble(key));
}

// Tests the uncut double, so 0.5 is true although GetInt gives 0 for it.
bool CloudKeyValueStore::GetBool(std::string_view key) const
{
    return GetDouble(key) != 0.0;
}

void CloudKeyValueStore::SetString(std::string_view key, std::string_view value)
{
    // Copied into the document's allocator, because Put moves the value into the document, where
    // it outlives the caller's text.
    rapidjson::Value text(value.data(), static_cast<rapidjson::SizeType>(value.size()), m_Values->document.GetAllocator());
    Put(key, &text);
}

bool CloudKeyValueStore::SetDictionary(std::string_view key, std::string_view json)
{
    // Parsed on the side, so refused text leaves the key's present value alone.
    rapidjson::Document parsed;
    if (FindJsonTextFault(json) != JsonTextFault::None || CloudKeyValueStoreCpp::ParseExact(parsed, json).IsError() ||
        !parsed.IsObject())
        return false;
    // A deep copy is needed: the parsed values live in the allocator of parsed, which is gone at
    // the return.
    rapidjson::Value copy(parsed, m_Values->document.GetAllocator());
    Put(key, &copy);
    // Without a path Put has dropped the value, so the answer is false even for a good dictionary.
    return !m_Path.empty();
}

void CloudKeyValueStore::SetDouble(std::string_view key, double value)
{
    // JSON holds no NaN or infinity; the store keeps 0 for them.
    rapidjson::Value number(std::isfinite(value) ? value : 0.0);
    Put(key, &number);
}

void CloudKeyValueStore::SetInt(std::string_view key, int32_t value)
{
    rapidjson::Value number(value);
    Put(key, &number);
}

void CloudKeyValueStore::SetBool(std::string_view key, bool value)
{
    rapidjson::Value flag(value);
    Put(key, &flag);
}

// value must point to a rapidjson::Value whose memory, if it has some, comes from this document's
// allocator; AddMember moves it out and leaves it null.
void CloudKeyValueStore::Put(std::string_view key, void* value)
{
    if (m_Path.empty())
        return;
    rapidjson::Document& document = m_Values->document;
    // AddMember does not look for an existing name, so the old member must go first or the key
    // would be there twice.
    document.EraseMember(rapidjson::StringRef(key.data(), key.size()));
    auto& allocator = document.GetAllocator();
    rapidjson::Value name(key.data(), static_cast<rapidjson::SizeType>(key.size()), allocator);
    document.AddMember(name, *static_cast<rapidjson::Value*>(value), allocator);
    Save();
}
