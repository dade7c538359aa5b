#pragma once
// A level the player built and stored as a level file on the device. Its file header's metadata (five
// pairs under fixed keys) mirrors fields of the player's record: reading the entry copies the keys found
// into the record (a missing key leaves its field alone), writing copies the record into the pairs. The
// entry loads its layout from its file, writes the file back with a thumbnail beside it (the file is
// replaced atomically: a failed write keeps the previous level), and exports a copy under a name the
// player chose into its companion directory. Every mode is open; kind 0. Main thread.
#include "Game/LevelCatalog/PlayableEntry.h"
#include "Game/Saves/UserLevelRecord.h"
#include "ScriptAPI/Core/GameObject.h"

namespace Brenvik
{
class UserLevelEntry final : public PlayableEntry
{
    SCRIPT_CLASS(UserLevelEntry, PlayableEntry)

public:
    // Reads the file's header (an unreadable header is logged and leaves the metadata empty); a missing
    // file raises the class library's IO exception.
    void Ctor(Ref<UserLevelRecord> record, Ref<System::String> id_);

    Ref<UserLevelRecord> get_FileRecord() { return fileRecord; }
    void set_FileRecord(Ref<UserLevelRecord> value) { fileRecord = value; }
    bool IsModeOpen(int32_t mode) override { return true; }

    // Decodes the file into the layout and the metadata, applies the metadata and calls callback; a file
    // that does not read or decode is logged, and callback is not called.
    void LoadLayoutCore(Ref<System::Action<>> callback) override;
    // The metadata's values into the record's fields (the keys found), then refreshes the record.
    void ApplyMetadata();
    // The five pairs from the record's fields, in key order.
    void WriteMetadata();
    // The first pair with the key: its value and true; else the empty text and false.
    static bool FindMetadata(Ref<System::Collections::Generic::List<KolvaneProtocolBuffersModel::StringStringPair>> list,
                             Ref<System::String> key, ScriptRuntime::Out<Ref<System::String>> value);

    // The level file's directory joined with the companion directory's name.
    Ref<System::String> get_CompanionDirectory();
    void ExportPaths(ScriptRuntime::Out<Ref<System::String>> exportDirectory, ScriptRuntime::Out<Ref<System::String>> thumbnailPath);
    // Writes the layout under name (plus the level extension) into the export directory, replacing an
    // earlier export. A name holding the extension separator, a path separator or ".." raises
    // ArgumentException before anything changes; a layout that does not package (none loaded) or a failed
    // write returns false and leaves no companion directory.
    bool Export(Ref<System::String> name);
    void DeleteCompanionDirectory();
    // Takes the scene object's level objects into the layout, packages it with the record's metadata,
    // renders the thumbnail with the level's renderers switched off (each one enabled before is enabled
    // again) and replaces the level file. Failures are logged and keep the previous file.
    void SaveWithThumbnail(Ref<QuarnEngine::GameObject> sceneObject);

    Ref<System::Collections::Generic::List<KolvaneProtocolBuffersModel::StringStringPair>> metadata;
    Ref<UserLevelRecord> fileRecord;

private:
    SCRIPT_HIDDEN void LogPath(const char* format, bool asError);
};
} // namespace Brenvik
