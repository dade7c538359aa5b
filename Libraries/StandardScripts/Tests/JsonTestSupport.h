#pragma once
// Shared by the JSON tests: texts in and out as UTF-8, and a fixture with the runtime and the library
// registered.
#include "Libraries/StandardScripts/Json/JsonArray.h"
#include "Libraries/StandardScripts/Json/JsonBool.h"
#include "Libraries/StandardScripts/Json/JsonLazyCreator.h"
#include "Libraries/StandardScripts/Json/JsonNull.h"
#include "Libraries/StandardScripts/Json/JsonNumber.h"
#include "Libraries/StandardScripts/Json/JsonObject.h"
#include "Libraries/StandardScripts/Json/JsonString.h"
#include "Libraries/StandardScripts/Tests/StandardScriptsFixture.h"

#include <sstream>
#include <string>

namespace JsonTests
{
using ScriptRuntime::Ref;

inline Ref<System::String> Text(const std::string& utf8)
{
    return System::String::FromUtf8(utf8);
}

inline std::string Utf8(const Ref<System::String>& text)
{
    return text.IsNull() ? std::string("<null>") : text->ToUtf8();
}

// The compact text of a node, "<null>" for no node.
inline std::string Compact(const Ref<Ostrevan::JsonNode>& node)
{
    return node.IsNull() ? std::string("<null>") : Utf8(node->ToString());
}

// Runs body and gives the text of the script exception it raised, "Namespace.Class: message" ("" when none).
template <class Body> std::string RaisedBy(Body body)
{
    try
    {
        body();
    }
    catch (const ScriptRuntime::ManagedException& e)
    {
        return Utf8(e.Get()->ToString());
    }
    return "";
}

class JsonTest : public StandardScriptsTests::StandardScriptsFixture
{
};
} // namespace JsonTests
