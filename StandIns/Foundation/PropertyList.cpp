/*
 * Reads an XML property list into a flat array of nodes that refer to each other by index.
 * ReadFile loads the bytes and hands them to ReadText, which runs one parser object per document;
 * expat calls its Start, Text and End in document order, and they build the nodes straight into
 * the list. A stack of open elements tells each callback where it is, while text and pendingKey
 * carry characters and keys from one callback to the next. The first problem stops the parse and
 * ReadText then empties the list, so callers see a whole tree or none.
 */
#include "StandIns/Foundation/PropertyList.h"

#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <expat.h>
#include <sys/stat.h>

// The parse state expat's callbacks share; a struct with the list's friendship.
struct PropertyListParser
{
    enum class Element : uint8_t
    {
        Plist,
        Key,
        Value,
    };
    struct Open
    {
        Element element;
        int32_t node;      // the value's node (Value), else kPropertyListNone
        int32_t lastChild; // containers: to append in order without walking the list
    };

    PropertyList& list;
    const char* sourceName;
    XML_Parser parser = nullptr;
    dynamic_array<Open> stack{kMemTempAlloc};
    core::string text{kMemTempAlloc};
    core::string pendingKey{kMemTempAlloc};
    // One flag serves all depths, because Start uses up the key before it opens the value, so a
    // nested dictionary begins without one.
    bool hasPendingKey = false;
    bool failed = false;
    bool sawPlist = false;

    PropertyListParser(PropertyList& target, const char* name) : list(target), sourceName(name) {}

    // Logs the first problem only. Call it only while XML_Parse runs, as it needs the live parser
    // for the line number and the stop; XML_FALSE makes that stop final, so XML_Parse returns an
    // error.
    void Fail(const char* problem)
    {
        if (failed)
            return;
        failed = true;
        ErrorString(Format("%s:%lu: %s", sourceName, static_cast<unsigned long>(XML_GetCurrentLineNumber(parser)),
                           problem)
                        .c_str());
        XML_StopParser(parser, XML_FALSE);
    }

    static bool IsContainer(PropertyListKind kind)
    {
        return kind == PropertyListKind::Dictionary || kind == PropertyListKind::Array;
    }

    static bool KindOf(const char* name, PropertyListKind& kind)
    {
        static const struct
        {
            const char* name;
            PropertyListKind kind;
        } kKinds[] = {{"dict", PropertyListKind::Dictionary}, {"array", PropertyListKind::Array},
                      {"string", PropertyListKind::String},   {"integer", PropertyListKind::Integer},
                      {"real", PropertyListKind::Real},       {"true", PropertyListKind::Boolean},
                      {"false", PropertyListKind::Boolean},   {"date", PropertyListKind::Date},
                      {"data", PropertyListKind::Data}};
        for (const auto& entry : kKinds)
        {
            if (strcmp(name, entry.name) == 0)
            {
                kind = entry.kind;
                return true;
            }
        }
        return false;
    }

    // The container a new value goes into, or kPropertyListNone at the top.
    int32_t ParentNode() const
    {
        return stack.empty() || stack.back().element != Element::Value ? kPropertyListNone : stack.back().node;
    }

    void Start(const char* name)
    {
        text.clear();
        // The plist wrapper and an open key take a place on the stack too: inside plist, 63 nested
        // values fit and the next one is refused.
        if (stack.size() >= static_cast<size_t>(kPropertyListMaxDepth))
            return Fail("nesting is deeper than 64 levels");
        if (strcmp(name, "plist") == 0)
        {
            if (!stack.empty() || sawPlist)
                return Fail("<plist> may only be the document's outer element");
            sawPlist = true;
            stack.push_back({Element::Plist, kPropertyListNone, kPropertyListNone});
            return;
        }
        const int32_t parent = ParentNode();
        const bool inDictionary = parent != kPropertyListNone && list.m_Nodes[parent].kind == PropertyListKind::Dictionary;
        if (strcmp(name, "key") == 0)
        {
            if (!inDictionary)
                return Fail("<key> outside a dictionary");
            if (hasPendingKey)
                return Fail("two keys in a row in a dictionary");
            stack.push_back({Element::Key, kPropertyListNone, kPropertyListNone});
            return;
        }
        PropertyListKind kind;
        if (!KindOf(name, kind))
            return Fail(Format("unknown element <%s>", name).c_str());
        // With a value as the open element, parent is a real index; testing that first keeps
        // kPropertyListNone from being used as one.
        if (!stack.empty() && stack.back().element == Element::Value && !IsContainer(list.m_Nodes[parent].kind))
            return Fail(Format("<%s> inside a value that is not a container", name).c_str());
        if (inDictionary && !hasPendingKey)
            return Fail(Format("dictionary value <%s> without a <key>", name).c_str());
        // A value inside a key is refused here as well: its parent is kPropertyListNone, yet the
        // dictionary holding the key is already a node.
        if (parent == kPropertyListNone && !list.m_Nodes.empty())
            return Fail("more than one root value");
        const int32_t index = static_cast<int32_t>(list.m_Nodes.size());
        // Adding a node can move the whole array, so this reference is taken after the append and
        // other nodes are reached by index.
        PropertyListNode& node = list.m_Nodes.emplace_back();
        node.kind = kind;
        node.boolean = strcmp(name, "true") == 0;
        if (inDictionary)
        {
            node.key = pendingKey;
            hasPendingKey = false;
        }
        if (parent != kPropertyListNone)
        {
            Open& open = stack.back();
            // Take an array holding 1, an inner array of 2, and 3. The nodes are 0 for the outer
            // array, 1 for its first number, 2 for the inner array, 3 for the number in it and 4
            // for the last number. Node 0 gets firstChild 1 and childCount 3, node 1 links to 2,
            // and node 2 links to 4, past its own child 3.
            if (open.lastChild == kPropertyListNone)
                list.m_Nodes[parent].firstChild = index;
            else
                list.m_Nodes[open.lastChild].nextSibling = index;
            open.lastChild = index;
            ++list.m_Nodes[parent].childCount;
        }
        // This push can move the stack's storage, so open must not be used after it.
        stack.push_back({Element::Value, index, kPropertyListNone});
    }

    static void Trim(const char*& begin, const char*& end)
    {
        while (begin < end && (*begin == ' ' || *begin == '\t' || *begin == '\n' || *begin == '\r'))
            ++begin;
        while (end > begin && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\n' || end[-1] == '\r'))
            --end;
    }

    // from_chars takes a '-' but no '+'. Skips a leading '+'; false when another sign follows it,
    // which from_chars would otherwise read as the number's own ("+-5" as -5).
    static bool SkipPlusSign(const char*& begin, const char* end)
    {
        if (begin == end || *begin != '+')
            return true;
        ++begin;
        return begin == end || (*begin != '+' && *begin != '-');
    }

    // Turns the collected text into the node's value once the element closes. Strings, dates and
    // data keep their text as it came, spaces included; the other kinds are trimmed first.
    void FinishScalar(PropertyListNode& node)
    {
        const char* begin = text.c_str();
        const char* end = begin + text.size();
        switch (node.kind)
        {
        case PropertyListKind::String:
        case PropertyListKind::Date:
        case PropertyListKind::Data:
            node.text = text;
            break;
        case PropertyListKind::Integer:
        {
            Trim(begin, end);
            const bool oneSign = SkipPlusSign(begin, end);
            const std::from_chars_result result = std::from_chars(begin, end, node.integer);
            // Each test catches a different input: oneSign refuses "+-5", the empty range refuses
            // a blank text or a lone "+", ec refuses 9223372036854775808 as one too large, and ptr
            // refuses "12x", where parsing stops at the x. The text " +42 " is trimmed, loses its
            // plus and gives 42.
            if (!oneSign || begin == end || result.ec != std::errc() || result.ptr != end)
                Fail(Format("<integer> '%s' is not a whole number that fits in 64 bits", text.c_str()).c_str());
            break;
        }
        case PropertyListKind::Real:
        {
            Trim(begin, end);
            const bool oneSign = SkipPlusSign(begin, end);
            const std::from_chars_result result = std::from_chars(begin, end, node.real);
            // An exponent is accepted, so "1e3" gives 1000; "1,5" is refused whatever the locale,
            // as parsing stops at the comma.
            if (!oneSign || begin == end || result.ec != std::errc() || result.ptr != end)
                Fail(Format("<real> '%s' is not a number", text.c_str()).c_str());
            break;
        }
        case PropertyListKind::Boolean:
        {
            Trim(begin, end);
            if (begin != end)
                Fail("<true/> and <false/> take no text");
            break;
        }
        default:
            break;
        }
    }

    void End(const char* name)
    {
        // expat may still deliver the end call of an empty element after a stop, and a refused
        // Start has pushed no entry for it to pop.
        if (failed || stack.empty())
            return;
        const Open open = stack.back();
        stack.pop_back();
        if (open.element == Element::Key)
        {
            // An empty key is still a key, which is why a flag marks its presence and not the
            // length of the text.
            pendingKey = text;
            hasPendingKey = true;
        }
        else if (open.element == Element::Value)
        {
            PropertyListNode& node = list.m_Nodes[open.node];
            if (IsContainer(node.kind))
            {
                if (node.kind == PropertyListKind::Dictionary && hasPendingKey)
                    return Fail("a dictionary ends with a <key> that has no value");
            }
            else
                FinishScalar(node);
        }
        text.clear();
    }

    void Text(const char* data, int length)
    {
        if (failed)
            return;
        const bool inScalar = !stack.empty() && (stack.back().element == Element::Key ||
                                                 (stack.back().element == Element::Value &&
                                                  !IsContainer(list.m_Nodes[stack.back().node].kind)));
        if (inScalar)
        {
            // expat may split one run of text over several calls, so the pieces are joined here
            // and read only in End.
            text.append(data, static_cast<size_t>(length));
            return;
        }
        for (int i = 0; i < length; ++i)
        {
            const char c = data[i];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                return Fail("text outside a value");
        }
    }

    static void OnStart(void* user, const XML_Char* name, const XML_Char**)
    {
        static_cast<PropertyListParser*>(user)->Start(name);
    }
    static void OnEnd(void* user, const XML_Char* name) { static_cast<PropertyListParser*>(user)->End(name); }
    static void OnText(void* user, const XML_Char* data, int length)
    {
        static_cast<PropertyListParser*>(user)->Text(data, length);
    }
    // Entity declarations are refused outright: no expansion, internal or external, is ever done.
    static void OnEntityDeclaration(void* user, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                    const XML_Char*, const XML_Char*, const XML_Char*)
    {
        static_cast<PropertyListParser*>(user)->Fail("entity declarations are not accepted");
    }

    bool Run(const char* data, size_t size)
    {
        // XML_Parse takes its length as an int, so a larger size would not survive the cast below.
        QUARN_FAIL_RETURN_IF(size > static_cast<size_t>(INT32_MAX), false,
                             Format("%s: a property list larger than 2 GB is not read", sourceName).c_str());
        // The encoding named here overrides the one in the XML declaration, so the input is read
        // as UTF-8 whatever it claims.
        parser = XML_ParserCreate("UTF-8");
        QUARN_FAIL_RETURN_IF(parser == nullptr, false,
                             Format("%s: out of memory for the XML parser", sourceName).c_str());
        XML_SetUserData(parser, this);
        XML_SetElementHandler(parser, &OnStart, &OnEnd);
        XML_SetCharacterDataHandler(parser, &OnText);
        XML_SetEntityDeclHandler(parser, &OnEntityDeclaration);
        // The external DTD that a DOCTYPE names is not loaded, so the usual property-list header
        // passes without a fetch.
        XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
        const XML_Status status = XML_Parse(parser, data, static_cast<int>(size), XML_TRUE);
        // A stop made by Fail also ends in an error status; testing failed keeps a second message
        // from following the first.
        if (status == XML_STATUS_ERROR && !failed)
        {
            failed = true;
            ErrorString(Format("%s:%lu: malformed XML (%s)", sourceName,
                               static_cast<unsigned long>(XML_GetCurrentLineNumber(parser)),
                               XML_ErrorString(XML_GetErrorCode(parser)))
                            .c_str());
        }
        XML_ParserFree(parser);
        parser = nullptr;
        if (!failed && list.m_Nodes.empty())
        {
            failed = true;
            ErrorString(Format("%s: the property list holds no value", sourceName).c_str());
        }
        return !failed;
    }
};

// Pointers from an earlier GetRoot, GetNode or Find point into the array emptied here, so they
// must not be kept across a read.
bool PropertyList::ReadText(const char* text, size_t size, const char* sourceName)
{
    m_Nodes.clear();
    PropertyListParser parser(*this, sourceName != nullptr ? sourceName : "<property list>");
    if (!parser.Run(text, size))
    {
        m_Nodes.clear();
        return false;
    }
    return true;
}

bool PropertyList::ReadFile(const char* path)
{
    m_Nodes.clear();
    FILE* file = fopen(path, "rb");
    if (file == nullptr)
    {
        QUARN_FAIL_RETURN_IF(errno != ENOENT, false,
                             Format("Could not open property list '%s' (%s)", path, strerror(errno)).c_str());
        return false;
    }
    // Settings property lists are small; a huge one is a mistake, not data to wait for.
    constexpr long kMaxSize = 16 * 1024 * 1024;
    struct stat info;
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxSize)
    {
        ErrorString(Format("Property list '%s' is not a regular file of at most 16 MB", path).c_str());
        fclose(file);
        return false;
    }
    core::string bytes(kMemTempAlloc);
    bytes.resize(static_cast<size_t>(info.st_size));
    const size_t read = bytes.empty() ? 0 : fread(&bytes[0], 1, bytes.size(), file);
    fclose(file);
    // The size came from fstat, so a file that shrinks before the read ends gives fewer bytes and
    // is refused, not parsed in part.
    QUARN_FAIL_RETURN_IF(read != bytes.size(), false, Format("Could not read property list '%s'", path).c_str());
    return ReadText(bytes.c_str(), bytes.size(), path);
}

// kPropertyListNone gives null, so a walk along firstChild and nextSibling can end on a null node.
const PropertyListNode* PropertyList::GetNode(int32_t index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_Nodes.size())
        return nullptr;
    return &m_Nodes[static_cast<size_t>(index)];
}

// The node must belong to this list, because its links are indices into m_Nodes. The walk goes on
// after a match: with the keys a, b, a, a search for a returns the third entry.
const PropertyListNode* PropertyList::Find(const PropertyListNode& dictionary, const char* key) const
{
    if (dictionary.kind != PropertyListKind::Dictionary)
        return nullptr;
    const PropertyListNode* found = nullptr;
    for (int32_t i = dictionary.firstChild; i != kPropertyListNone; i = m_Nodes[static_cast<size_t>(i)].nextSibling)
    {
        if (m_Nodes[static_cast<size_t>(i)].key == key)
            found = &m_Nodes[static_cast<size_t>(i)];
    }
    return found;
}
