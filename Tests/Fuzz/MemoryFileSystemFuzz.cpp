// The memory file system as a store that engine code drives in any order: sequences of creating,
// deleting, copying, moving, flagging and listing paths, and of opening, reading, writing, seeking,
// sizing and closing files through four entries at once. Every result is compared with a plain
// model (MemoryFileSystemModel.h), and the whole tree (existence, kinds, locks, sizes, contents,
// flags and the recursive listing) after check steps and at the end. Paths come from a few names in
// both letter cases, with and without the mount point, so operations meet each other's nodes.
//
// Input: a sequence of steps, each an operation byte followed by its arguments.
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/MemoryFileSystemModel.h"

#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"
#include "Runtime/VirtualFileSystem/FileListEntry.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileSystem.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace MemoryFileSystemFuzz
{
namespace Model = MemoryFileSystemModel;

// Step picks a slot with a byte modulo this count, so two slots can hold the same path open at
// once.
constexpr size_t kOpenSlots = 4;
constexpr int kMaxSteps = 256;
constexpr uint32_t kMaxPosition = 20000; // past two 8192-byte blocks

// "a" and "A" lower to one key, so steps meet the same node under two spellings. ".h", "CVS" and
// "b~" fall under listing option 0x20 and "x.tmp" under 0x40. MakePath draws an index below 10,
// which has to follow the length of this array.
const char* const kNames[] = {"a", "A", "b", "B", "c", "x.tmp", ".h", "CVS", "b~", "Dir"};
// The model reduces all four spellings to the same key, but a listing's output shows "mem:/" only
// when the asked path starts with "mem:".
const char* const kPrefixes[] = {"mem:/", "", "mem://", "mem:"};

// Packs the path's form into one byte: bits 0-1 pick the prefix, bits 2-3 the depth and bit 7 a
// trailing slash. For 0x89 that is prefix "", depth 2 and a slash, so name indices 1 and 5 give
// "A/x.tmp/", whose key is "a/x.tmp".
std::string MakePath(FuzzInput& input)
{
    const uint8_t shape = input.Byte();
    std::string path = kPrefixes[shape % 4];
    const int depth = (shape >> 2) % 4; // 0 is the root
    for (int i = 0; i < depth; ++i)
    {
        if (i > 0)
            path += "/";
        path += kNames[input.Below(10)];
    }
    if (shape & 0x80)
        path += "/";
    return path;
}

// The entry outlives a close, so later steps can call the file system with a closed entry and
// expect a refusal. It is null only until the slot's first open.
struct Slot
{
    std::unique_ptr<FileEntry> entry;
    Model::OpenFile file;
    bool open = false;
};

// The file system is declared before the slots, so the slots' entries are destroyed while it still
// exists.
class Run
{
public:
    Run() : m_Memory("mem:/") {}
    ~Run()
    {
        // Slots are closed before the last comparison because CheckTree skips the contents of a
        // file that still has a writer.
        for (Slot& slot : m_Slots)
            CloseSlot(slot);
        CheckTree();
    }

    void Step(FuzzInput& input);

private:
    // Closing an open slot has to succeed even if its path was deleted or replaced meanwhile; the
    // model then finds other contents under the path, or no node, and changes nothing.
    void CloseSlot(Slot& slot)
    {
        if (!slot.open)
            return;
        FUZZ_CHECK(m_Memory.Close(*slot.entry));
        m_Model.Close(slot.file);
        slot.open = false;
    }

    std::vector<std::string> Listed(const char* path, bool recursive, uint32_t options, bool& ok)
    {
        FileList list(kMemDynamicArray);
        // A marker value: Enumerate must leave the total as it was passed in.
        uint64_t total = 99;
        ok = m_Memory.Enumerate(path, list, recursive, total, options);
        FUZZ_CHECK(total == 99);
        std::vector<std::string> paths;
        for (size_t i = 0; i < list.size(); ++i)
            paths.push_back(std::string(list[i].path) + (list[i].isDirectory ? "/" : ""));
        // The order in which Enumerate yields entries is not compared, so both sides are sorted
        // and only the set of paths has to match.
        std::sort(paths.begin(), paths.end());
        return paths;
    }

    void CheckTree();

    MemoryFileSystem m_Memory;
    Model::FileSystem m_Model;
    Slot m_Slots[kOpenSlots];
};

// Walks the model's nodes and asks the file system about each, which finds nodes that are missing
// or differ. Nodes that only the file system has show up in the recursive listing at the end.
void Run::CheckTree()
{
    for (auto& [key, node] : m_Model.nodes)
    {
        // The key is in lower case, so these lookups also rely on letter case being ignored; the
        // creator's spelling is checked by the listing.
        const std::string path = "mem:/" + key;
        FileEntry entry(path.c_str());
        FUZZ_CHECK(m_Memory.Exists(entry));
        FUZZ_CHECK(m_Memory.IsDirectory(entry) == !node.data);
        FUZZ_CHECK(m_Memory.IsLocked(entry) == (node.data && node.writer));
        FUZZ_CHECK(m_Memory.TestFlag4(entry) == ((node.flags & 4) != 0));
        FUZZ_CHECK(m_Memory.GetSize(entry) == (node.data ? node.data->size() : 0));
        // A directory has no contents to compare, and a file with a writer refuses to be opened
        // for reading.
        if (!node.data || node.writer)
            continue;
        // Opened and closed again: the node's reader count comes back to where it was.
        FUZZ_CHECK(m_Memory.Open(entry, FileOpenMode::Read, 0));
        std::string contents(node.data->size(), '\0');
        uint64_t got = 0;
        if (!contents.empty())
            FUZZ_CHECK(m_Memory.Read(entry, contents.size(), contents.data(), got) && got == contents.size());
        FUZZ_CHECK(contents == *node.data);
        FUZZ_CHECK(m_Memory.Close(entry));
    }
    bool ok = false;
    // The && makes the read of ok happen after Listed has set it.
    FUZZ_CHECK(Listed("mem:/", true, 0, ok) == m_Model.List("mem:/", true, 0) && ok);
}

// Applies one operation to both sides and compares the results. Values 18 and 19 fall to the
// default case. Arguments are drawn before a step gives up on a slot without an entry, so how much
// input it takes does not depend on the slot's state.
void Run::Step(FuzzInput& input)
{
    const uint8_t operation = input.Byte() % 20;
    Slot& slot = m_Slots[input.Byte() % kOpenSlots];
    switch (operation)
    {
    case 0:
    {
        const std::string path = MakePath(input);
        FileEntry entry(path.c_str());
        FUZZ_CHECK(m_Memory.CreateFile(entry) == m_Model.CreateFile(path));
        break;
    }
    case 1:
    {
        const std::string path = MakePath(input);
        FileEntry entry(path.c_str());
        // The handler strips one leading "/" first; none of the paths made here has one.
        FUZZ_CHECK(m_Memory.CreateDirectory(entry) == m_Model.CreateDirectory(path));
        break;
    }
    case 2:
    {
        const std::string path = MakePath(input);
        const bool recursive = input.Bool();
        FileEntry entry(path.c_str());
        FUZZ_CHECK(m_Memory.Delete(entry, recursive) == m_Model.Delete(path, recursive));
        break;
    }
    case 3:
    {
        // Drawn in separate statements to fix which path comes first; the evaluation order of
        // function arguments is unspecified.
        const std::string from = MakePath(input);
        const std::string to = MakePath(input);
        FileEntry source(from.c_str());
        FileEntry destination(to.c_str());
        FUZZ_CHECK(m_Memory.Copy(source, destination) == m_Model.Copy(from, to));
        break;
    }
    case 4:
    {
        const std::string from = MakePath(input);
        const std::string to = MakePath(input);
        FileEntry source(from.c_str());
        FileEntry destination(to.c_str());
        FUZZ_CHECK(m_Memory.Move(source, destination) == m_Model.Move(from, to));
        break;
    }
    case 5:
    case 6:
    {
        // The old file has to be closed before its entry is replaced below. It stays closed even
        // if the new open is refused.
        CloseSlot(slot);
        const std::string path = MakePath(input);
        const int mode = input.Byte() % 5; // 4 is no mode: refused
        slot.entry = std::make_unique<FileEntry>(path.c_str());
        const bool opened = m_Memory.Open(*slot.entry, static_cast<FileOpenMode>(mode), 0);
        FUZZ_CHECK(opened == m_Model.Open(slot.file, path, mode));
        slot.open = opened;
        break;
    }
    case 7:
        CloseSlot(slot);
        break;
    case 8:
    case 9:
    {
        const bool at = operation == 9;
        const uint64_t position = at ? input.Below(kMaxPosition) : slot.file.position;
        const uint64_t size = input.Below(kMaxPosition);
        if (!slot.entry)
            break;
        std::string buffer(size, '\0');
        // A marker value: a refused read has to set the count to 0, not leave it alone.
        uint64_t got = 77;
        const bool ok = at ? m_Memory.ReadAt(*slot.entry, position, size, buffer.data(), got)
                           : m_Memory.Read(*slot.entry, size, buffer.data(), got);
        // Only read and read-write modes may read; write and append are refused like a closed
        // slot.
        if (!slot.open || !(slot.file.mode == 0 || slot.file.mode == 2))
        {
            FUZZ_CHECK(!ok && got == 0);
            break;
        }
        const std::string& data = *slot.file.data;
        // With 100 bytes of data and a size of 50, position 90 gives 10 bytes. Position 100 gives
        // 0 and still succeeds, while 101 gives 0 and fails.
        const uint64_t count = position < data.size() ? std::min<uint64_t>(size, data.size() - position) : 0;
        FUZZ_CHECK(got == count);
        FUZZ_CHECK(ok == (count > 0 || position <= data.size()));
        if (count > 0)
            FUZZ_CHECK(buffer.compare(0, count, data, position, count) == 0);
        // ReadAt moves the file's position too, but only if it got bytes; a read at the very end
        // leaves the position where it was.
        if (count > 0)
            slot.file.position = position + count;
        FUZZ_CHECK(m_Memory.GetPosition(*slot.entry) == slot.file.position);
        break;
    }
    case 10:
    case 11:
    {
        const bool at = operation == 11;
        const uint64_t position = at ? input.Below(kMaxPosition) : slot.file.position;
        const std::string bytes = input.String(64);
        if (!slot.entry)
            break;
        uint64_t written = 77;
        const bool ok = at ? m_Memory.WriteAt(*slot.entry, position, bytes.size(), bytes.data(), written)
                           : m_Memory.Write(*slot.entry, bytes.size(), bytes.data(), written);
        if (!slot.open || slot.file.mode == 0)
        {
            FUZZ_CHECK(!ok && written == 0);
            break;
        }
        // Append mode gets no special treatment here: it only starts at the end, and WriteAt may
        // overwrite earlier bytes.
        FUZZ_CHECK(ok && written == bytes.size());
        std::string& data = *slot.file.data;
        // A gap is filled with zeros: 4 bytes written at 15 into 10 bytes of data give 19 bytes,
        // with 10 to 14 zero. An empty write at 15 still grows the file to 15. The string is
        // shared with the node, so the tree sees the change at once.
        if (data.size() < position + bytes.size())
            data.resize(position + bytes.size(), '\0');
        data.replace(position, bytes.size(), bytes);
        slot.file.position = position + bytes.size();
        break;
    }
    case 12:
    {
        const int origin = 1 + input.Below(4); // 4 is no origin: refused
        const int64_t offset = static_cast<int16_t>(input.U16());
        if (!slot.entry)
            break;
        const bool ok = m_Memory.Seek(*slot.entry, offset, static_cast<FileSeekOrigin>(origin));
        if (!slot.open)
        {
            FUZZ_CHECK(!ok);
            break;
        }
        const int64_t size = static_cast<int64_t>(slot.file.data->size());
        const int64_t position = static_cast<int64_t>(slot.file.position);
        // From the end, the offset counts backwards: size 100 and offset 30 give 70, and a
        // negative offset lands past the end.
        const int64_t target = origin == 1 ? offset : origin == 2 ? position + offset : size - offset;
        // The end itself is a valid target, but nothing beyond it, unlike the positions ReadAt and
        // WriteAt are given. After SetSize has cut the file below the current position, even a
        // seek by 0 from there is refused.
        const bool valid = origin <= 3 && target >= 0 && target <= size;
        FUZZ_CHECK(ok == valid);
        if (valid)
            slot.file.position = static_cast<uint64_t>(target);
        break;
    }
    case 13:
    {
        const uint64_t size = input.Below(kMaxPosition);
        if (!slot.entry)
            break;
        // The position is left alone, so it can lie past the new end afterwards.
        const bool ok = m_Memory.SetSize(*slot.entry, size);
        FUZZ_CHECK(ok == (slot.open && slot.file.mode != 0));
        if (ok)
            slot.file.data->resize(size, '\0');
        // Holds after a refused call as well; a directory opened for reading has size 0.
        if (slot.open)
            FUZZ_CHECK(m_Memory.GetSize(*slot.entry) == slot.file.data->size());
        break;
    }
    case 14:
    {
        const std::string path = MakePath(input);
        FileEntry entry(path.c_str());
        Model::Node* node = m_Model.Find(path);
        FUZZ_CHECK(m_Memory.Exists(entry) == (node != nullptr));
        FUZZ_CHECK(m_Memory.IsDirectory(entry) == (node != nullptr && !node->data));
        FUZZ_CHECK(m_Memory.IsLocked(entry) == (node != nullptr && node->data && node->writer));
        FUZZ_CHECK(m_Memory.GetSize(entry) == (node != nullptr && node->data ? node->data->size() : 0));
        core::string parent;
        const bool hasParent = m_Memory.GetParentDirectory(path.c_str(), parent);
        // The model has no parent rule of its own: the call must return true exactly when the
        // string left in parent names a node.
        FUZZ_CHECK(hasParent == (m_Model.Find(std::string(parent.c_str())) != nullptr));
        break;
    }
    case 15:
    {
        const std::string path = MakePath(input);
        const uint32_t mask = input.Byte() & 7;
        const uint32_t value = input.Byte() & 7;
        FileEntry entry(path.c_str());
        Model::Node* node = m_Model.Find(path);
        FUZZ_CHECK(m_Memory.SetFlags(entry, mask, value) == (node != nullptr));
        // All of value is set, even bits outside the mask: flags 1 with mask 2 and value 4 become
        // 5.
        if (node != nullptr)
            node->flags = (node->flags & ~mask) | value;
        FUZZ_CHECK(m_Memory.TestFlag4(entry) == (node != nullptr && (node->flags & 4) != 0));
        break;
    }
    case 16:
    {
        const std::string path = MakePath(input);
        const bool recursive = input.Bool();
        // Leaves bits 1 to 6. The model gives 0x02 and 0x04 no effect, so they must not change the
        // listing either.
        const uint32_t options = input.Byte() & 0x7E;
        bool ok = false;
        const std::vector<std::string> listed = Listed(path.c_str(), recursive, options, ok);
        const std::string key = Model::KeyOf(path);
        // Listing a file succeeds too; it yields whatever lies below its key, usually nothing.
        FUZZ_CHECK(ok == (key.empty() || m_Model.Find(path) != nullptr));
        if (ok)
            FUZZ_CHECK(listed == m_Model.List(path, recursive, options));
        break;
    }
    case 17:
        CheckTree();
        break;
    default:
    {
        // Writes one whole file through a slot: the common way files come to be.
        CloseSlot(slot);
        const std::string path = MakePath(input);
        const std::string bytes = input.String(64);
        slot.entry = std::make_unique<FileEntry>(path.c_str());
        const bool opened = m_Memory.Open(*slot.entry, FileOpenMode::Write, 0);
        FUZZ_CHECK(opened == m_Model.Open(slot.file, path, 1));
        slot.open = opened;
        if (!opened)
            break;
        uint64_t written = 0;
        FUZZ_CHECK(m_Memory.Write(*slot.entry, bytes.size(), bytes.data(), written) && written == bytes.size());
        *slot.file.data = bytes;
        slot.file.position = bytes.size();
        // Closing at once drops the writer, so later steps can read, copy or move the file.
        CloseSlot(slot);
        break;
    }
    }
}
} // namespace MemoryFileSystemFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    // A fresh pair of file system and model for each input. The destructor runs the final checks
    // when the function returns.
    MemoryFileSystemFuzz::Run run;
    for (int step = 0; step < MemoryFileSystemFuzz::kMaxSteps && !input.IsEmpty(); ++step)
        run.Step(input);
    return 0;
}
