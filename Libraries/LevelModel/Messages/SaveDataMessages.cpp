#include "Libraries/LevelModel/Messages/SaveDataMessages.h"

#include <limits>

namespace KolvaneProtocolBuffersModel
{
using System::Collections::Generic::List;

void ObjectStateMessage::Ctor()
{
    Object::Ctor();
}

Ref<Vector2Message> ObjectStateMessage::get_UnsetSecondPoint()
{
    static const Ref<Vector2Message> s_Marker = ScriptRuntime::New<Vector2Message>(
        std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity());
    return s_Marker;
}

bool ObjectStateMessage::HasSecondPoint()
{
    if (SecondPoint.IsNull())
        return false;
    const Ref<Vector2Message> marker = get_UnsetSecondPoint();
    return !(SecondPoint->X == marker->X && SecondPoint->Y == marker->Y);
}

void ObjectStateListMessage::Ctor()
{
    Object::Ctor();
    States = ScriptRuntime::New<List<ObjectStateMessage>>();
}

void SavedBridgeMessage::Ctor()
{
    Object::Ctor();
}

void SavedBridgeMessage::Ctor(Ref<System::String> name)
{
    Ctor();
    Name = std::move(name);
}

void LevelProgressMessage::Ctor()
{
    Object::Ctor();
    FirstNumber = -1;
    SavedBridges = ScriptRuntime::New<List<SavedBridgeMessage>>();
}

void LevelProgressMessage::Ctor(Ref<System::String> name)
{
    Ctor();
    Name = std::move(name);
}

void NamedFlagMessage::Ctor()
{
    Object::Ctor();
}

void NamedFlagMessage::Ctor(Ref<System::String> name)
{
    Ctor();
    Name = std::move(name);
}

void NamedOptionMessage::Ctor()
{
    Object::Ctor();
}

Ref<System::String> SettingsMessage::get_DefaultText5()
{
    return SCRIPT_STR("standard");
}

void SettingsMessage::Ctor()
{
    Object::Ctor();
    Text1 = System::String::Empty();
    Text2 = System::String::Empty();
    Text3 = System::String::Empty();
    Text4 = System::String::Empty();
    Text5 = get_DefaultText5();
}

void StatisticsMessage::Ctor()
{
    Object::Ctor();
}

void NameListMessage::Ctor()
{
    Object::Ctor();
    Names = ScriptRuntime::New<List<System::String>>();
}

void ModelRootMessage::Ctor()
{
    Object::Ctor();
    NamedFlags = ScriptRuntime::New<List<NamedFlagMessage>>();
    Levels = ScriptRuntime::New<List<LevelProgressMessage>>();
    Statistics = ScriptRuntime::New<StatisticsMessage>();
    Settings = ScriptRuntime::New<SettingsMessage>();
    NamedOptions = ScriptRuntime::New<List<NamedOptionMessage>>();
    Names = ScriptRuntime::New<NameListMessage>();
    Properties = ScriptRuntime::New<PropertyBagMessage>();
}

void SaveFileHeaderMessage::Ctor()
{
    Object::Ctor();
    Version = SaveFileFormatVersion::Version4;
}
} // namespace KolvaneProtocolBuffersModel
