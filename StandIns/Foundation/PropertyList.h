#pragma once
// Stands in for the platform's property-list reading (the XML form only: binary and old-style text
// property lists are left out, as the settings bundle ships XML). Parsed with expat; the document
// becomes a tree of nodes in one array (children linked by index), so nothing recurses on the
// input's depth and a bad file frees in one step. What is refused: at PropertyList.
// Threads: a PropertyList belongs to one thread at a time.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

enum class PropertyListKind : uint8_t
{
    Dictionary,
    Array,
    String,
    Integer,
    Real,
    Boolean,
    Date,
    Data,
};

constexpr int kPropertyListMaxDepth = 64;
constexpr int32_t kPropertyListNone = -1;

struct PropertyListNode
{
    PropertyListKind kind = PropertyListKind::String;
    core::string key{kMemUtility};  // the entry's key inside a dictionary; empty elsewhere
    core::string text{kMemUtility}; // string, date and data (base64 as written) values
    int64_t integer = 0;
    double real = 0.0;
    bool boolean = false;
    int32_t firstChild = kPropertyListNone; // containers: their entries in document order
    int32_t nextSibling = kPropertyListNone;
    int32_t childCount = 0;
};

// Refused, with an error naming the file, the line and the problem: malformed XML, an element that
// is not a property-list value, a dictionary value without its key, a number that does not parse
// or does not fit, nesting deeper than kPropertyListMaxDepth, a document without one root value,
// and entity declarations (no expansion of any kind is done).
class PropertyList
{
public:
    PropertyList() : m_Nodes(kMemUtility) {}

    // Reads and parses the file. A missing file returns false without a log entry (callers treat
    // absence as "no values"); an unreadable or malformed one logs why.
    bool ReadFile(const char* path);
    // Parses the text; sourceName names it in error texts.
    bool ReadText(const char* text, size_t size, const char* sourceName);

    // The root value, or null when nothing was read.
    const PropertyListNode* GetRoot() const { return m_Nodes.empty() ? nullptr : &m_Nodes[0]; }
    const PropertyListNode* GetNode(int32_t index) const;
    // The value under key in a dictionary node (the last one when a key repeats), or null.
    const PropertyListNode* Find(const PropertyListNode& dictionary, const char* key) const;
    size_t GetNodeCount() const { return m_Nodes.size(); }

private:
    friend struct PropertyListParser;
    dynamic_array<PropertyListNode> m_Nodes;
};
