#pragma once
// A level fetched by the sharing code: its id is its display id's text, its number text the display id in
// the download pattern, its source the record's. Its layout is read through the file-storage library once
// the download is ready (state 4); a download in another state, a failed read or a file that does not
// decode is logged and the callback is not called. Every mode is open; kind 0. Main thread.
#include "Game/LevelCatalog/PlayableEntry.h"
#include "Game/Saves/DownloadRecord.h"
#include "Libraries/FileSystem/Backends/FileOperationResult.h"
#include "StandIns/ScriptRuntime/Task.h"

namespace Brenvik
{
class DownloadedLevelEntry final : public PlayableEntry
{
    SCRIPT_CLASS(DownloadedLevelEntry, PlayableEntry)

public:
    void Ctor(Ref<DownloadRecord> record);

    Ref<DownloadRecord> get_DownloadRecord() { return downloadRecord; }
    void set_DownloadRecord(Ref<DownloadRecord> value) { downloadRecord = value; }
    bool IsModeOpen(int32_t mode) override { return true; }

    void LoadLayoutCore(Ref<System::Action<>> callback) override;
    // The read's completion: decodes the bytes, then callback.
    void OnFileRead(Ref<OstrevanFiles::FileReadResult> read, Ref<System::Action<>> callback);
    SCRIPT_HIDDEN Ref<System::Threading::Tasks::Task<>> ReadDownloadedFile(Ref<System::Action<>> callback);

    Ref<DownloadRecord> downloadRecord;
};
} // namespace Brenvik
