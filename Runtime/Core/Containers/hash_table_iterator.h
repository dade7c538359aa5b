#pragma once
// Forward iterator over the buckets of core::hash_set / core::hash_map that hold entries, in
// bucket order. Any change to the table that inserts may rehash and invalidates it.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>

namespace core
{
namespace hash_set_detail
{
inline constexpr uint32_t kEmptyTag = 0xFFFFFFFFu;
inline constexpr uint32_t kDeletedTag = 0xFFFFFFFEu;
} // namespace hash_set_detail

template <class Bucket, bool Const> class hash_table_iterator
{
public:
    using iterator_category = std::forward_iterator_tag;
    using difference_type = ptrdiff_t;
    using reference = std::conditional_t<Const, typename Bucket::const_reference, typename Bucket::reference>;
    using value_type = std::remove_cvref_t<reference>;
    using pointer = std::add_pointer_t<std::remove_reference_t<reference>>;
    using bucket_pointer = std::conditional_t<Const, const Bucket*, Bucket*>;

    hash_table_iterator() noexcept = default;
    hash_table_iterator(bucket_pointer bucket, bucket_pointer end) noexcept : m_bucket(bucket), m_end(end) {}
    // iterator -> const_iterator
    template <bool OtherConst>
    requires(Const && !OtherConst) hash_table_iterator(const hash_table_iterator<Bucket, OtherConst>& other)
    noexcept : m_bucket(other.bucket()), m_end(other.bucket_end()) {}

    reference operator*() const noexcept { return Bucket::Deref(*m_bucket); }
    pointer operator->() const noexcept { return &Bucket::Deref(*m_bucket); }
    hash_table_iterator& operator++() noexcept
    {
        ++m_bucket;
        return SkipFree();
    }
    hash_table_iterator operator++(int) noexcept
    {
        hash_table_iterator before = *this;
        ++*this;
        return before;
    }
    friend bool operator==(const hash_table_iterator& a, const hash_table_iterator& b) noexcept
    {
        return a.m_bucket == b.m_bucket;
    }

    bucket_pointer bucket() const noexcept { return m_bucket; }
    bucket_pointer bucket_end() const noexcept { return m_end; }
    // Moves forward to the first bucket holding an entry (or the end).
    hash_table_iterator& SkipFree() noexcept
    {
        while (m_bucket != m_end && m_bucket->tag >= hash_set_detail::kDeletedTag)
            ++m_bucket;
        return *this;
    }

private:
    bucket_pointer m_bucket = nullptr;
    bucket_pointer m_end = nullptr;
};
} // namespace core
