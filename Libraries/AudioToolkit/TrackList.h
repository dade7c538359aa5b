#pragma once
// TrackList: a named list of music entry ids the controller can play one after the other. Plain
// serializable record; main thread.
#include "ScriptAPI/Core/SerializationAttributes.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace OstrevanAudio
{
using ScriptRuntime::Ref;

class SCRIPT_ATTR(Serializable) TrackList final : public System::Object
{
    SCRIPT_CLASS(TrackList, System::Object)

public:
    // Named "Default", no ids.
    void Ctor() { name = System::String::FromUtf8("Default"); }
    void Ctor(Ref<System::String> listName, Ref<System::Array<System::String>> ids)
    {
        name = listName;
        entryIDs = ids;
    }

    Ref<System::String> name;
    Ref<System::Array<System::String>> entryIDs;
};
} // namespace OstrevanAudio
