#pragma once
// The readers of the archive format's parts, each working on a FileAccessor at its current
// position: signature, current-format header, old headers, block table and directories. The
// archive reader runs them on the archive file (or on a decompressed blocks-info buffer); the
// converter runs them on a stream that is still arriving, where kArchiveReadTruncated means "not
// all there yet". Each returns an ArchiveReadResult.
//
// Counts read from the file are checked against the bytes left before anything is allocated for
// them, so a corrupt count cannot ask for more memory than the file could describe.
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageFormat.h"

#include <cstdint>

class FileAccessor;

// Reads the signature string into header.signature. A "QuarnWeb" file whose version is 6 is a
// current-format archive: its signature becomes "QuarnFS" and its flags get
// kArchiveLegacyWebSignature; the accessor is left just after the signature either way. Unknown
// signature: kArchiveReadNotArchive.
int ReadArchiveSignature(FileAccessor& accessor, ArchiveStorageHeader& header);
// The current-format header after the signature. A version above 6, or a compressed blocks-info
// size above the uncompressed one: kArchiveReadNotArchive.
int ReadArchiveFSHeader(FileAccessor& accessor, ArchiveStorageHeader& header);
// The header of "QuarnWeb" and "QuarnRaw" after the signature, and their one block: all data as
// one streamed block, LZMA for "QuarnWeb", stored for "QuarnRaw".
int ReadOldWebArchiveHeader(FileAccessor& accessor, ArchiveStorageHeader& header,
                            dynamic_array<ArchiveBlockInfo>& blocks);
// "QuarnArchive" after the signature: header, directory and block table, whose positions count
// from the beginning of the file. The version must be 5.
int ReadOldArchiveHeader(FileAccessor& accessor, ArchiveStorageHeader& header, dynamic_array<ArchiveBlockInfo>& blocks,
                         dynamic_array<ArchiveNode>& directory);
// The hash and block table of a current-format blocks-info section.
int ReadArchiveBlocksInfo(FileAccessor& accessor, uint8_t* hash, dynamic_array<ArchiveBlockInfo>& blocks);
// The current-format directory (node count and records).
int ReadArchiveDirectory(FileAccessor& accessor, dynamic_array<ArchiveNode>& directory);
// The directory of "QuarnWeb" and "QuarnRaw" at the start of their data.
int ReadOldArchiveDirectory(FileAccessor& accessor, dynamic_array<ArchiveNode>& directory);
