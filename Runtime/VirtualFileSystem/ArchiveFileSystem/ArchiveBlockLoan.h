#pragma once
// Decoded bytes lent out of an archive reader's block cache instead of copied: while the loan is
// out, its cache entry counts as used, so it is neither recycled for another block nor freed.
// Given back with ArchiveStorageReader::ReturnLoan, before the reader's last Close.
struct ArchiveCachedBlock;

struct ArchiveBlockLoan
{
    ArchiveCachedBlock* entry = nullptr; // null: nothing lent
};
