// Writes the seed inputs of the archive reader's fuzz target into a folder: small archives of
// every variant the reader accepts, made by the test-side assembler. Run by hand when the seeds
// should change: MakeArchiveReaderCorpus Tests/Fuzz/corpus/ArchiveReader
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/Tests/ArchiveTestAssembler.h"

#include <cstdio>
#include <string>

namespace MakeArchiveReaderCorpus
{
using namespace ArchiveTestAssembler;

// Builds one 600-byte text, cuts it into blocks with different sizes and compression codes, and
// has the assembler wrap them in each archive layout, one file per variant. Write opens the file
// in binary mode and closes it even after a short write; fclose counts towards success because
// buffered bytes may fail to reach the disk only then. The folder must already exist, since fopen
// does not create it.
bool Write(const std::string& folder, const char* name, const Bytes& bytes)
{
    FILE* file = fopen((folder + "/" + name).c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool ok = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return fclose(file) == 0 && ok;
}
} // namespace MakeArchiveReaderCorpus

int main(int argc, char** argv)
{
    using namespace MakeArchiveReaderCorpus;
    if (argc != 2)
    {
        fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const Bytes data = MakeText(600, 3);
    // The two ranges cover the text without a gap: 0 to 200, then 200 + 400 = 600. With 256-byte
    // blocks the second starts inside the first block and runs across block borders.
    const std::vector<Node> nodes = {{0, 200, 4, "a/level0"}, {200, 400, 0, "b.resS"}};
    bool ok = true;
    // Unlike &&, the &= still runs the call after a failure, so one bad file does not keep the
    // others from being written.
    ok &= Write(folder, "stored", AssembleFS(SplitIntoBlocks(data, 256, 0), nodes));
    ok &= Write(folder, "lz4", AssembleFS(SplitIntoBlocks(data, 256, 2), nodes));
    ok &= Write(folder, "lz4hc", AssembleFS(SplitIntoBlocks(data, 256, 3), nodes));
    ok &= Write(folder, "lzma", AssembleFS(SplitIntoBlocks(data, 256, 1), nodes));
    // A block size of 600 keeps the whole text in one block.
    ok &= Write(folder, "lzma-streamed", AssembleFS(SplitIntoBlocks(data, 600, 1, true), nodes));
    FSOptions lz4Info;
    lz4Info.blocksInfoCode = 2;
    ok &= Write(folder, "blocks-info-lz4", AssembleFS(SplitIntoBlocks(data, 256, 2), nodes, lz4Info));
    FSOptions lzmaInfo;
    lzmaInfo.blocksInfoCode = 1;
    lzmaInfo.blocksInfoAtEnd = true;
    ok &= Write(folder, "blocks-info-lzma-at-end", AssembleFS(SplitIntoBlocks(data, 256, 3), nodes, lzmaInfo));
    FSOptions legacy;
    legacy.legacyWebSignature = true;
    ok &= Write(folder, "legacy-web", AssembleFS(SplitIntoBlocks(data, 300, 2), nodes, legacy));
    FSOptions noDirectory;
    noDirectory.directoryInBlocksInfo = false;
    ok &= Write(folder, "no-directory", AssembleFS(SplitIntoBlocks(data, 300, 0), {}, noDirectory));
    ok &= Write(folder, "empty", AssembleFS({}, {}));
    const Bytes oldData = OldData({{"level0", MakeText(150, 1)}, {"x.assets", MakeText(100, 2)}});
    ok &= Write(folder, "old-web", AssembleOldWeb(true, oldData, 4, 2));
    ok &= Write(folder, "old-raw", AssembleOldWeb(false, oldData, 2));
    std::vector<Block> oldBlocks = SplitIntoBlocks(data, 200, 0);
    // Splitting 600 bytes by 200 gives three blocks, so indexes 1 and 2 exist; the archive then
    // mixes codes 0, 2 and 1.
    oldBlocks[1].code = 2;
    oldBlocks[2].code = 1;
    oldBlocks[2].streamed = true;
    ok &= Write(folder, "old-archive", AssembleOldArchive(oldBlocks, nodes));
    return ok ? 0 : 1;
}
