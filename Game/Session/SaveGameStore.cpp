/*
 * Moves the save message between memory and one file, with DataFiles handling the bytes and
 * SaveDataSerializer the message. Managed exceptions from the file calls end in the log, and the
 * caller goes on with new data after Load or gets false from Save.
 */
#include "Game/Session/SaveGameStore.h"

#include "Game/LevelData/PackagedModelFile.h"
#include "Game/Session/SaveDataSerializer.h"
#include "Libraries/StandardScripts/Files/DataFiles.h"
#include "ScriptAPI/Debug.h"

#include <string>

namespace Brenvik
{
using KolvaneProtocolBuffersModel::ModelRootMessage;

namespace
{
void LogFileFailure(const char* text, const Ref<System::String>& path, const ScriptRuntime::ManagedException& failure)
{
    QuarnEngine::Debug::LogError(PackagedModelFile::DescribeFailure((std::string(text) + path->ToUtf8() + ": ").c_str(), failure));
}
} // namespace

void SaveGameStore::Ctor(Ref<System::String> path)
{
    Object::Ctor();
    filePath = path;
    data = ScriptRuntime::New<ModelRootMessage>();
}

void SaveGameStore::Load()
{
    // Stays null both when the file is missing and when reading raises; either way new save data
    // follows below. Only the raised failure is logged.
    Ref<System::Array<uint8_t>> bytes;
    try
    {
        if (Ostrevan::DataFiles::FileExists(filePath))
            bytes = Ostrevan::DataFiles::ReadBytes(filePath);
    }
    catch (const ScriptRuntime::ManagedException& failure)
    {
        LogFileFailure("Save data: could not read ", filePath, failure);
    }
    // This exchanges the message object: a reference taken from get_Data before Load no longer
    // belongs to the store.
    data = bytes.IsNull() ? ScriptRuntime::New<ModelRootMessage>() : SaveDataSerializer::DeserializeOrNew(bytes);
}

bool SaveGameStore::Save()
{
    Ref<System::Array<uint8_t>> bytes;
    // Encoded completely before the file is touched.
    if (SaveDataSerializer::Serialize(data, ScriptRuntime::Out(bytes)) != ModelFileResult::Ok)
        return false;
    try
    {
        Ostrevan::DataFiles::WriteBytes(filePath, bytes);
        return true;
    }
    catch (const ScriptRuntime::ManagedException& failure)
    {
        LogFileFailure("Save data: could not write ", filePath, failure);
        return false;
    }
}
} // namespace Brenvik
