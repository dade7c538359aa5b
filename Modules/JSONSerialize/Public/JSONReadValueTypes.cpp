/*
 * Converts byte colours, gradients and style flags for the JSON reader alone. As plain functions
 * they win over the header's templates. The first two go back through Transfer for their members,
 * while the flag inspects the current node itself.
 */
#include "Modules/JSONSerialize/Public/JSONReadValueTypes.h"

#include "Modules/JSONSerialize/Public/JSONValue.h"

#include <cstring>
#include <strings.h>

void JSONReadValue(JSONRead& reader, StoredColor32& value)
{
    // r is the low byte of the stored word.
    uint8_t bytes[4];
    // The word is unpacked first so that a channel absent from the JSON keeps its old byte when
    // all four are packed again.
    std::memcpy(bytes, &value.rgba, sizeof(bytes));
    reader.Transfer(bytes[0], "r");
    reader.Transfer(bytes[1], "g");
    reader.Transfer(bytes[2], "b");
    reader.Transfer(bytes[3], "a");
    std::memcpy(&value.rgba, bytes, sizeof(bytes));
}

void JSONReadValue(JSONRead& reader, Gradient& value)
{
    reader.SetVersion(JSONValueShapes::kCurrentVersion);
    char name[16];
    // Asked once for the whole gradient. With no stored version the answer is 1, so the keys are
    // taken as bytes.
    const bool floatKeys = reader.DataVersion() > 1;
    for (int32_t i = 0; i < JSONValueShapes::kGradientKeys; ++i)
    {
        ColorRGBAf& key = value.m_Keys[i];
        if (floatKeys)
        {
            reader.Transfer(key, JSONValueShapes::IndexedName(name, "key", i));
            continue;
        }
        // Version 1 stored bytes.
        StoredColor32 bytes;
        reader.Transfer(bytes, JSONValueShapes::IndexedName(name, "key", i));
        // An absent key must not overwrite the gradient's key with the scratch colour.
        if (!reader.DidReadLastField())
            continue;
        uint8_t rgba[4];
        std::memcpy(rgba, &bytes.rgba, sizeof(rgba));
        // Bytes are scaled to the range 0 to 1: 255 becomes 1.0 and 51 becomes 0.2.
        key = ColorRGBAf(rgba[0] / 255.0f, rgba[1] / 255.0f, rgba[2] / 255.0f, rgba[3] / 255.0f);
    }
    JSONReadShapes::ReadGradientTimesAndCounts(reader, value);
}

// A node that is present sets the flag whatever its kind: "TRUE" and 0.5 give true, "yes", null
// and an object give false.
void JSONReadValue(JSONRead& reader, JSONStyleFlag& value)
{
    const JSONValue& node = *reader.GetCurrentNode();
    if (node.IsBool())
        value.value = node.GetBool();
    else if (node.IsString())
        value.value = node.GetStringLength() == 4 && strncasecmp(node.GetString(), "true", 4) == 0;
    else if (node.IsNumber())
        value.value = node.GetDouble() != 0.0;
    else
        value.value = false;
}
