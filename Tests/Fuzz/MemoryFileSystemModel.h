/*
 * Keeps a flat map in which a directory tree exists only through key prefixes, and answers each
 * operation from it. Paths are reduced to a key first; Find, Create and the operations all go
 * through that step. A node and the files opened on it hold the same string through a shared
 * pointer, so writes through an open file reach the tree without a call here, and replaced
 * contents live on for those who still hold them. The caller advances positions and edits contents
 * itself; the model decides only whether a file opens and on which string.
 */
#pragma once
// A plain model of the memory file system for its fuzz target: a map from key to node, file
// contents as shared byte strings, and open files that keep the contents they were opened on.
// It states the rules as the handler promises them, so every operation's result and the whole
// tree can be compared after any sequence:
// - keys are the path after the mount point and its "/", less one trailing "/", in lower case;
// - Copy shares contents until either side is opened for writing, which then gets its own;
// - Copy refuses a directory or a file open for writing as destination; Move refuses to land a
//   file on a directory or to replace a file open for writing, and moves a tree as a whole;
// - files opened for reading keep reading the contents they opened when a node's are replaced.
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace MemoryFileSystemModel
{
using Bytes = std::shared_ptr<std::string>;

struct Node
{
    // Has the same length as the node's key, which Move relies on when it cuts the source prefix
    // off both.
    std::string shown; // the path in its creator's letter case
    Bytes data;        // null for a directory
    // Set on both sides by Copy. It can stay set after the other side got its own string; the next
    // open for writing then makes one more copy with the same contents.
    bool shared = false;
    int readers = 0;
    bool writer = false;
    uint32_t flags = 0;
};

struct OpenFile
{
    // Close looks the node up by this path again, so it notices when the path has since come to
    // mean something else.
    std::string path;
    Bytes data;
    int mode = 0; // 0 read, 1 write, 2 read-write, 3 append
    uint64_t position = 0;
};

inline std::string RelativePath(const std::string& path)
{
    const size_t mount = path.find("mem:");
    size_t at = mount == std::string::npos ? 0 : mount + 4;
    while (at < path.size() && path[at] == '/')
        ++at;
    std::string relative = path.substr(at);
    if (!relative.empty() && relative.back() == '/')
        relative.pop_back();
    return relative;
}

// Maps single ASCII bytes, so the length does not change.
inline std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

inline std::string KeyOf(const std::string& path)
{
    return Lower(RelativePath(path));
}

// A text shorter than the prefix compares unequal. Callers that look for a subtree add "/" to the
// prefix, so that "ab" does not count as below "a".
inline bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

class FileSystem
{
public:
    // A map keeps pointers to nodes valid while others are inserted; Copy holds one across Create.
    std::map<std::string, Node> nodes;

    // The root is a directory under the empty key. Delete and Move refuse it as source, and Copy
    // and Move refuse it as destination, so it stays in the map.
    FileSystem() { nodes[""] = Node(); }

    Node* Find(const std::string& path)
    {
        auto it = nodes.find(KeyOf(path));
        return it == nodes.end() ? nullptr : &it->second;
    }

    // Parents are not required: "a/b" can exist without "a". Callers check first that the key is
    // free.
    Node& Create(const std::string& path, bool directory)
    {
        Node& node = nodes[KeyOf(path)];
        node.shown = RelativePath(path);
        if (!directory)
            node.data = std::make_shared<std::string>();
        return node;
    }

    // Returns copies of the keys, so that Delete and Move can erase nodes while going through
    // them.
    std::vector<std::string> KeysBelow(const std::string& key)
    {
        std::vector<std::string> below;
        for (const auto& [k, node] : nodes)
            if (StartsWith(k, key + "/"))
                below.push_back(k);
        return below;
    }

    bool Open(OpenFile& file, const std::string& path, int mode)
    {
        // Refused before file is touched; the later refusals leave it reset.
        if (mode < 0 || mode > 3)
            return false;
        file = OpenFile{path, nullptr, mode, 0};
        if (mode == 0)
        {
            Node* node = Find(path);
            // A writer keeps readers out, but readers do not keep a writer out.
            if (node == nullptr || (node->data && node->writer))
                return false;
            if (node->data)
            {
                ++node->readers;
                file.data = node->data;
            }
            else
                file.data = std::make_shared<std::string>(); // a directory reads as an empty file
            return true;
        }
        Node* node = Find(path);
        if (node == nullptr)
            node = &Create(path, false);
        if (!node->data || node->writer)
            return false;
        // The copy has to come before the clear below, which would otherwise empty the other side
        // of a Copy too. Earlier readers keep the old string, so the count restarts at 0. Without
        // sharing, readers hold the same string as the writer and see its changes.
        if (node->shared)
        {
            node->data = std::make_shared<std::string>(*node->data);
            node->shared = false;
            node->readers = 0;
        }
        node->writer = true;
        file.data = node->data;
        if (mode == 1)
            file.data->clear();
        if (mode == 3)
            file.position = file.data->size();
        return true;
    }

    void Close(const OpenFile& file)
    {
        Node* node = Find(file.path);
        // The contents no longer match if the path was deleted and created again or overwritten;
        // this file then has no part in the node's counts.
        if (node == nullptr || !node->data || node->data != file.data)
            return;
        if (file.mode == 0)
            node->readers = std::max(0, node->readers - 1);
        else
            node->writer = false;
    }

    bool CreateFile(const std::string& path)
    {
        if (Find(path) != nullptr)
            return false;
        Create(path, false);
        return true;
    }

    bool CreateDirectory(const std::string& path)
    {
        if (Find(path) != nullptr)
            return false;
        Create(path, true);
        return true;
    }

    bool Delete(const std::string& path, bool recursive)
    {
        const std::string key = KeyOf(path);
        auto it = nodes.find(key);
        // Open files do not stop a delete; they keep their string and go on working on it.
        if (key.empty() || it == nodes.end())
            return false;
        if (!it->second.data)
        {
            const std::vector<std::string> below = KeysBelow(key);
            if (!below.empty() && !recursive)
                return false;
            for (const std::string& k : below)
                nodes.erase(k);
        }
        nodes.erase(key);
        return true;
    }

    bool Copy(const std::string& source, const std::string& destination)
    {
        if (KeyOf(destination).empty())
            return false;
        Node* from = Find(source);
        if (from == nullptr || !from->data || from->writer)
            return false;
        Node* to = Find(destination);
        // Checked after the source, so copying a file onto itself succeeds only while it has no
        // writer.
        if (to == from)
            return true;
        if (to != nullptr && (!to->data || to->writer))
            return false;
        if (to == nullptr)
            to = &Create(destination, true);
        to->data = from->data;
        to->shared = true;
        from->shared = true;
        to->readers = 0;
        to->writer = false;
        return true;
    }

    // Checks and plans the whole move before changing anything, so a refusal leaves the tree as it
    // was.
    bool Move(const std::string& source, const std::string& destination)
    {
        const std::string sourceKey = KeyOf(source);
        const std::string destinationKey = KeyOf(destination);
        if (sourceKey.empty())
            return false;
        Node* target = Find(destination);
        if (target != nullptr && !target->data)
            return false;
        Node* from = Find(source);
        // Also refuses a change of letter case alone, such as "a" to "A", since both have one key.
        if (from == nullptr || destinationKey == sourceKey || StartsWith(destinationKey, sourceKey + "/"))
            return false;

        std::vector<std::string> moved = {sourceKey};
        if (!from->data)
            for (const std::string& k : KeysBelow(sourceKey))
                moved.push_back(k);
        // A node that is itself moving away does not block its key. With no node "a", moving "a/b"
        // to "a" sends "a/b/b" to "a/b".
        const std::set<std::string> movedSet(moved.begin(), moved.end());
        const std::string destinationShown = RelativePath(destination);
        struct Planned
        {
            std::string newKey, newShown;
            Node node;
        };
        std::vector<Planned> plan;
        for (const std::string& k : moved)
        {
            const Node& node = nodes[k];
            if (node.data && node.writer)
                return false;
            const std::string newKey = destinationKey + k.substr(sourceKey.size());
            // Moving "Dir" to "B" turns the key "dir/x.tmp" into "b/x.tmp" and the shown path
            // "Dir/x.tmp" into "B/x.tmp"; both cuts are 3 long.
            const std::string newShown = destinationShown + node.shown.substr(sourceKey.size());
            auto existing = nodes.find(newKey);
            if (existing != nodes.end() && movedSet.count(newKey) == 0)
            {
                if (node.data && !existing->second.data)
                    return false;
                if (existing->second.data && existing->second.writer)
                    return false;
            }
            plan.push_back(Planned{newKey, newShown, node});
        }
        // All old keys go before any new one is set, because the two sets can overlap.
        for (const std::string& k : moved)
            nodes.erase(k);
        for (Planned& planned : plan)
        {
            planned.node.readers = 0;
            planned.node.writer = false;
            auto existing = nodes.find(planned.newKey);
            if (existing != nodes.end())
            {
                // A node already at the destination keeps its spelling and takes over contents and
                // flags; a file there becomes a directory if a directory lands on it.
                Node& kept = existing->second;
                kept.data = planned.node.data;
                kept.shared = planned.node.shared;
                kept.flags = planned.node.flags;
                kept.readers = 0;
                kept.writer = false;
                continue;
            }
            planned.node.shown = planned.newShown;
            nodes[planned.newKey] = planned.node;
        }
        return true;
    }

    // Listed paths with a trailing "/" for directories, sorted.
    std::vector<std::string> List(const std::string& path, bool recursive, uint32_t options)
    {
        std::vector<std::string> listed;
        const std::string key = KeyOf(path);
        const std::string shownPrefix = StartsWith(path, "mem:") ? "mem:/" : "";
        for (const auto& [k, node] : nodes)
        {
            if (k.empty())
                continue;
            if (!key.empty() && !StartsWith(k, key + "/"))
                continue;
            // Starts past the separator, so a further "/" means a deeper level: below "dir", the
            // key "dir/b/c" has one at 5 and is left out unless recursive.
            const size_t childStart = key.empty() ? 0 : key.size() + 1;
            if (!recursive && k.find('/', childStart) != std::string::npos)
                continue;
            const bool directory = !node.data;
            // The filters judge the entry alone, by its last name: with 0x20, "cvs" is dropped,
            // but a recursive listing still shows "cvs/a". Setting 0x10 and 0x8 together leaves
            // nothing.
            if ((options & 0x10) && directory)
                continue;
            if ((options & 0x8) && !directory)
                continue;
            const size_t slash = k.rfind('/');
            const std::string name = slash == std::string::npos ? k : k.substr(slash + 1);
            const bool special = (!name.empty() && name[0] == '.') || name == "cvs" || (!name.empty() && name.back() == '~');
            if ((options & 0x20) && special)
                continue;
            // The length test keeps the subtraction from wrapping on short names. A directory
            // called "x.tmp" stays listed.
            const bool temporary = name.size() >= 4 && name.compare(name.size() - 4, 4, ".tmp") == 0;
            if ((options & 0x40) && !directory && temporary)
                continue;
            listed.push_back(shownPrefix + node.shown + (directory ? "/" : ""));
        }
        // The map is ordered by lower-case key, while the result has to be ordered by the shown
        // text, as Listed sorts it.
        std::sort(listed.begin(), listed.end());
        return listed;
    }
};
} // namespace MemoryFileSystemModel
