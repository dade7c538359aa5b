#pragma once
// The fixed texts of the levels the player stores and downloads, in one place shared with level editing:
// the five metadata keys of a stored level's file header (each mirrors one field of the player's record),
// the directory and file names beside a stored level, the level file extension, the pattern a downloaded
// level is numbered with and the log lines.
#include <cstdint>

namespace Brenvik
{
namespace StoredLevelTexts
{
// In key order: the record's title, its note, the descriptor's two strings and its int (decimal text).
constexpr const char* kMetadataKeys[] = {"title", "note", "theme", "author", "budget"};
constexpr int32_t kMetadataKeyCount = 5;

// Beside the level file: the companion directory and, inside it, the export directory.
constexpr const char* kCompanionDirectory = "level-files";
constexpr const char* kExportDirectory = "export";
// The thumbnail, in the level file's directory.
constexpr const char* kThumbnailFile = "thumbnail.png";
// Of level files, without the extension separator.
constexpr const char* kLevelExtension = "level";

// A downloaded level's number text, from its display id.
constexpr const char* kDownloadNumberFormat = "#%d";

constexpr const char* kHeaderUnreadable = "Stored level: the header of \"%s\" does not read";
constexpr const char* kLayoutUnreadable = "Stored level: \"%s\" does not decode";
constexpr const char* kLayoutFileUnreadable = "Stored level: reading \"%s\" failed: %s";
constexpr const char* kSaved = "Stored level: wrote %d bytes to \"%s\"";
constexpr const char* kSaveFailed = "Stored level: writing \"%s\" failed: %s";
constexpr const char* kDownloadNotReady = "Downloaded level \"%s\": state %d, not ready to load";
constexpr const char* kDownloadReadFailed = "Downloaded level \"%s\": the file does not read";
constexpr const char* kDownloadUndecodable = "Downloaded level \"%s\": the file does not decode";
} // namespace StoredLevelTexts
} // namespace Brenvik
