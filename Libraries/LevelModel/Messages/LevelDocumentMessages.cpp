/*
 * Gives the level messages their starting state, with empty lists ready to be filled and no
 * strings or sub-messages yet.
 */
#include "Libraries/LevelModel/Messages/LevelDocumentMessages.h"

namespace KolvaneProtocolBuffersModel
{
using System::Collections::Generic::List;

void ComponentFieldMessage::Ctor()
{
    Object::Ctor();
}

void ComponentMessage::Ctor()
{
    Object::Ctor();
    Fields = ScriptRuntime::New<List<ComponentFieldMessage>>();
}

// Children starts empty, so making a node makes no further nodes; Position, Rotation and Scale
// stay null until set.
void SceneNodeMessage::Ctor()
{
    Object::Ctor();
    Components = ScriptRuntime::New<List<ComponentMessage>>();
    Children = ScriptRuntime::New<List<SceneNodeMessage>>();
}

void LevelDocumentMessage::Ctor()
{
    Object::Ctor();
    Nodes = ScriptRuntime::New<List<SceneNodeMessage>>();
}

void LevelFileHeaderMessage::Ctor()
{
    Object::Ctor();
    Version = LevelFileFormatVersion::Version1;
    Properties = ScriptRuntime::New<List<StringStringPair>>();
}
} // namespace KolvaneProtocolBuffersModel
