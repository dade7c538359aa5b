/*
 * Turns a bundle archive on disk into a registered AssetBundle object, in two stages that
 * OpenAssetBundleFile runs one after the other. OpenAssetBundleArchive reads the header, decides
 * whether the data can be read in place, checks the CRC if one is given and hands over a closed
 * reader. FinishAssetBundleLoad then mounts that reader, opens the serialized files, loads the
 * first one and looks for the bundle object among its objects. A failure after mounting is undone
 * in reverse: loaded objects, serialized files, mounted archive, reader.
 */
#include "Modules/AssetBundle/AssetBundleLoading.h"

#include "Modules/AssetBundle/Public/AssetBundle.h"
#include "Modules/AssetBundle/Public/AssetBundleManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Serialize/PersistentManager.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/AssetBundleFileSystem/AssetBundleFileSystem.h"

#include <algorithm>

namespace AssetBundleLoadingCpp
{
// Gives back what an open that failed took: the archive leaves the file system, the reader goes.
void Abandon(AssetBundleFileSystem* fileSystem, ArchiveStorageReader* reader)
{
    // A null file system means the archive was never mounted. Otherwise the removal must come
    // before the release, which may drop the last reference to a reader the file system still
    // lists.
    if (fileSystem != nullptr)
        fileSystem->RemoveArchive(reader);
    reader->Release();
}

// The loaded objects of the files; the bundle object, when found in the first, in *bundle.
dynamic_array<int32_t> LoadedObjectsOf(const dynamic_array<core::string>& paths, AssetBundle** bundle)
{
    dynamic_array<int32_t> loaded(kMemTempAlloc);
    for (const core::string& path : paths)
        GetPersistentManager().GetLoadedInstanceIDsAtPath(path.c_str(), loaded);
    // The caller must pass at least one path when it asks for the bundle, because paths[0] is read
    // without a check.
    if (bundle != nullptr)
    {
        *bundle = nullptr;
        dynamic_array<int32_t> own(kMemTempAlloc);
        // Asked for again on its own, since the combined list no longer tells which file an object
        // came from.
        GetPersistentManager().GetLoadedInstanceIDsAtPath(paths[0].c_str(), own);
        for (int32_t instanceID : own)
            if (AssetBundle* found = DynamicObjectCast<AssetBundle>(FindLiveObject(instanceID)))
            {
                *bundle = found;
                // The first live AssetBundle wins.
                break;
            }
    }
    return loaded;
}

// Closes the serialized files and forgets their objects' places in them.
void CloseSerializedFiles(const dynamic_array<core::string>& paths)
{
    PersistentManager& persistent = GetPersistentManager();
    // The list can hold paths that were never opened: after a failed open the full list is closed,
    // not just the part before the failure.
    for (const core::string& path : paths)
    {
        persistent.UnloadStream(path.c_str());
        persistent.UnregisterFileObjects(path.c_str());
    }
}

// The bundle's own file is opened as any file is; the others (a scene's level and shared assets) as
// streams the bundle owns, which the scene load looks for. False at the first that does not open.
bool OpenSerializedFiles(const dynamic_array<core::string>& paths)
{
    PersistentManager& persistent = GetPersistentManager();
    for (size_t i = 0; i < paths.size(); ++i)
    {
        const char* path = paths[i].c_str();
        // Index 0 must be the bundle's own file, an order that LoadedObjectsOf and
        // FinishAssetBundleLoad rely on too. With three paths, the first goes through
        // GetSerializedFile and the other two through LoadExternalStream.
        if (!(i == 0 ? persistent.GetSerializedFile(path) != nullptr : persistent.LoadExternalStream(path, path, 0)))
            return false;
    }
    return true;
}

// The message of a code, with the bundle's name.
core::string MessageOf(AssetBundleLoadResult result, const char* name)
{
    switch (result)
    {
        case AssetBundleLoadResult::kNone:
            return core::string();
        case AssetBundleLoadResult::kCancelled:
            return Format("Cancelled loading AssetBundle '%s'.", name);
        case AssetBundleLoadResult::kInvalidCRC:
            return Format("AssetBundle '%s' has invalid crc!", name);
        case AssetBundleLoadResult::kCacheFailed:
            return Format("Failed to initialize cache for the AssetBundle '%s'.", name);
        case AssetBundleLoadResult::kNotValid:
            return Format("The '%s' file is not a valid AssetBundle.", name);
        case AssetBundleLoadResult::kNoSerializedData:
            return Format("The AssetBundle '%s' can't be loaded because it doesn't have serialized data.", name);
        case AssetBundleLoadResult::kIncompatible:
            return Format("The AssetBundle '%s' can't be loaded because it was not built with the right version or "
                          "build target.",
                          name);
        case AssetBundleLoadResult::kAlreadyLoaded:
            return Format("The AssetBundle '%s' can't be loaded because another AssetBundle with the same files is "
                          "already loaded.",
                          name);
        case AssetBundleLoadResult::kReadFailed:
            return Format("Failed to read data for the AssetBundle '%s'.", name);
        case AssetBundleLoadResult::kDecompressFailed:
            return Format("Failed to decompress data for the AssetBundle '%s'.", name);
        case AssetBundleLoadResult::kRecompressionTargetLocked:
            return Format("Failed to delete the target of a Recompression operation '%s' ahead of swapping temp file "
                          "(it may be locked or in use).",
                          name);
        // Takes kInternalError, which has no case of its own, and values outside the enum.
        default:
            return Format("The AssetBundle '%s' can't be loaded because of internal error.", name);
    }
}

// Sets the failure and its message (the code's own unless one is given).
AssetBundle* Fail(AssetBundleLoadResult code, const char* name, AssetBundleLoadResult& result, core::string& message,
                  const core::string& text = core::string())
{
    // Returns null so that a failing load can set its code and message and leave in one return
    // statement. An empty text selects the standard message of the code.
    result = code;
    message = text.empty() ? MessageOf(code, name) : text;
    return nullptr;
}

constexpr uint64_t kCRCPieceSize = 32768;
} // namespace AssetBundleLoadingCpp

core::string AssetBundleLoadResultMessage(AssetBundleLoadResult result, const char* displayName)
{
    return AssetBundleLoadingCpp::MessageOf(result, displayName != nullptr ? displayName : "");
}

uint32_t ComputeArchiveCRC(ArchiveStorageReader& reader)
{
    dynamic_array<uint8_t> piece(kMemTempAlloc);
    // The contents need no clearing, since only the bytes a read reports are added to the CRC.
    piece.resize_uninitialized(AssetBundleLoadingCpp::kCRCPieceSize);
    uint32_t state = CRC32Begin();
    const uint64_t total = reader.GetUncompressedDataSize();
    if (!reader.Open(false))
        return CRC32End(state);
    // The position advances by what was really read, so a short read is simply continued. With
    // 70000 bytes and full reads the pieces are 32768, 32768 and 4464 bytes.
    for (uint64_t at = 0; at < total;)
    {
        uint64_t read = 0;
        // A read that succeeds with zero bytes must also end the loop, or the position would stand
        // still forever.
        if (!reader.Read(at, std::min<uint64_t>(piece.size(), total - at), piece.data(), read) || read == 0)
            break;
        state = CRC32Update(state, piece.data(), static_cast<size_t>(read));
        at += read;
    }
    reader.Close();
    return CRC32End(state);
}

AssetBundleArchiveOpen OpenAssetBundleArchive(const char* path, uint64_t offset, uint32_t expectedCRC,
                                              const char* displayName, ArchiveStorageReader*& reader,
                                              AssetBundleLoadResult& result, core::string& crcMessage)
{
    reader = QUARN_NEW_ARGS(ArchiveStorageReader, kMemFile, kMemFile);
    const int read = reader->ReadHeader(FileEntry(path), offset, true, true);
    AssetBundleArchiveOpen answer = AssetBundleArchiveOpen::kOpened;
    if (read != kArchiveReadDone)
    {
        // Only the truncated archive gets its error text here; other header failures just become
        // kFailed.
        if (read == kArchiveReadTruncated)
            ErrorString(Format("The asset bundle %s is cut short: its archive ends before its header and directory", path).c_str());
        answer = AssetBundleArchiveOpen::kFailed;
    }
    else
    {
        const auto& blocks = reader->GetBlocks();
        // A streamed block rules out reading in place only when it is compressed as well; a
        // streamed block stored uncompressed passes.
        const bool streamed = std::any_of(blocks.begin(), blocks.end(), [](const ArchiveBlockInfo& block) {
            return block.GetCompression() != 0 && block.IsStreamed();
        });
        if (!reader->IsDirectoryComplete() || streamed)
            answer = AssetBundleArchiveOpen::kNeedsConversion;
    }
    // An expected CRC of 0 means no check. An archive that needs conversion skips it too, so a
    // caller that converts the data gets no CRC verdict from this function.
    if (answer == AssetBundleArchiveOpen::kOpened && expectedCRC != 0)
    {
        const uint32_t computed = ComputeArchiveCRC(*reader);
        if (computed != expectedCRC)
        {
            // This is the only failure here that sets the result and a message; for the others
            // both stay as the caller passed them.
            result = AssetBundleLoadResult::kInvalidCRC;
            crcMessage = Format("CRC Mismatch. Provided %x, calculated %x from data. Will not load AssetBundle '%s'",
                                expectedCRC, computed, displayName != nullptr ? displayName : "");
            answer = AssetBundleArchiveOpen::kFailed;
        }
    }
    if (answer != AssetBundleArchiveOpen::kOpened)
    {
        // On each outcome but kOpened the reader is given back and nulled, so the caller has
        // nothing to release and cannot use a stale pointer.
        reader->Release();
        reader = nullptr;
        return answer;
    }
    reader->Close(); // opened again when a node is read
    return answer;
}

AssetBundle* FinishAssetBundleLoad(ArchiveStorageReader* reader, const char* displayName, bool checkCompatibility,
                                   AssetBundleLoadResult& result, core::string& message)
{
    using namespace AssetBundleLoadingCpp;
    const char* name = displayName != nullptr ? displayName : "";
    AssetBundleFileSystem* fileSystem = GetAssetBundleFileSystem();
    // Taken from the reader before mounting, because the refusals below have to be decided while
    // there is nothing to undo but the reader.
    const dynamic_array<core::string> serializedPaths = AssetBundleSerializedFilePaths(*reader);
    PersistentManager& persistent = GetPersistentManager();
    AssetBundleLoadResult refusal = AssetBundleLoadResult::kNone;
    // The order matters: the paths are tested for being loaded only once there is at least one. A
    // single path already loaded as a stream refuses the whole bundle, as two archives would
    // otherwise claim the same file.
    if (fileSystem == nullptr)
        refusal = AssetBundleLoadResult::kInternalError;
    else if (serializedPaths.empty())
        refusal = AssetBundleLoadResult::kNoSerializedData;
    else if (std::any_of(serializedPaths.begin(), serializedPaths.end(),
                         [&](const core::string& path) { return persistent.IsStreamLoaded(path.c_str()); }))
        refusal = AssetBundleLoadResult::kAlreadyLoaded;
    if (refusal != AssetBundleLoadResult::kNone)
    {
        // Nothing is mounted yet, so the null file system makes this a plain release.
        Abandon(nullptr, reader);
        return Fail(refusal, name, result, message);
    }
    // Must precede opening the serialized files, whose paths lead into this archive.
    fileSystem->AddArchive(reader);
    if (!OpenSerializedFiles(serializedPaths))
    {
        // Some files may have opened before the one that failed, so they are closed while the
        // archive is still mounted.
        CloseSerializedFiles(serializedPaths);
        Abandon(fileSystem, reader);
        return Fail(AssetBundleLoadResult::kIncompatible, name, result, message);
    }
    const core::string& serializedPath = serializedPaths[0];
    // Only the bundle's own file is loaded completely. Scene files are merely opened, and their
    // contents wait for the scene load.
    persistent.LoadFileCompletely(serializedPath.c_str());
    AssetBundle* bundle = nullptr;
    const dynamic_array<int32_t> loaded = LoadedObjectsOf(serializedPaths, &bundle);
    // A file without a bundle object counts as a bundle of no compatibility: older data.
    if (bundle == nullptr || (checkCompatibility && bundle->GetRuntimeCompatibility() == 0))
    {
        // The objects go first, while the persistent manager still knows their files; then the
        // files close, and last the archive is unmounted. The null stands in for a bundle, as this
        // one was never registered.
        DestroyObjectsLoadedFromBundle(loaded, nullptr);
        CloseSerializedFiles(serializedPaths);
        Abandon(fileSystem, reader);
        return Fail(AssetBundleLoadResult::kIncompatible, name, result, message,
                    Format("The AssetBundle '%s' could not be loaded because it is not compatible with this newer "
                           "version of the Quarn runtime. Rebuild the AssetBundle to fix this error.",
                           name));
    }
    // From here the bundle holds the reader, which is why the success path does not release it.
    // The bundle is given its reader and path before the manager learns of it, so a registered
    // bundle has both.
    bundle->SetOpenedFrom(reader, serializedPath);
    GetAssetBundleManager().AddAssetBundle(*bundle);
    result = AssetBundleLoadResult::kNone;
    return bundle;
}

AssetBundle* OpenAssetBundleFile(const char* path)
{
    QUARN_FAIL_RETURN_IF(GetAssetBundleFileSystem() == nullptr, nullptr,
                         Format("Unable to open the asset bundle %s: the asset-bundle module is not initialised", path).c_str());
    const core::string name = GetLastPathNameComponent(path);
    ArchiveStorageReader* reader = nullptr;
    AssetBundleLoadResult result = AssetBundleLoadResult::kNone;
    core::string message(kMemTempAlloc);
    // Offset 0 and CRC 0: the archive starts at the beginning of the file and its data is not
    // checked.
    const AssetBundleArchiveOpen opened = OpenAssetBundleArchive(path, 0, 0, name.c_str(), reader, result, message);
    // The open gives no text for this outcome, so it is supplied here; without it the load would
    // fail silently.
    if (opened == AssetBundleArchiveOpen::kNeedsConversion)
        message = Format("The asset bundle %s is stored as one compressed stream and cannot be read in place", path);
    AssetBundle* bundle = opened == AssetBundleArchiveOpen::kOpened
                              ? FinishAssetBundleLoad(reader, name.c_str(), true, result, message)
                              : nullptr;
    // An empty message with a null bundle means the archive open itself failed and has reported
    // that already, so null is returned without a second error.
    QUARN_FAIL_RETURN_IF(bundle == nullptr && !message.empty(), nullptr, message.c_str());
    return bundle;
}
