#pragma once
// The short entry to the JSON text parser of the document tree. Main thread.
#include "Libraries/StandardScripts/Json/JsonNode.h"

namespace Ostrevan
{
class Json : public System::Object
{
    SCRIPT_CLASS(Json, System::Object)

public:
    static Ref<JsonNode> Parse(Ref<System::String> text) { return JsonNode::Parse(text); }
};
} // namespace Ostrevan
