#pragma once
// The messages of a stored level: the document with a few values and a tree of scene nodes (placement,
// components and their stored fields), and the header in front of a level file. Lists are owned by their
// message and present from the constructor on; sub-messages are owned and may be absent. Any thread, one
// at a time per message.
#include "Libraries/LevelModel/Messages/ModelEnumerations.h"
#include "Libraries/LevelModel/Messages/ValueMessages.h"
#include "Libraries/LevelModel/Messages/VectorMessages.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace KolvaneProtocolBuffersModel
{
class ComponentFieldMessage final : public System::Object
{
    SCRIPT_CLASS(ComponentFieldMessage, System::Object)

public:
    void Ctor();

    int32_t Id = 0;
    // The field's value in its own byte form; empty is written, absent is not. Bytes that arrive in
    // several occurrences are joined.
    Ref<System::Array<uint8_t>> Data;
    bool Flag = false;
};

class ComponentMessage final : public System::Object
{
    SCRIPT_CLASS(ComponentMessage, System::Object)

public:
    void Ctor();

    Ref<System::String> Name;
    Ref<System::Collections::Generic::List<ComponentFieldMessage>> Fields;
};

// One node of a level's object tree, written depth-first (components before children).
class SceneNodeMessage final : public System::Object
{
    SCRIPT_CLASS(SceneNodeMessage, System::Object)

public:
    void Ctor();

    Ref<System::String> Path;
    Ref<System::String> Name;
    Ref<Vector3Message> Position;
    // Euler angles in degrees.
    Ref<Vector3Message> Rotation;
    Ref<Vector3Message> Scale;
    Ref<System::Collections::Generic::List<ComponentMessage>> Components;
    Ref<System::Collections::Generic::List<SceneNodeMessage>> Children;
};

class LevelDocumentMessage final : public System::Object
{
    SCRIPT_CLASS(LevelDocumentMessage, System::Object)

public:
    void Ctor();

    bool Flag = false;
    Ref<System::String> Text;
    float FirstValue = 0.0f;
    float SecondValue = 0.0f;
    Ref<System::Collections::Generic::List<SceneNodeMessage>> Nodes;
};

class LevelFileHeaderMessage final : public System::Object
{
    SCRIPT_CLASS(LevelFileHeaderMessage, System::Object)

public:
    void Ctor();

    LevelFileFormatVersion Version = LevelFileFormatVersion::Version1;
    // Of the compressed body that follows, and its Adler-32.
    int32_t BodyLength = 0;
    int32_t BodyChecksum = 0;
    // Chosen by the caller that saves the level; equal names all stay, in order.
    Ref<System::Collections::Generic::List<StringStringPair>> Properties;
};
} // namespace KolvaneProtocolBuffersModel
