#pragma once
// The player's save data and its file (the least of the game's save-data keeper): Data is the saved
// progress message the session works on; Load reads it from the save file (a missing, unreadable or
// damaged file starts from new save data) and Save writes it back through SaveDataSerializer. A relative
// file name is taken under the persistent data folder. Failures are logged, never thrown; a failed
// save leaves the old file whole. Main thread.
#include "Libraries/LevelModel/Messages/SaveDataMessages.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class SaveGameStore final : public System::Object
{
    SCRIPT_CLASS(SaveGameStore, System::Object)

public:
    // Starts with new save data, not yet read from the file.
    void Ctor(Ref<System::String> filePath);

    Ref<KolvaneProtocolBuffersModel::ModelRootMessage> get_Data() { return data; }
    Ref<System::String> get_FilePath() { return filePath; }

    // Replaces Data with the file's save data, or with new save data when the file is missing or
    // does not read.
    void Load();
    // Whether the file now holds Data.
    bool Save();

private:
    Ref<System::String> filePath;
    Ref<KolvaneProtocolBuffersModel::ModelRootMessage> data;
};
} // namespace Brenvik
