#pragma once
// The messages of the player's progress: the root with named flags and options, one record per level
// with the bridges saved for it, counters, settings and a property bag (PropertyBagMessage.h), and the
// header in front of the save file. Lists are owned by their message and present from the constructor
// on; sub-messages are owned and may be absent. A saved bridge may be held by several level records, so
// it is shared (the serializer keeps the sharing). Any thread, one at a time per message.
#include "Libraries/LevelModel/Messages/BridgeMessages.h"
#include "Libraries/LevelModel/Messages/ModelEnumerations.h"
#include "Libraries/LevelModel/Messages/PropertyBagMessage.h"
#include "Libraries/LevelModel/Messages/VectorMessages.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace KolvaneProtocolBuffersModel
{
// Placement and state of one level object.
class ObjectStateMessage final : public System::Object
{
    SCRIPT_CLASS(ObjectStateMessage, System::Object)

public:
    void Ctor();

    // Present and not the unset marker; compared by the coordinates, so a marker read back from a
    // document still counts as unset.
    bool HasSecondPoint();
    // (+infinity, +infinity), made once: states of objects without a second point refer to it.
    static Ref<Vector2Message> get_UnsetSecondPoint();

    uint8_t ObjectType = 0;
    Ref<Vector2Message> Position;
    // A quaternion (x, y, z, w).
    Ref<Vector4Message> Rotation;
    // Carried by objects of type 4.
    uint8_t State = 0;
    Ref<Vector2Message> SecondPoint;
};

class ObjectStateListMessage final : public System::Object
{
    SCRIPT_CLASS(ObjectStateListMessage, System::Object)

public:
    void Ctor();

    Ref<System::Collections::Generic::List<ObjectStateMessage>> States;
};

class SavedBridgeMessage final : public System::Object
{
    SCRIPT_CLASS(SavedBridgeMessage, System::Object)

public:
    void Ctor();
    void Ctor(Ref<System::String> name);

    Ref<System::String> Name;
    Ref<BridgeModelMessage> Bridge;
    // DateTime's 64-bit binary form (DateTime::ToBinary): the local time of saving.
    int64_t SavedAt = 0;
    Ref<ObjectStateListMessage> ObjectStates;
};

class LevelProgressMessage final : public System::Object
{
    SCRIPT_CLASS(LevelProgressMessage, System::Object)

public:
    void Ctor();
    void Ctor(Ref<System::String> name);

    Ref<System::String> Name;
    LevelProgressState State = LevelProgressState::State0;
    // -1 means none.
    int32_t FirstNumber = -1;
    int32_t SecondNumber = 0;
    // Stored by reference: a bridge held by several records is written once per document.
    Ref<System::Collections::Generic::List<SavedBridgeMessage>> SavedBridges;
};

class NamedFlagMessage final : public System::Object
{
    SCRIPT_CLASS(NamedFlagMessage, System::Object)

public:
    void Ctor();
    void Ctor(Ref<System::String> name);

    Ref<System::String> Name;
    bool Flag = false;
};

class NamedOptionMessage final : public System::Object
{
    SCRIPT_CLASS(NamedOptionMessage, System::Object)

public:
    void Ctor();

    Ref<System::String> Name;
    bool Flag = false;
};

class SettingsMessage final : public System::Object
{
    SCRIPT_CLASS(SettingsMessage, System::Object)

public:
    void Ctor();
    // Text5's initial value, which is not written; writer and reader share it.
    static Ref<System::String> get_DefaultText5();

    float Factor1 = 1.0f;
    float Factor2 = 1.0f;
    float Factor3 = 1.0f;
    bool Switch1 = true;
    bool Switch2 = true;
    float Factor4 = 2.0f;
    // A new record holds the empty texts, which are written.
    Ref<System::String> Text1;
    Ref<System::String> Text2;
    Ref<System::String> Text3;
    Ref<System::String> Text4;
    Ref<System::String> Text5;
};

class StatisticsMessage final : public System::Object
{
    SCRIPT_CLASS(StatisticsMessage, System::Object)

public:
    void Ctor();

    int32_t Count1 = 0;
    int32_t Count2 = 0;
    int32_t Count3 = 0;
    int32_t Count4 = 0;
    int32_t Count5 = 0;
    int32_t Count6 = 0;
    int32_t Count7 = 0;
    int32_t Count8 = 0;
    float Amount = 0.0f;
    int32_t Count10 = 0;
    int32_t Count11 = 0;
    int32_t Count12 = 0;
    int32_t Count13 = 0;
    int32_t Count14 = 0;
};

class NameListMessage final : public System::Object
{
    SCRIPT_CLASS(NameListMessage, System::Object)

public:
    void Ctor();

    Ref<System::Collections::Generic::List<System::String>> Names;
};

// The save data.
class ModelRootMessage final : public System::Object
{
    SCRIPT_CLASS(ModelRootMessage, System::Object)

public:
    void Ctor();

    Ref<System::Collections::Generic::List<NamedFlagMessage>> NamedFlags;
    Ref<System::Collections::Generic::List<LevelProgressMessage>> Levels;
    Ref<StatisticsMessage> Statistics;
    Ref<SettingsMessage> Settings;
    Ref<System::Collections::Generic::List<NamedOptionMessage>> NamedOptions;
    Ref<NameListMessage> Names;
    bool Flag = false;
    Ref<PropertyBagMessage> Properties;
};

class SaveFileHeaderMessage final : public System::Object
{
    SCRIPT_CLASS(SaveFileHeaderMessage, System::Object)

public:
    void Ctor();

    SaveFileFormatVersion Version = SaveFileFormatVersion::Version4;
    // Of the compressed body that follows, and its Adler-32.
    int32_t BodyLength = 0;
    int32_t BodyChecksum = 0;
};
} // namespace KolvaneProtocolBuffersModel
