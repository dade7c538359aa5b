/*
 * Moves one save image between memory and a single file. A coroutine waits for the base
 * initialisation and the optional start-up task, then calls Load once a frame until it answers
 * true. A load that answers true ends either in LoadFromBytes taking over a decoded image or in
 * StartFresh putting a default one in its place; both set isLoaded, without which Save refuses.
 * savingEnabled is the second gate on Save, and nothing in this class turns it back on once it is
 * false.
 */
#include "Game/Saves/SaveGameStore.h"

#include "Game/LevelData/PackagedModelFile.h"
#include "Game/Saves/SaveDataSerializer.h"
#include "Libraries/StandardScripts/Files/DataFiles.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "Libraries/StandardScripts/Tasks/TaskBehaviour.h"
#include "Libraries/StandardScripts/Text/InvariantFormat.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Debug.h"
#include "StandIns/ScriptRuntime/File.h"

#include <string>

namespace Brenvik
{
using KolvaneProtocolBuffersModel::ModelRootMessage;

namespace
{
Ref<System::Array<uint8_t>>& PendingImage()
{
    // A function-local static is made on first use and belongs to no store, so bytes can be left
    // here before a SaveGameStore exists.
    static Ref<System::Array<uint8_t>> s_Image;
    return s_Image;
}

void LogFileFailure(const char* text, const Ref<System::String>& path, const ScriptRuntime::ManagedException& failure)
{
    // The joined text is a temporary that lives until the whole statement ends, so the pointer
    // from c_str() stays valid during the call.
    QuarnEngine::Debug::LogError(PackagedModelFile::DescribeFailure((std::string(text) + path->ToUtf8() + ": ").c_str(), failure));
}

void LogNotice(const std::string& text)
{
    QuarnEngine::Debug::Log(System::String::FromUtf8("Save data: " + text));
}

void Raise(const Ref<System::Action<>>& handlers)
{
    // The local reference keeps the handlers alive while they run, even if one of them
    // unsubscribes; with no subscribers it is null and nothing is called.
    if (Ref<System::Action<>> listeners = handlers.LoadAtomic())
        listeners->Invoke();
}
} // namespace

void SaveGameStore::Ctor()
{
    // The accessors use data without a null check, so it needs an image from the start, before a
    // load has replaced it.
    data = CreateDefault();
    Singleton<SaveGameStore>::Ctor();
}

Ref<System::Object> SaveGameStore::OnInitialize()
{
    return Ref<System::Object>(Initialize());
}

// The loop tests isLoaded before it calls Load, so an image that was loaded while the start-up
// task ran is kept and not read again.
Ref<System::Collections::IEnumerator> SaveGameStore::Initialize()
{
    co_yield Singleton<SaveGameStore>::OnInitialize();
    if (startup)
    {
        startup->Run(0, Ref<Ostrevan::ExtendedBehaviour>());
        co_yield Ref<System::Object>(WaitUntilTaskEnded(startup));
    }
    // A file that exists but cannot be read is tried again a frame later (Load counts the attempts).
    while (!isLoaded && !Load())
        co_yield nullptr;
}

Ref<System::String> SaveGameStore::get_FilePath()
{
    // Worked out on each call, so a changed filePath counts from the next read or write on.
    return filePath.IsNull() || filePath->GetLength() == 0 ? get_DefaultFilePath() : filePath;
}

bool SaveGameStore::get_ratingPageOpened()
{
    return data->Flag;
}

void SaveGameStore::set_ratingPageOpened(bool value)
{
    data->Flag = value;
    NotifyChanged();
}

Ref<System::String> SaveGameStore::get_DefaultFilePath()
{
    return System::String::FromUtf8(QuarnEngine::Application::get_persistentDataPath()->ToUtf8() + "/" + kFileName);
}

void SaveGameStore::set_PendingImage(Ref<System::Array<uint8_t>> image)
{
    PendingImage() = image;
}

Ref<System::Array<uint8_t>> SaveGameStore::get_PendingImage()
{
    return PendingImage();
}

Ref<ModelRootMessage> SaveGameStore::CreateDefault()
{
    return ScriptRuntime::New<ModelRootMessage>();
}

bool SaveGameStore::Load()
{
    if (Ref<System::Array<uint8_t>> pending = PendingImage())
    {
        // Cleared before decoding, so bytes that do not decode are not tried a second time either.
        PendingImage() = Ref<System::Array<uint8_t>>();
        LoadFromBytes(pending);
        return true;
    }
    return LoadFromFile();
}

bool SaveGameStore::LoadFromFile()
{
    bool exists = false;
    Ref<System::Array<uint8_t>> bytes;
    try
    {
        exists = Ostrevan::DataFiles::FileExists(get_FilePath());
        if (exists)
            bytes = Ostrevan::DataFiles::ReadBytes(get_FilePath());
    }
    catch (const ScriptRuntime::ManagedException& failure)
    {
        LogFileFailure("Save data: could not read ", get_FilePath(), failure);
    }
    if (!exists)
    {
        CreateNew();
        return true;
    }
    if (bytes.IsNull())
    {
        // The count goes up before the comparison: failures one and two give 1 and 2, below 3, and
        // answer false; the third gives 3 and goes on to StartFresh.
        if (++failedReads < kReadAttempts)
            return false;
        StartFresh(true);
        return true;
    }
    LoadFromBytes(bytes);
    return true;
}

void SaveGameStore::CreateNew()
{
    LogNotice("no save file yet, writing a new one");
    StartFresh(false);
}

void SaveGameStore::LoadFromBytes(Ref<System::Array<uint8_t>> bytes)
{
    Ref<ModelRootMessage> read;
    const ModelFileResult result = SaveDataSerializer::Deserialize(bytes, ScriptRuntime::Out(read));
    // The decoded image replaces data only on Ok, so a failed decode never leaves a half-read
    // image in use.
    if (result == ModelFileResult::Ok)
    {
        data = read;
        isLoaded = true;
        failedReads = 0;
        return;
    }
    QuarnEngine::Debug::LogError(System::String::FromUtf8("Save data: the save file does not read (result " +
                                                          std::to_string(static_cast<int32_t>(result)) + ")"));
    StartFresh(true);
}

// keepFile: the file exists but did not read; it is moved aside first, and when that fails it is
// left alone and nothing is saved over it.
void SaveGameStore::StartFresh(bool keepFile)
{
    data = CreateDefault();
    // Set before the move is tried, so the store counts as loaded even if that fails, and
    // Initialize stops asking for the file.
    isLoaded = true;
    failedReads = 0;
    if (keepFile && !MoveAside())
    {
        savingEnabled = false;
        return;
    }
    Save();
}

bool SaveGameStore::MoveAside()
{
    const Ref<System::String> path = get_FilePath();
    Ref<System::String> aside = System::String::FromUtf8(path->ToUtf8() + kUnreadableSuffix);
    try
    {
        // File.Move throws when the target exists, so an earlier aside file is deleted first; only
        // the latest unreadable file is kept.
        if (System::IO::File::Exists(aside))
            System::IO::File::Delete(aside);
        System::IO::File::Move(path, aside);
    }
    catch (const ScriptRuntime::ManagedException& failure)
    {
        LogFileFailure("Save data: could not move the unreadable save file aside, saving is off: ", path, failure);
        return false;
    }
    QuarnEngine::Debug::LogWarning(System::String::FromUtf8("Save data: the unreadable save file was moved to " + aside->ToUtf8()));
    return true;
}

bool SaveGameStore::Save()
{
    // Before the load, data is still the default image; writing it then would replace the player's
    // progress with an empty one.
    if (!isLoaded || !savingEnabled)
        return false;
    Ref<System::Array<uint8_t>> bytes;
    // The image is turned into bytes in memory first, so a failure here has not touched the file.
    if (SaveDataSerializer::Serialize(data, ScriptRuntime::Out(bytes)) != ModelFileResult::Ok)
        return false;
    try
    {
        Ostrevan::DataFiles::WriteBytes(get_FilePath(), bytes);
        return true;
    }
    catch (const ScriptRuntime::ManagedException& failure)
    {
        LogFileFailure("Save data: could not write ", get_FilePath(), failure);
        return false;
    }
}

void SaveGameStore::ResetProgress()
{
    // The three lists are emptied in place, so references to them stay good; Statistics and Names
    // become new objects, so a reference taken earlier still points to the old record.
    data->Levels->Clear();
    data->NamedFlags->Clear();
    data->NamedOptions->Clear();
    data->Statistics = ScriptRuntime::New<KolvaneProtocolBuffersModel::StatisticsMessage>();
    data->Names = ScriptRuntime::New<KolvaneProtocolBuffersModel::NameListMessage>();
    Save();
    NotifyChanged();
}

void SaveGameStore::OnApplicationPause(bool paused)
{
    const std::string time = Ostrevan::InvariantFormat::FormatTimestamp(System::DateTime::get_UtcNow())->ToUtf8();
    LogNotice(time + (paused ? " paused, saving" : " resumed"));
    if (!paused)
        return;
    // Raised before the save so that what the handlers put into the image is part of the file
    // written next.
    Raise(beforePauseSave);
    Save();
}

void SaveGameStore::OnApplicationQuit()
{
    LogNotice("quitting, saving");
    Raise(beforeQuitSave);
    Save();
    // The quit's save is the last: a routine save that comes later would race the shut-down.
    savingEnabled = false;
}
} // namespace Brenvik
