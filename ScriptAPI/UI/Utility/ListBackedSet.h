#pragma once
// A set that keeps its members in a list, for index access and iteration by index, and maps each member
// to its position, for constant-time membership and removal. Removing a member moves the last member into
// its place, so the order is insertion order only until something is removed. Members of a script
// reference type compare by the object's own Equals and GetHashCode. Iterate by index: there is no
// enumerator. Main thread.
#include "StandIns/ScriptRuntime/Exception.h"
#include "StandIns/ScriptRuntime/Object.h"
#include "StandIns/ScriptRuntime/Ref.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace QuarnEngine::UI
{
namespace ListBackedSetDetail
{
template <class T> struct Hash
{
    size_t operator()(const T& value) const { return std::hash<T>()(value); }
};
template <class T> struct Hash<ScriptRuntime::Ref<T>>
{
    size_t operator()(const ScriptRuntime::Ref<T>& value) const
    {
        System::Object* object = value.GetObject();
        return object == nullptr ? 0 : static_cast<size_t>(static_cast<uint32_t>(object->GetHashCode()));
    }
};
template <class T> struct Equal
{
    bool operator()(const T& a, const T& b) const { return a == b; }
};
template <class T> struct Equal<ScriptRuntime::Ref<T>>
{
    bool operator()(const ScriptRuntime::Ref<T>& a, const ScriptRuntime::Ref<T>& b) const
    {
        System::Object* x = a.GetObject();
        System::Object* y = b.GetObject();
        if (x == y)
            return true;
        return x != nullptr && y != nullptr && x->Equals(y);
    }
};
} // namespace ListBackedSetDetail

template <class T> class ListBackedSet
{
public:
    int32_t Count() const { return static_cast<int32_t>(m_Items.size()); }
    bool IsReadOnly() const { return false; }

    const T& operator[](int32_t index) const
    {
        CheckIndex(index);
        return m_Items[static_cast<size_t>(index)];
    }
    // Replaces the member at index; the new item must not be a member at another position.
    void Set(int32_t index, const T& item)
    {
        CheckIndex(index);
        m_Index.erase(m_Items[static_cast<size_t>(index)]);
        m_Items[static_cast<size_t>(index)] = item;
        m_Index[item] = index;
    }

    // Appends an item that is not a member. A member is appended and then refused by the map with an
    // ArgumentException, as a dictionary refuses a duplicate key; callers that cannot rule duplicates
    // out use AddIfAbsent.
    void Add(const T& item)
    {
        m_Items.push_back(item);
        if (!m_Index.emplace(item, Count() - 1).second)
            ScriptRuntime::ThrowArgument("An item with the same key has already been added.", "item");
    }
    bool AddIfAbsent(const T& item)
    {
        if (m_Index.find(item) != m_Index.end())
            return false;
        m_Items.push_back(item);
        m_Index.emplace(item, Count() - 1);
        return true;
    }
    [[noreturn]] void Insert(int32_t, const T&)
    {
        ScriptRuntime::ThrowNotSupported("A list-backed set keeps no order to insert into: use Add.");
    }

    bool Remove(const T& item)
    {
        auto found = m_Index.find(item);
        if (found == m_Index.end())
            return false;
        RemoveAt(found->second);
        return true;
    }
    // The former last member fills the hole; no other member moves.
    void RemoveAt(int32_t index)
    {
        CheckIndex(index);
        m_Index.erase(m_Items[static_cast<size_t>(index)]);
        const int32_t last = Count() - 1;
        if (index != last)
        {
            m_Items[static_cast<size_t>(index)] = std::move(m_Items.back());
            m_Index[m_Items[static_cast<size_t>(index)]] = index;
        }
        m_Items.pop_back();
    }
    template <class Predicate> void RemoveWhere(Predicate&& accepts)
    {
        for (int32_t i = 0; i < Count();)
        {
            if (accepts(m_Items[static_cast<size_t>(i)]))
                Remove(T(m_Items[static_cast<size_t>(i)]));
            else
                ++i;
        }
    }
    // compare(x, y) < 0 puts x first; members that compare equal keep no guaranteed order.
    template <class Comparison> void Sort(Comparison&& compare)
    {
        std::sort(m_Items.begin(), m_Items.end(), [&](const T& x, const T& y) { return compare(x, y) < 0; });
        for (int32_t i = 0; i < Count(); ++i)
            m_Index[m_Items[static_cast<size_t>(i)]] = i;
    }
    // Costs what the set held, not its largest size: a queue that once held many keeps a bucket array
    // that large, and the map's own clear wipes every bucket. A few members are erased one by one instead;
    // erasing at a position takes the bucket from the hash code the node keeps, so no script GetHashCode
    // or Equals runs.
    void Clear()
    {
        m_Items.clear();
        if (m_Index.size() * kBucketsPerMemberToEraseOneByOne < m_Index.bucket_count())
        {
            for (auto node = m_Index.begin(); node != m_Index.end();)
                node = m_Index.erase(node);
        }
        else
            m_Index.clear();
    }

    bool Contains(const T& item) const { return m_Index.find(item) != m_Index.end(); }
    int32_t IndexOf(const T& item) const
    {
        auto found = m_Index.find(item);
        return found == m_Index.end() ? -1 : found->second;
    }
    // Copies the members in list order into the range starting at destination.
    template <class Output> void CopyTo(Output destination, int32_t startIndex) const
    {
        std::copy(m_Items.begin(), m_Items.end(), destination + startIndex);
    }
    [[noreturn]] void GetEnumerator() const
    {
        ScriptRuntime::RaiseNew<System::NotImplementedException>("A list-backed set is iterated by index.");
    }

private:
    using Index = std::unordered_map<T, int32_t, ListBackedSetDetail::Hash<T>, ListBackedSetDetail::Equal<T>>;
    // libstdc++ keeps each node's hash code when the hash may throw (libc++ always keeps it).
    static_assert(!std::is_nothrow_invocable_v<const ListBackedSetDetail::Hash<T>&, const T&>,
                  "Clear erases by position without hashing only when the nodes keep their hash codes");
    // Past this many buckets per member, erasing each member costs less than wiping every bucket.
    static constexpr size_t kBucketsPerMemberToEraseOneByOne = 64;

    void CheckIndex(int32_t index) const
    {
        if (index < 0 || index >= Count())
            ScriptRuntime::ThrowArgumentOutOfRange("index");
    }

    std::vector<T> m_Items;
    Index m_Index;
};
} // namespace QuarnEngine::UI
