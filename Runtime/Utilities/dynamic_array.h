#pragma once
// The engine's growable array: std::vector-like, with a memory label chosen at construction under
// which it allocates and frees. It can also wrap an outside buffer (wrap_external) that it never
// frees or reallocates; the first capacity change copies the elements into a buffer of its own.
// One thread at a time, or under the owner's lock.
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Allocator/MemLabelId.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace dynamic_array_detail
{
inline constexpr const char* kSourceFile = "Runtime/Utilities/dynamic_array.h";
inline constexpr int kAllocateLine = 69;
inline constexpr int kReallocateLine = 77;
} // namespace dynamic_array_detail

// Fields: m_ptr, m_label, m_size, m_capacity = capacity * 2 + 1 when the buffer is external.
// Growth: appending to a full array doubles the capacity (0 -> 1 -> 2 -> 4...); reserve(n) takes n
// when exact or when n is at least twice the capacity, else twice the capacity.
// Trivially copyable elements are reallocated in place and shifted with memmove; other elements
// are move-constructed into a new buffer and destroyed, so types holding pointers into themselves
// stay valid.
template <class T> class dynamic_array
{
    static_assert(!std::is_const_v<T> && !std::is_reference_v<T>, "dynamic_array holds mutable objects");
    static constexpr bool kMemcpyable = std::is_trivially_copyable_v<T>;

public:
    using value_type = T;
    using size_type = size_t;
    using difference_type = ptrdiff_t;
    using reference = T&;
    using const_reference = const T&;
    using pointer = T*;
    using const_pointer = const T*;
    using iterator = T*;
    using const_iterator = const T*;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    dynamic_array() noexcept : dynamic_array(kMemDynamicArray) {}
    explicit dynamic_array(MemLabelId label) noexcept : m_ptr(nullptr), m_label(label), m_size(0), m_capacity(0) {}
    // count value-initialised (zeroed) elements, capacity exactly count.
    explicit dynamic_array(size_type count, MemLabelId label = kMemDynamicArray) : dynamic_array(label)
    {
        resize_buffer(count);
        std::uninitialized_value_construct_n(m_ptr, count);
        m_size = count;
    }
    dynamic_array(size_type count, const T& value, MemLabelId label = kMemDynamicArray) : dynamic_array(label)
    {
        resize_buffer(count);
        std::uninitialized_fill_n(m_ptr, count, value);
        m_size = count;
    }
    dynamic_array(std::initializer_list<T> values, MemLabelId label = kMemDynamicArray) : dynamic_array(label)
    {
        append_copies(values.begin(), values.end(), values.size());
    }
    template <std::input_iterator It>
    dynamic_array(It first, It last, MemLabelId label = kMemDynamicArray) : dynamic_array(label)
    {
        insert(end(), first, last);
    }
    // Keeps other's label; capacity exactly other's size.
    dynamic_array(const dynamic_array& other) : dynamic_array(other, other.m_label) {}
    dynamic_array(const dynamic_array& other, MemLabelId label) : dynamic_array(label)
    {
        append_copies(other.begin(), other.end(), other.size());
    }
    // Takes other's buffer (external or not) and label; other is left empty.
    dynamic_array(dynamic_array&& other) noexcept : dynamic_array(other.m_label) { swap(other); }
    ~dynamic_array() { clear_dealloc(); }

    // This array keeps its own label.
    dynamic_array& operator=(const dynamic_array& other)
    {
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }
    // Takes other's buffer only when both carry the same label (a block is freed under the label it
    // was allocated with); otherwise moves the elements one by one.
    dynamic_array& operator=(dynamic_array&& other) noexcept
    {
        if (this == &other)
            return *this;
        if (m_label == other.m_label)
        {
            clear_dealloc();
            swap(other);
            return *this;
        }
        clear();
        reserve(other.size(), true);
        for (T& element : other)
            new (m_ptr + m_size++) T(std::move(element));
        other.clear();
        return *this;
    }
    dynamic_array& operator=(std::initializer_list<T> values)
    {
        assign(values.begin(), values.end());
        return *this;
    }

    // --- access ---
    T* data() noexcept { return m_ptr; }
    const T* data() const noexcept { return m_ptr; }
    iterator begin() noexcept { return m_ptr; }
    iterator end() noexcept { return m_ptr + m_size; }
    const_iterator begin() const noexcept { return m_ptr; }
    const_iterator end() const noexcept { return m_ptr + m_size; }
    const_iterator cbegin() const noexcept { return m_ptr; }
    const_iterator cend() const noexcept { return m_ptr + m_size; }
    reverse_iterator rbegin() noexcept { return reverse_iterator(end()); }
    reverse_iterator rend() noexcept { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin()); }
    T& operator[](size_type i) noexcept { return m_ptr[i]; }
    const T& operator[](size_type i) const noexcept { return m_ptr[i]; }
    T& front() noexcept { return m_ptr[0]; }
    const T& front() const noexcept { return m_ptr[0]; }
    T& back() noexcept { return m_ptr[m_size - 1]; }
    const T& back() const noexcept { return m_ptr[m_size - 1]; }

    size_type size() const noexcept { return m_size; }
    bool empty() const noexcept { return m_size == 0; }
    size_type capacity() const noexcept { return m_capacity >> 1; }
    static constexpr size_type max_size() noexcept { return (SIZE_MAX >> 1) / sizeof(T); }
    // False while wrapping an outside buffer.
    bool owns_data() const noexcept { return (m_capacity & 1) == 0; }
    MemLabelId get_memory_label() const noexcept { return m_label; }
    // Safe at any time: an owned buffer moves into one under the new label and the old one is
    // freed under the label it was allocated with.
    void set_memory_label(MemLabelId label);

    // --- growth ---
    // Grows to n when exact or when n >= twice the capacity, else to twice the capacity; never shrinks.
    void reserve(size_type n, bool exact = false)
    {
        if (n <= capacity())
            return;
        const size_type doubled = capacity() * 2;
        resize_buffer(exact || n >= doubled ? n : doubled);
    }
    // The capacity becomes exactly n (never below the size).
    void resize_buffer(size_type n);
    void shrink_to_fit()
    {
        if (capacity() > m_size)
            resize_buffer(m_size);
    }

    // New elements value-initialised (zeroed), or copies of value.
    void resize(size_type n)
    {
        resize_with(n, [](T* p) { new (p) T(); });
    }
    void resize(size_type n, const T& value)
    {
        if (n > m_size && n > capacity())
        {
            const T copy(value); // value may be one of this array's elements
            resize_with(n, [&copy](T* p) { new (p) T(copy); });
        }
        else
            resize_with(n, [&value](T* p) { new (p) T(value); });
    }
    void resize_initialized(size_type n, const T& value = T()) { resize(n, value); }
    // New elements left unset (default-initialised: no writes for plain data, constructors for others).
    void resize_uninitialized(size_type n)
    {
        resize_with(n, [](T* p) { new (p) T; });
    }

    // --- appending and removing ---
    void push_back(const T& value) { emplace_back(value); }
    void push_back(T&& value) { emplace_back(std::move(value)); }
    template <class... Args> T& emplace_back(Args&&... args)
    {
        if (m_size == capacity())
        {
            T staged(std::forward<Args>(args)...); // args may refer to elements that growing moves
            grow();
            return *new (m_ptr + m_size++) T(std::move(staged));
        }
        return *new (m_ptr + m_size++) T(std::forward<Args>(args)...);
    }
    // Appends n unset elements and returns the first of them.
    T* push_back_uninitialized(size_type n = 1)
    {
        const size_type oldSize = m_size;
        resize_uninitialized(m_size + n);
        return m_ptr + oldSize;
    }
    void pop_back() noexcept
    {
        if (m_size != 0)
            m_ptr[--m_size].~T();
    }

    iterator insert(const_iterator pos, const T& value) { return insert(pos, size_type(1), value); }
    iterator insert(const_iterator pos, T&& value) { return emplace(pos, std::move(value)); }
    iterator insert(const_iterator pos, size_type count, const T& value);
    template <std::input_iterator It> iterator insert(const_iterator pos, It first, It last);
    iterator insert(const_iterator pos, std::initializer_list<T> values)
    {
        return insert(pos, values.begin(), values.end());
    }
    template <class... Args> iterator emplace(const_iterator pos, Args&&... args)
    {
        const size_type index = IndexOf(pos);
        emplace_back(std::forward<Args>(args)...);
        RotateLastInto(index, 1);
        return m_ptr + index;
    }

    iterator erase(const_iterator pos) { return erase(pos, pos + 1); }
    iterator erase(const_iterator first, const_iterator last);
    // Removes the element by moving the last one into its place (order not kept).
    iterator erase_swap_back(const_iterator pos)
    {
        T* p = m_ptr + IndexOf(pos);
        if (p != m_ptr + m_size - 1)
            *p = std::move(m_ptr[m_size - 1]);
        pop_back();
        return p;
    }

    template <std::input_iterator It> void assign(It first, It last);
    void assign(size_type count, const T& value)
    {
        const T copy(value);
        clear();
        resize(count, copy);
    }
    void assign(std::initializer_list<T> values) { assign(values.begin(), values.end()); }

    // Size 0; the buffer is kept.
    void clear() noexcept
    {
        std::destroy_n(m_ptr, m_size);
        m_size = 0;
    }
    // Size and capacity 0; an owned buffer is freed (an outside one is left alone).
    void clear_dealloc() noexcept
    {
        clear();
        if (m_ptr != nullptr && owns_data())
            FreeWithLabel(m_ptr, m_label);
        m_ptr = nullptr;
        m_capacity = 0;
    }
    // Exchanges buffers, sizes, capacity words and labels.
    void swap(dynamic_array& other) noexcept
    {
        std::swap(m_ptr, other.m_ptr);
        std::swap(m_label, other.m_label);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
    }
    friend void swap(dynamic_array& a, dynamic_array& b) noexcept { a.swap(b); }

    // Releases an owned buffer and uses [begin, end) in place: the elements there become this
    // array's elements and its capacity. The range must outlive the array or its first growth.
    void wrap_external(T* begin, T* end) noexcept
    {
        static_assert(kMemcpyable, "an outside buffer is copied bytewise when the array outgrows it");
        clear_dealloc();
        m_ptr = begin;
        m_size = static_cast<size_type>(end - begin);
        m_capacity = (m_size << 1) | 1;
    }

    friend bool operator==(const dynamic_array& a, const dynamic_array& b)
    {
        return a.m_size == b.m_size && std::equal(a.begin(), a.end(), b.begin());
    }

private:
    size_type IndexOf(const_iterator pos) const noexcept { return static_cast<size_type>(pos - m_ptr); }
    // Compared as addresses: p may point into another block, where comparing pointers is unspecified.
    bool Contains(const T* p) const noexcept
    {
        const uintptr_t address = reinterpret_cast<uintptr_t>(p);
        return address >= reinterpret_cast<uintptr_t>(m_ptr) && address < reinterpret_cast<uintptr_t>(m_ptr + m_size);
    }
    // A non-empty range whose elements are this array's own, which growing or shifting would move.
    template <class It> bool IsOwnRange(It first, It last) const
    {
        if constexpr (std::forward_iterator<It> && std::is_lvalue_reference_v<std::iter_reference_t<It>> &&
                      std::is_same_v<std::remove_cvref_t<std::iter_reference_t<It>>, T>)
            return first != last && Contains(std::addressof(*first));
        else
            return false;
    }
    // Before appending to a full array.
    void grow() { resize_buffer(capacity() == 0 ? 1 : capacity() * 2); }
    template <class Construct> void resize_with(size_type n, Construct construct)
    {
        if (n < m_size)
        {
            std::destroy(m_ptr + n, m_ptr + m_size);
            m_size = n;
            return;
        }
        reserve(n);
        // Through a local pointer, with the size stored once: an element store may alias m_size
        // (any byte store does), which would otherwise reload and store it per element and keep a
        // byte array's fill from becoming one memset.
        T* const end = m_ptr + n;
        for (T* p = m_ptr + m_size; p != end; ++p)
            construct(p);
        m_size = n;
    }
    template <class It> void append_copies(It first, It last, size_type count)
    {
        reserve(m_size + count, true);
        T* out = m_ptr + m_size;
        for (; first != last; ++first)
            new (out++) T(*first);
        m_size = static_cast<size_type>(out - m_ptr);
    }
    // Moves the last count elements to index, shifting the ones from index onwards back.
    void RotateLastInto(size_type index, size_type count)
    {
        if (index + count >= m_size)
            return;
        if constexpr (kMemcpyable)
        {
            if (count == 1)
            {
                alignas(T) unsigned char last[sizeof(T)];
                memcpy(last, static_cast<const void*>(m_ptr + m_size - 1), sizeof(T));
                memmove(static_cast<void*>(m_ptr + index + 1), m_ptr + index, (m_size - 1 - index) * sizeof(T));
                memcpy(static_cast<void*>(m_ptr + index), last, sizeof(T));
                return;
            }
        }
        std::rotate(m_ptr + index, m_ptr + m_size - count, m_ptr + m_size);
    }
    static size_type BytesFor(size_type n) noexcept
    {
        // An impossible size goes to the manager as SIZE_MAX, which it reports as an overflow.
        return n <= max_size() ? n * sizeof(T) : SIZE_MAX;
    }
    static T* CheckAllocated(void* p) noexcept
    {
        if (p == nullptr)
            std::abort(); // already reported as fatal by the manager; never write into a missing buffer
        return static_cast<T*>(p);
    }
    T* AllocateBuffer(size_type n) const
    {
        return CheckAllocated(AllocateWithLabelAndOptions(BytesFor(n), alignof(T), m_label, 0,
                                                          dynamic_array_detail::kSourceFile,
                                                          dynamic_array_detail::kAllocateLine));
    }

    T* m_ptr;
    MemLabelId m_label;
    size_type m_size;
    size_type m_capacity;
};

template <class T> void dynamic_array<T>::resize_buffer(size_type n)
{
    if (n < m_size)
        n = m_size;
    if (owns_data())
    {
        if (n == capacity())
            return;
        if (n == 0)
        {
            FreeWithLabel(m_ptr, m_label);
            m_ptr = nullptr;
        }
        else if constexpr (kMemcpyable)
        {
            if (m_ptr == nullptr)
                m_ptr = AllocateBuffer(n);
            else
                m_ptr = CheckAllocated(ReallocateWithLabel(m_ptr, BytesFor(n), alignof(T), m_label, 0,
                                                           dynamic_array_detail::kSourceFile,
                                                           dynamic_array_detail::kReallocateLine));
        }
        else
        {
            T* fresh = AllocateBuffer(n);
            std::uninitialized_move_n(m_ptr, m_size, fresh);
            std::destroy_n(m_ptr, m_size);
            if (m_ptr != nullptr)
                FreeWithLabel(m_ptr, m_label);
            m_ptr = fresh;
        }
        m_capacity = n << 1;
        return;
    }
    // External: the outside buffer is left untouched; the elements are copied into a buffer of
    // this array's own (only trivially copyable elements are ever wrapped; the path is compiled for
    // every element type, polymorphic ones included).
    T* fresh = n != 0 ? AllocateBuffer(n) : nullptr;
    if (m_size != 0)
        memcpy(static_cast<void*>(fresh), static_cast<const void*>(m_ptr), m_size * sizeof(T));
    m_ptr = fresh;
    m_capacity = n << 1;
}

template <class T> void dynamic_array<T>::set_memory_label(MemLabelId label)
{
    if (m_label == label)
        return;
    if (m_ptr == nullptr || !owns_data())
    {
        m_label = label;
        return;
    }
    dynamic_array moved(label);
    moved.reserve(capacity(), true);
    for (T& element : *this)
        new (moved.m_ptr + moved.m_size++) T(std::move(element));
    swap(moved); // moved now holds the old buffer and label, and frees it under that label
}

template <class T>
typename dynamic_array<T>::iterator dynamic_array<T>::insert(const_iterator pos, size_type count, const T& value)
{
    const size_type index = IndexOf(pos);
    if (count == 0)
        return m_ptr + index;
    const T copy(value); // value may be one of this array's elements
    if (m_size + count > capacity())
        reserve(m_size + count);
    if constexpr (kMemcpyable)
    {
        memmove(static_cast<void*>(m_ptr + index + count), m_ptr + index, (m_size - index) * sizeof(T));
        for (size_type i = 0; i < count; ++i)
            new (m_ptr + index + i) T(copy);
        m_size += count;
    }
    else
    {
        for (size_type i = 0; i < count; ++i)
            new (m_ptr + m_size++) T(copy);
        RotateLastInto(index, count);
    }
    return m_ptr + index;
}

template <class T>
template <std::input_iterator It>
typename dynamic_array<T>::iterator dynamic_array<T>::insert(const_iterator pos, It first, It last)
{
    const size_type index = IndexOf(pos);
    if (IsOwnRange(first, last))
    {
        dynamic_array copy(first, last, m_label);
        return insert(m_ptr + index, copy.begin(), copy.end());
    }
    const size_type oldSize = m_size;
    if constexpr (std::forward_iterator<It>)
    {
        const size_type count = static_cast<size_type>(std::distance(first, last));
        if (count == 0)
            return m_ptr + index; // an empty array has no buffer to move within
        if (m_size + count > capacity())
            reserve(m_size + count);
        if constexpr (kMemcpyable)
        {
            memmove(static_cast<void*>(m_ptr + index + count), m_ptr + index, (m_size - index) * sizeof(T));
            for (size_type i = 0; first != last; ++first, ++i)
                new (m_ptr + index + i) T(*first);
            m_size += count;
            return m_ptr + index;
        }
    }
    for (; first != last; ++first)
        emplace_back(*first);
    RotateLastInto(index, m_size - oldSize);
    return m_ptr + index;
}

template <class T>
typename dynamic_array<T>::iterator dynamic_array<T>::erase(const_iterator first, const_iterator last)
{
    const size_type index = IndexOf(first);
    const size_type count = static_cast<size_type>(last - first);
    if (count == 0)
        return m_ptr + index;
    if constexpr (kMemcpyable)
    {
        memmove(static_cast<void*>(m_ptr + index), m_ptr + index + count, (m_size - index - count) * sizeof(T));
    }
    else
    {
        std::move(m_ptr + index + count, m_ptr + m_size, m_ptr + index);
        std::destroy(m_ptr + m_size - count, m_ptr + m_size);
    }
    m_size -= count;
    return m_ptr + index;
}

template <class T> template <std::input_iterator It> void dynamic_array<T>::assign(It first, It last)
{
    if (IsOwnRange(first, last))
    {
        dynamic_array copy(first, last, m_label); // clearing would destroy the source
        assign(copy.begin(), copy.end());
        return;
    }
    clear();
    insert(end(), first, last);
}
