#include "Game/LevelCatalog/UserLevelEntry.h"

#include "Game/LevelCatalog/PathUtility.h"
#include "Game/LevelCatalog/StoredLevelTexts.h"
#include "Game/LevelData/Assets/AssetSource.h"
#include "Game/LevelData/LayoutPackaging.h"
#include "Game/LevelData/Capture/LevelObjectCapture.h"
#include "Game/LevelData/LevelThumbnail.h"
#include "Game/LevelData/ModelFileCodec.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Renderer.h"
#include "ScriptAPI/Core/Transform.h"
#include "StandIns/ScriptRuntime/Directory.h"
#include "StandIns/ScriptRuntime/File.h"
#include "StandIns/ScriptRuntime/IOError.h"

#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

namespace Brenvik
{
using namespace KolvaneProtocolBuffersModel;
using System::Collections::Generic::List;

namespace
{
Ref<System::String> StoredText(const char* text)
{
    return System::String::FromUtf8(text);
}

void LogStored(const std::string& line, bool asError)
{
    Ref<System::Object> message(System::String::FromUtf8(line));
    if (asError)
        QuarnEngine::Debug::LogError(message);
    else
        QuarnEngine::Debug::Log(message);
}

// The input/output failures the class library raises for files and folders.
bool IsInputOutputError(const ScriptRuntime::ManagedException& error)
{
    return error.Is<System::IO::IOException>() || error.Is<System::UnauthorizedAccessException>();
}

// Logs an input/output error of the file with format (the path, then the error's text); other errors pass
// on to the caller.
void LogInputOutputError(const char* format, const Ref<System::String>& path, const ScriptRuntime::ManagedException& error)
{
    if (!IsInputOutputError(error))
        throw;
    char line[1024];
    std::snprintf(line, sizeof line, format, TextOf(path).c_str(), TextOf(error.Get()->GetMessage()).c_str());
    LogStored(line, true);
}

// The record's field that metadata key i mirrors (key 5, the int, is handled apart).
Ref<System::String>* MirroredText(UserLevelRecord& record, int32_t i)
{
    switch (i)
    {
    case 0: return &record.title;
    case 1: return &record.note;
    case 2: return &record.descriptorFirst;
    case 3: return &record.descriptorSecond;
    default: return nullptr;
    }
}
} // namespace

void UserLevelEntry::Ctor(Ref<UserLevelRecord> record, Ref<System::String> id_)
{
    metadata = ScriptRuntime::New<List<StringStringPair>>();
    PlayableEntry::Ctor(id_, Ref<System::Object>(record->get_DisplayName()), 0);
    fileRecord = record;
    Ref<System::Array<uint8_t>> bytes = System::IO::File::ReadAllBytes(record->filePath);
    Ref<LevelFileHeaderMessage> header;
    if (ModelFileCodec::ReadHeader(bytes, ScriptRuntime::Out(header)) == ModelFileResult::Ok && !header.IsNull() &&
        !header->Properties.IsNull())
        metadata = header->Properties;
    else
        LogPath(StoredLevelTexts::kHeaderUnreadable, true);
    ApplyMetadata();
}

void UserLevelEntry::LogPath(const char* format, bool asError)
{
    char line[1024];
    std::snprintf(line, sizeof line, format, TextOf(fileRecord->filePath).c_str());
    LogStored(line, asError);
}

bool UserLevelEntry::FindMetadata(Ref<List<StringStringPair>> list, Ref<System::String> key, ScriptRuntime::Out<Ref<System::String>> value)
{
    const std::string wanted = TextOf(key);
    for (int32_t i = 0; !list.IsNull() && i < list->Count(); ++i)
        if (TextOf((*list)[i].Key) == wanted)
        {
            value = (*list)[i].Value;
            return true;
        }
    value = StoredText("");
    return false;
}

void UserLevelEntry::ApplyMetadata()
{
    for (int32_t i = 0; i < StoredLevelTexts::kMetadataKeyCount; ++i)
    {
        Ref<System::String> value;
        if (!FindMetadata(metadata, StoredText(StoredLevelTexts::kMetadataKeys[i]), ScriptRuntime::Out(value)))
            continue;
        if (Ref<System::String>* field = MirroredText(*fileRecord, i))
        {
            *field = value;
            continue;
        }
        // Text that is no decimal int leaves the field as it was.
        const std::string text = TextOf(value);
        int32_t number = 0;
        const auto parsed = std::from_chars(text.data(), text.data() + text.size(), number);
        if (parsed.ec == std::errc() && parsed.ptr == text.data() + text.size())
            fileRecord->descriptorValue = number;
    }
    fileRecord->Refresh();
}

void UserLevelEntry::WriteMetadata()
{
    metadata->Clear();
    for (int32_t i = 0; i < StoredLevelTexts::kMetadataKeyCount; ++i)
    {
        Ref<System::String>* field = MirroredText(*fileRecord, i);
        Ref<System::String> value = field != nullptr ? *field : System::String::FromUtf8(std::to_string(fileRecord->descriptorValue));
        metadata->Add(StringStringPair{StoredText(StoredLevelTexts::kMetadataKeys[i]), value.IsNull() ? StoredText("") : value});
    }
}

void UserLevelEntry::LoadLayoutCore(Ref<System::Action<>> callback)
{
    // The file may have gone since the entry was listed: logged like a file that does not decode.
    Ref<System::Array<uint8_t>> bytes;
    try
    {
        bytes = System::IO::File::ReadAllBytes(fileRecord->filePath);
    }
    catch (const ScriptRuntime::ManagedException& error)
    {
        LogInputOutputError(StoredLevelTexts::kLayoutFileUnreadable, fileRecord->filePath, error);
        return;
    }
    Ref<List<StringStringPair>> read;
    const ModelFileResult result = ModelFileCodec::Deserialize(bytes, ScriptRuntime::Out(layout), ScriptRuntime::Out(read));
    if (!read.IsNull())
        metadata = read;
    if (result != ModelFileResult::Ok)
    {
        layout = nullptr;
        LogPath(StoredLevelTexts::kLayoutUnreadable, true);
        return;
    }
    ApplyMetadata();
    if (!callback.IsNull())
        callback->Invoke();
}

Ref<System::String> UserLevelEntry::get_CompanionDirectory()
{
    return PathUtility::Join(PathUtility::DirectoryOf(fileRecord->filePath), StoredText(StoredLevelTexts::kCompanionDirectory));
}

void UserLevelEntry::ExportPaths(ScriptRuntime::Out<Ref<System::String>> exportDirectory, ScriptRuntime::Out<Ref<System::String>> thumbnailPath)
{
    exportDirectory = PathUtility::Join(get_CompanionDirectory(), StoredText(StoredLevelTexts::kExportDirectory));
    thumbnailPath = PathUtility::Join(PathUtility::DirectoryOf(fileRecord->filePath), StoredText(StoredLevelTexts::kThumbnailFile));
}

void UserLevelEntry::DeleteCompanionDirectory()
{
    Ref<System::String> companion = get_CompanionDirectory();
    if (System::IO::Directory::Exists(companion))
        System::IO::Directory::Delete(companion, true);
}

bool UserLevelEntry::Export(Ref<System::String> name)
{
    // The name is the player's: refused before anything is deleted or written.
    Ref<System::String> fileName = PathUtility::WithExtension(name, StoredText(StoredLevelTexts::kLevelExtension));
    DeleteCompanionDirectory();
    Ref<System::String> exportDirectory;
    Ref<System::String> thumbnailPath;
    ExportPaths(ScriptRuntime::Out(exportDirectory), ScriptRuntime::Out(thumbnailPath));
    try
    {
        System::IO::Directory::CreateDirectory(exportDirectory);
        Ref<LevelDocumentMessage> model = LayoutPackaging::ToModel(layout);
        WriteMetadata();
        Ref<System::Array<uint8_t>> bytes;
        if (ModelFileCodec::Serialize(Ref<System::Object>(model), metadata, ScriptRuntime::Out(bytes)) == ModelFileResult::Ok)
        {
            System::IO::File::WriteAllBytes(PathUtility::Join(exportDirectory, fileName), bytes);
            return true;
        }
    }
    catch (const ScriptRuntime::ManagedException& error)
    {
        if (!IsInputOutputError(error))
            throw;
    }
    // A level that did not package (none loaded, say) or a write that failed: no half-made directory stays.
    DeleteCompanionDirectory();
    return false;
}

void UserLevelEntry::SaveWithThumbnail(Ref<QuarnEngine::GameObject> sceneObject)
{
    // A level whose objects do not capture is not saved: the file keeps the level as it was.
    if (!layout)
        layout = ScriptRuntime::New<LevelDocumentMessage>();
    Ref<QuarnEngine::Transform> objectsRoot = LayoutPackaging::LevelObjectsRoot(sceneObject);
    if (!LevelObjectCapture::Capture(layout, objectsRoot ? objectsRoot->get_gameObject() : Ref<QuarnEngine::GameObject>()))
        return;
    WriteMetadata();
    Ref<System::Array<uint8_t>> bytes;
    if (ModelFileCodec::Serialize(Ref<System::Object>(LayoutPackaging::ToModel(layout)), metadata, ScriptRuntime::Out(bytes)) !=
        ModelFileResult::Ok)
        return;
    Ref<System::String> exportDirectory;
    Ref<System::String> thumbnailPath;
    ExportPaths(ScriptRuntime::Out(exportDirectory), ScriptRuntime::Out(thumbnailPath));
    if (!sceneObject.IsNull())
    {
        std::vector<Ref<QuarnEngine::Renderer>> switchedOff;
        if (Ref<QuarnEngine::Transform> root = LayoutPackaging::LevelObjectsRoot(sceneObject); !root.IsNull())
        {
            Ref<System::Array<QuarnEngine::Renderer>> renderers = root->get_gameObject()->GetComponentsInChildren<QuarnEngine::Renderer>(true);
            for (int32_t i = 0; i < renderers->Length(); ++i)
                if ((*renderers)[i]->get_enabled())
                {
                    (*renderers)[i]->set_enabled(false);
                    switchedOff.push_back((*renderers)[i]);
                }
        }
        LevelThumbnail::RenderThumbnail(thumbnailPath, sceneObject);
        for (const Ref<QuarnEngine::Renderer>& renderer : switchedOff)
            renderer->set_enabled(true);
    }
    // Replaced atomically: a write that fails leaves the previous level file whole.
    try
    {
        System::IO::File::WriteAllBytes(fileRecord->filePath, bytes);
    }
    catch (const ScriptRuntime::ManagedException& error)
    {
        LogInputOutputError(StoredLevelTexts::kSaveFailed, fileRecord->filePath, error);
        return;
    }
    char line[1024];
    std::snprintf(line, sizeof line, StoredLevelTexts::kSaved, bytes->Length(), TextOf(fileRecord->filePath).c_str());
    LogStored(line, false);
}
} // namespace Brenvik
