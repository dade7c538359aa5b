#pragma once
// Opening asset bundle archives and unloading bundles. A bundle archive holds the bundle's serialized
// file and, for scenes, each scene's level and shared-assets files. The open reads the archive in
// place (OpenAssetBundleArchive, with an optional CRC check); the finish mounts it, opens every
// serialized file (the scenes' as streams the bundle owns), loads the bundle's own file and registers
// its AssetBundle object with the bundle manager. Each failure has a result code and its message, the
// first failure naming the bundle; whatever was mounted or loaded is given back. Main thread, but
// the archive open, which any thread may run.
#include "Modules/AssetBundle/Public/AssetBundleSaveAndLoadHelper.h" // the unload
#include "Runtime/Core/Containers/String.h"

#include <cstdint>

class ArchiveStorageReader;
class AssetBundle;

// Why a bundle load failed (kNone while none did).
enum class AssetBundleLoadResult : int32_t
{
    kNone = 0,
    kCancelled = 1,
    kInvalidCRC = 2,
    kCacheFailed = 3,
    kNotValid = 4,
    kNoSerializedData = 5,
    kIncompatible = 6,
    kAlreadyLoaded = 7,
    kReadFailed = 8,
    kDecompressFailed = 9,
    kInternalError = 10,
    kRecompressionTargetLocked = 11,
};

// The code's message naming the bundle ("" for kNone).
core::string AssetBundleLoadResultMessage(AssetBundleLoadResult result, const char* displayName);

enum class AssetBundleArchiveOpen : int32_t
{
    kFailed = -1,
    kOpened = 0,
    kNeedsConversion = 1, // a streamed compressed block or no directory: not readable in place
};

// Reads the archive's header, blocks and directory at offset. A failure is reported by the reader
// (kFailed, reader null). With a non-zero CRC the uncompressed data is checked: a mismatch gives
// kFailed, result kInvalidCRC and the text in crcMessage. On kOpened the reader is the caller's.
AssetBundleArchiveOpen OpenAssetBundleArchive(const char* path, uint64_t offset, uint32_t expectedCRC,
                                              const char* displayName, ArchiveStorageReader*& reader,
                                              AssetBundleLoadResult& result, core::string& crcMessage);
// The CRC-32 of the archive's uncompressed data, read in pieces of 32 KiB (a failed read ends it); the
// reader is opened for it and closed again.
uint32_t ComputeArchiveCRC(ArchiveStorageReader& reader);

// Takes the reader over: the bundle, registered, or null with the result and its message (the reader
// released). checkCompatibility refuses a bundle stamped incompatible.
AssetBundle* FinishAssetBundleLoad(ArchiveStorageReader* reader, const char* displayName, bool checkCompatibility,
                                   AssetBundleLoadResult& result, core::string& message);

// The whole load of a file at once: null with the message logged as an error. Needs the asset-bundle
// module initialised (its file system) and the persistent manager.
AssetBundle* OpenAssetBundleFile(const char* path);
