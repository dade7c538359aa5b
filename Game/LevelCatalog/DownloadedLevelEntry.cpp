/*
 * Loads a downloaded level's layout from its file in three steps: LoadLayoutCore checks the
 * record's state, ReadDownloadedFile awaits the read, and OnFileRead decodes the bytes into
 * layout. The callback is invoked only when all three succeed; each failure logs a line and ends
 * the load, so a caller waiting on the callback hears nothing.
 */
#include "Game/LevelCatalog/DownloadedLevelEntry.h"

#include "Game/LevelCatalog/StoredLevelTexts.h"
#include "Game/LevelData/Assets/AssetSource.h"
#include "Game/LevelData/ModelFileCodec.h"
#include "Libraries/FileSystem/Manager/FileSystemManager.h"
#include "ScriptAPI/Core/Debug.h"

#include <cstdio>
#include <string>

namespace Brenvik
{
using namespace KolvaneProtocolBuffersModel;

void DownloadedLevelEntry::Ctor(Ref<DownloadRecord> record)
{
    PlayableEntry::Ctor(System::String::FromUtf8(std::to_string(record->displayId)), record->source, 0);
    // Set after the base constructor, because CatalogEntry's constructor resets numberText to an
    // empty string.
    numberText = FormatNumber(StoredLevelTexts::kDownloadNumberFormat, record->displayId);
    downloadRecord = record;
}

void DownloadedLevelEntry::LoadLayoutCore(Ref<System::Action<>> callback)
{
    if (downloadRecord->state != DownloadRecord::kReady)
    {
        char line[512];
        std::snprintf(line, sizeof line, StoredLevelTexts::kDownloadNotReady, TextOf(id).c_str(), downloadRecord->state);
        QuarnEngine::Debug::LogError(Ref<System::Object>(System::String::FromUtf8(line)));
        return;
    }
    ReadDownloadedFile(callback);
}

Ref<System::Threading::Tasks::Task<>> DownloadedLevelEntry::ReadDownloadedFile(Ref<System::Action<>> callback)
{
    // Held in the coroutine's frame, this reference keeps the entry alive until the read finishes,
    // even if others drop it meanwhile.
    Ref<DownloadedLevelEntry> self(this);
    Ref<OstrevanFiles::FileReadResult> read = co_await OstrevanFiles::FileSystemManager::ReadFileAsync(downloadRecord->filePath);
    self->OnFileRead(read, callback);
}

void DownloadedLevelEntry::OnFileRead(Ref<OstrevanFiles::FileReadResult> read, Ref<System::Action<>> callback)
{
    char line[512];
    // A missing result is treated like a failed read, before Data is touched.
    if (read.IsNull() || read->Status == OstrevanFiles::FileOperationStatus::Failed)
    {
        std::snprintf(line, sizeof line, StoredLevelTexts::kDownloadReadFailed, TextOf(id).c_str());
        QuarnEngine::Debug::Log(Ref<System::Object>(System::String::FromUtf8(line)));
        return;
    }
    Ref<System::Collections::Generic::List<StringStringPair>> metadata;
    // The decoder writes straight into the layout member, so a failure clears it below and no
    // half-decoded layout stays behind.
    if (ModelFileCodec::Deserialize(read->Data, ScriptRuntime::Out(layout), ScriptRuntime::Out(metadata)) != ModelFileResult::Ok)
    {
        layout = nullptr;
        std::snprintf(line, sizeof line, StoredLevelTexts::kDownloadUndecodable, TextOf(id).c_str());
        QuarnEngine::Debug::LogError(Ref<System::Object>(System::String::FromUtf8(line)));
        return;
    }
    // Last, so the callback finds layout filled; a null callback is allowed.
    if (!callback.IsNull())
        callback->Invoke();
}
} // namespace Brenvik
