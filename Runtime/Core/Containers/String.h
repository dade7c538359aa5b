/*
 * Wraps one storage member in a std::string-like interface. Changes turn C strings, views and
 * iterators into a pointer with a length or an index, clamp positions and counts, and end in a few
 * storage calls such as assign, append, replace and resize. Searches, comparisons and hashing read
 * through a std::string_view of the current characters, so they neither allocate nor look at the
 * label. Which overload runs matters: non-const access asks the storage for writable characters,
 * const access does not. Iterators, pointers and views must be taken again after a change, because
 * the characters may have moved.
 */
#pragma once
// The engine's core string: std::string-like text that carries a memory label and allocates and
// frees only under it. Up to 15 characters live inline (no allocation); a string can also reference
// outside characters (create_from_external) until its first modification or writable access. The
// states and growth rules live in StringStorageDefault. One thread at a time, or under the owner's lock.
//
// Positions past the end are clamped to the end instead of throwing: engine code never throws.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Core/Containers/StringRef.h"
#include "Runtime/Core/Containers/StringStorageDefault.h"

#include <compare>
#include <cstddef>
#include <cstring>
#include <iosfwd>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>

namespace core
{
// Text types taken through a view (std strings and views, string_ref), but not C strings, which
// have overloads of their own.
template <class T, class TChar>
concept string_view_like =
    std::is_convertible_v<const T&, std::basic_string_view<TChar>> && !std::is_convertible_v<const T&, const TChar*>;

// Tag of the constructor that references outside characters instead of copying them.
struct external_text_t
{
    // Explicit, so a bare {} argument cannot turn into this tag; a caller has to name
    // external_text and with it accept the lifetime rule.
    explicit external_text_t() = default;
};
inline constexpr external_text_t external_text{};

// Label and characters both live in TStorage, so another storage class can change the allocation
// rules without touching the text operations. It has to offer the calls used here, among them
// data_writable, replace, assign_external and kMaxSize.
template <class TChar, class TStorage = StringStorageDefault<TChar>> class basic_string
{
public:
    using value_type = TChar;
    using traits_type = std::char_traits<TChar>;
    using size_type = size_t;
    using difference_type = ptrdiff_t;
    using reference = TChar&;
    using const_reference = const TChar&;
    using pointer = TChar*;
    using const_pointer = const TChar*;
    using iterator = TChar*;
    using const_iterator = const TChar*;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;
    using view_type = std::basic_string_view<TChar>;
    // The same value as the npos of std::basic_string_view, so search results pass through
    // unchanged. Given as a count it means "up to the end", because ClampCount cuts it to what is
    // left.
    static constexpr size_type npos = static_cast<size_type>(-1);

    basic_string() noexcept : m_storage(kMemString) {}
    explicit basic_string(MemLabelId label) noexcept : m_storage(label) {}
    // A null text gives an empty string, because assign measures it with SafeLength. Not explicit,
    // so a literal converts where a core string is expected.
    basic_string(const TChar* text, MemLabelId label = kMemString) : m_storage(label) { assign(text); }
    basic_string(const TChar* text, size_type length, MemLabelId label = kMemString) : m_storage(label)
    {
        m_storage.assign(text, length);
    }
    basic_string(size_type count, TChar c, MemLabelId label = kMemString) : m_storage(label) { assign(count, c); }
    // The constraint keeps integers out: without it basic_string(3, 65) would deduce It as int and
    // take the two numbers for iterators instead of a count and a character.
    template <class It>
    requires(!std::is_integral_v<It>) basic_string(It first, It last, MemLabelId label = kMemString) : m_storage(label)
    {
        append(first, last);
    }
    // Explicit, so a view becomes a copy only where the caller spells it out; the std::string
    // overload below converts implicitly.
    explicit basic_string(view_type text, MemLabelId label = kMemString) : m_storage(label)
    {
        m_storage.assign(text.data(), text.size());
    }
    basic_string(const std::basic_string<TChar>& text, MemLabelId label = kMemString) : m_storage(label)
    {
        m_storage.assign(text.data(), text.size());
    }
    // References text[0, length) without copying; the characters must outlive this string and its
    // copies (string literals, static tables). A text not followed by a NUL at text[length] is
    // copied instead.
    basic_string(external_text_t, const TChar* text, size_type length, MemLabelId label = kMemString) : m_storage(label)
    {
        m_storage.assign_external(text, length);
    }
    basic_string(const basic_string& other) = default; // keeps other's label
    basic_string(const basic_string& other, MemLabelId label) : m_storage(other.m_storage, label) {}
    basic_string(basic_string&& other) noexcept = default; // takes other's text and label

    static basic_string create_from_external(const TChar* text, size_type length, MemLabelId label = kMemString)
    {
        return basic_string(external_text, text, length, label);
    }
    // Measures up to the first NUL, so the NUL that referencing requires is there. A null text
    // counts as length 0.
    static basic_string create_from_external(const TChar* text, MemLabelId label = kMemString)
    {
        return basic_string(external_text, text, SafeLength(text), label);
    }

    basic_string& operator=(const basic_string& other) = default;
    basic_string& operator=(basic_string&& other) noexcept = default;
    basic_string& operator=(const TChar* text) { return assign(text); }
    basic_string& operator=(TChar c) { return assign(1, c); }
    // A core string also satisfies string_view_like, through its conversion to a view, but the
    // non-template overloads win for it, so copy and move assignment keep their own path.
    template <string_view_like<TChar> T> basic_string& operator=(const T& text) { return assign(text); }

    // --- assignment and appending ---
    basic_string& assign(const TChar* text, size_type length)
    {
        m_storage.assign(text, length);
        return *this;
    }
    basic_string& assign(const TChar* text) { return assign(text, SafeLength(text)); }
    basic_string& assign(const basic_string& other) { return *this = other; }
    // With a 10-character other, pos 7 and the default count, the last 3 characters are taken; a
    // pos of 10 or more takes none.
    basic_string& assign(const basic_string& other, size_type pos, size_type count = npos)
    {
        pos = other.ClampPos(pos);
        return assign(other.data() + pos, other.ClampCount(pos, count));
    }
    basic_string& assign(size_type count, TChar c)
    {
        // Cleared first, so the append below starts at position 0; for a count of 0 it returns at
        // once and the string stays empty.
        m_storage.clear();
        return append(count, c);
    }
    template <string_view_like<TChar> T> basic_string& assign(const T& text)
    {
        const view_type v(text);
        return assign(v.data(), v.size());
    }
    template <class It>
    requires(!std::is_integral_v<It>) basic_string& assign(It first, It last)
    {
        basic_string copy(first, last, get_memory_label()); // the range may be this string's own text
        return *this = std::move(copy);
    }
    void assign_external(const TChar* text, size_type length) { m_storage.assign_external(text, length); }

    basic_string& append(const TChar* text, size_type length)
    {
        m_storage.append(text, length);
        return *this;
    }
    basic_string& append(const TChar* text) { return append(text, SafeLength(text)); }
    basic_string& append(const basic_string& other) { return append(other.data(), other.size()); }
    basic_string& append(const basic_string& other, size_type pos, size_type count = npos)
    {
        pos = other.ClampPos(pos);
        return append(other.data() + pos, other.ClampCount(pos, count));
    }
    basic_string& append(size_type count, TChar c)
    {
        // Leaves before touching the storage, so appending nothing does not make a referencing
        // string copy its characters.
        if (count == 0)
            return *this;
        const size_type oldSize = size();
        // Grown before the fill, and the writable pointer is fetched afterwards, because growing
        // may move the characters to another block.
        m_storage.resize(oldSize + count, true);
        traits_type::assign(m_storage.data_writable() + oldSize, count, c);
        return *this;
    }
    template <string_view_like<TChar> T> basic_string& append(const T& text)
    {
        const view_type v(text);
        return append(v.data(), v.size());
    }
    template <class It>
    requires(!std::is_integral_v<It>) basic_string& append(It first, It last)
    {
        // A pointer range of this character type is appended as one block, with a single growth
        // step; other iterators may not be contiguous or may need the cast per character.
        if constexpr (std::is_same_v<std::remove_cv_t<std::remove_pointer_t<It>>, TChar> && std::is_pointer_v<It>)
            return append(first, static_cast<size_type>(last - first));
        // The string changes while the range is still being read, so a range that reaches this
        // loop must not run over this string's own characters.
        for (; first != last; ++first)
            push_back(static_cast<TChar>(*first));
        return *this;
    }

    basic_string& operator+=(const basic_string& other) { return append(other); }
    basic_string& operator+=(const TChar* text) { return append(text); }
    basic_string& operator+=(TChar c)
    {
        push_back(c);
        return *this;
    }
    template <string_view_like<TChar> T> basic_string& operator+=(const T& text) { return append(text); }

    // c is a by-value copy, so push_back(s[0]) on s itself still appends the right character when
    // the append moves the block.
    void push_back(TChar c) { m_storage.append(&c, 1); }
    void pop_back()
    {
        // An empty string is left alone; without the test size() - 1 would wrap round to the
        // largest size.
        if (!empty())
            m_storage.resize(size() - 1, false);
    }

    // --- insertion, erasure, replacement ---
    basic_string& insert(size_type pos, const TChar* text, size_type length) { return replace(pos, 0, text, length); }
    basic_string& insert(size_type pos, const TChar* text) { return insert(pos, text, SafeLength(text)); }
    basic_string& insert(size_type pos, const basic_string& other) { return insert(pos, other.data(), other.size()); }
    // The 0 removes nothing, so the fill is purely added: insert(1, 2, 'x') turns "abc" into
    // "axxbc".
    basic_string& insert(size_type pos, size_type count, TChar c) { return replace(pos, 0, count, c); }
    template <string_view_like<TChar> T> basic_string& insert(size_type pos, const T& text)
    {
        const view_type v(text);
        return insert(pos, v.data(), v.size());
    }
    iterator insert(const_iterator it, TChar c) { return insert(it, 1, c); }
    iterator insert(const_iterator it, size_type count, TChar c)
    {
        // Turned into an index before the insertion, which may move the characters and leave the
        // iterator dangling; begin() then supplies the new address. The result stands on the first
        // inserted character.
        const size_type pos = IndexOf(it);
        insert(pos, count, c);
        return begin() + pos;
    }

    // Without arguments this empties the string. On 10 characters, erase(8, 5) removes only the
    // last 2.
    basic_string& erase(size_type pos = 0, size_type count = npos)
    {
        pos = ClampPos(pos);
        count = ClampCount(pos, count);
        // An erase that removes nothing skips the storage, so a referencing string stays a
        // reference.
        if (count != 0)
            m_storage.replace(pos, count, nullptr, 0);
        return *this;
    }
    // Erasing at the end removes nothing and returns the end. The closing begin() asks for
    // writable characters, so, unlike the index overload, this one makes a referencing string copy
    // its text even when nothing is removed.
    iterator erase(const_iterator it)
    {
        const size_type pos = IndexOf(it);
        erase(pos, 1);
        return begin() + pos;
    }
    // first must not come after last: the difference is cast to an unsigned count, so a reversed
    // range would be clamped to everything from first onwards.
    iterator erase(const_iterator first, const_iterator last)
    {
        const size_type pos = IndexOf(first);
        erase(pos, static_cast<size_type>(last - first));
        return begin() + pos;
    }

    basic_string& replace(size_type pos, size_type count, const TChar* text, size_type length)
    {
        // The position is clamped before the count, because ClampCount needs a pos no greater than
        // the size. A count of 0 makes this an insertion, a length of 0 an erasure.
        pos = ClampPos(pos);
        m_storage.replace(pos, ClampCount(pos, count), text, length);
        return *this;
    }
    basic_string& replace(size_type pos, size_type count, const TChar* text)
    {
        return replace(pos, count, text, SafeLength(text));
    }
    basic_string& replace(size_type pos, size_type count, const basic_string& other)
    {
        return replace(pos, count, other.data(), other.size());
    }
    basic_string& replace(size_type pos, size_type count, size_type fillCount, TChar c);
    template <string_view_like<TChar> T> basic_string& replace(size_type pos, size_type count, const T& text)
    {
        const view_type v(text);
        return replace(pos, count, v.data(), v.size());
    }
    // Both iterators become numbers while they are still valid; clamping and the change itself are
    // left to the index overload.
    basic_string& replace(const_iterator first, const_iterator last, const TChar* text, size_type length)
    {
        return replace(IndexOf(first), static_cast<size_type>(last - first), text, length);
    }
    basic_string& replace(const_iterator first, const_iterator last, const TChar* text)
    {
        return replace(first, last, text, SafeLength(text));
    }
    basic_string& replace(const_iterator first, const_iterator last, const basic_string& other)
    {
        return replace(first, last, other.data(), other.size());
    }
    template <string_view_like<TChar> T> basic_string& replace(const_iterator first, const_iterator last, const T& text)
    {
        const view_type v(text);
        return replace(first, last, v.data(), v.size());
    }

    // --- size and capacity ---
    // New characters are c (NUL by default), as std::string does.
    void resize(size_type length) { resize(length, TChar()); }
    void resize(size_type length, TChar c)
    {
        // Kept from before the change, because only the characters from here on are filled;
        // shrinking fills nothing.
        const size_type oldSize = size();
        // The flag asks for geometric growth: from an owned capacity of 32, a resize to 40
        // allocates 64, while one to 100 allocates exactly 100.
        m_storage.resize(length, true);
        if (length > oldSize)
            traits_type::assign(m_storage.data_writable() + oldSize, length - oldSize, c);
    }
    // New characters are left unset for the caller to write. Grows to twice the capacity when
    // allowGeometricGrowth is set and that is enough, else to exactly length.
    void resize_uninitialized(size_type length, bool allowGeometricGrowth = false)
    {
        m_storage.resize(length, allowGeometricGrowth);
    }
    // Never shrinks; capacity exactly as asked when it grows.
    void reserve(size_type capacity)
    {
        // A reference reports capacity 0, so its size stands in. For 20 referenced characters
        // reserve(10) then changes nothing, where comparing with 0 would reallocate needlessly;
        // reserve(32) does move them into a block.
        const size_type current = is_reference() ? size() : this->capacity();
        if (capacity > current)
            m_storage.reallocate(capacity);
    }
    // Down to the size; 15 characters or fewer move back inline and free the block.
    void shrink_to_fit()
    {
        // Inline and referencing strings have no block to give back. Reallocating a reference
        // would also copy characters that cost nothing now.
        if (m_storage.owns_heap_block())
            m_storage.reallocate(size());
    }
    void clear() noexcept { m_storage.clear(); }

    size_type size() const noexcept { return m_storage.size(); }
    size_type length() const noexcept { return m_storage.size(); }
    bool empty() const noexcept { return m_storage.size() == 0; }
    // 15 inline, the block's capacity when owned, 0 while referencing outside characters.
    size_type capacity() const noexcept { return m_storage.capacity(); }
    static constexpr size_type max_size() noexcept { return TStorage::kMaxSize; }
    bool is_reference() const noexcept { return m_storage.is_reference(); }
    // True for inline text as well, so it does not tell whether a block was allocated.
    bool owns_data() const noexcept { return !m_storage.is_reference(); }

    // --- access ---
    // Read-only access never copies a reference's characters; writable access does.
    const TChar* c_str() const noexcept { return m_storage.data(); }
    const TChar* data() const noexcept { return m_storage.data(); }
    // Chosen for a non-const string even if the caller only reads, and then a reference is copied.
    // Use c_str(), view() or cbegin() to read without that cost; a range-for over a non-const
    // string takes the writable path too.
    TChar* data() { return m_storage.data_writable(); }
    iterator begin() { return m_storage.data_writable(); }
    // Asks for writable characters as begin() does, so the two point into the same text whichever
    // is called first on a reference.
    iterator end() { return m_storage.data_writable() + size(); }
    const_iterator begin() const noexcept { return data(); }
    const_iterator end() const noexcept { return data() + size(); }
    const_iterator cbegin() const noexcept { return data(); }
    const_iterator cend() const noexcept { return data() + size(); }
    reverse_iterator rbegin() { return reverse_iterator(end()); }
    reverse_iterator rend() { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin()); }
    // Not clamped, unlike the positions of the editing calls: the caller keeps i in range.
    TChar& operator[](size_type i) { return m_storage.data_writable()[i]; }
    const TChar& operator[](size_type i) const noexcept { return data()[i]; }
    TChar& front() { return (*this)[0]; }
    const TChar& front() const noexcept { return data()[0]; }
    // The string must not be empty: size() - 1 would wrap round and index far outside the text.
    TChar& back() { return (*this)[size() - 1]; }
    const TChar& back() const noexcept { return data()[size() - 1]; }
    view_type view() const noexcept { return view_type(data(), size()); }
    // The view owns nothing and must not be used once this string was changed or destroyed. This
    // conversion is also what lets ToView and the view overloads accept core strings.
    operator view_type() const noexcept { return view(); }

    // --- search (npos when absent) ---
    template <class... A> size_type find(A&&... a) const { return view().find(ToView(std::forward<A>(a))...); }
    // The search calls follow the rules of std::basic_string_view, defaults included, and do not
    // clamp: find with a start past the end answers npos, while rfind starts from the last
    // possible place.
    template <class... A> size_type rfind(A&&... a) const { return view().rfind(ToView(std::forward<A>(a))...); }
    template <class... A> size_type find_first_of(A&&... a) const
    {
        return view().find_first_of(ToView(std::forward<A>(a))...);
    }
    template <class... A> size_type find_last_of(A&&... a) const
    {
        return view().find_last_of(ToView(std::forward<A>(a))...);
    }
    template <class... A> size_type find_first_not_of(A&&... a) const
    {
        return view().find_first_not_of(ToView(std::forward<A>(a))...);
    }
    template <class... A> size_type find_last_not_of(A&&... a) const
    {
        return view().find_last_not_of(ToView(std::forward<A>(a))...);
    }
    bool starts_with(view_type prefix) const noexcept { return view().starts_with(prefix); }
    bool starts_with(TChar c) const noexcept { return view().starts_with(c); }
    bool starts_with(const TChar* prefix) const noexcept { return view().starts_with(prefix); }
    bool ends_with(view_type suffix) const noexcept { return view().ends_with(suffix); }
    bool ends_with(TChar c) const noexcept { return view().ends_with(c); }
    bool ends_with(const TChar* suffix) const noexcept { return view().ends_with(suffix); }
    // An empty text is found at position 0, so the answer for it is true even on an empty string.
    bool contains(view_type text) const noexcept { return view().find(text) != npos; }
    bool contains(TChar c) const noexcept { return view().find(c) != npos; }
    bool contains(const TChar* text) const noexcept { return view().find(text) != npos; }

    // The copy carries this string's label.
    basic_string substr(size_type pos = 0, size_type count = npos) const
    {
        // A pos past the end gives an empty string. The characters are copied even when this
        // string only references its own.
        pos = ClampPos(pos);
        return basic_string(data() + pos, ClampCount(pos, count), get_memory_label());
    }

    // --- comparison ---
    int compare(view_type other) const noexcept { return view().compare(other); }
    // other must not be null: it goes straight to the view, without the SafeLength test that
    // assign and append make.
    int compare(const TChar* other) const noexcept { return view().compare(other); }
    int compare(size_type pos, size_type count, view_type other) const noexcept
    {
        // The clamp is needed: substr of a view throws for a pos past the end, and an exception
        // leaving this noexcept function would end the program.
        pos = ClampPos(pos);
        return view().substr(pos, ClampCount(pos, count)).compare(other);
    }
    // Only size and characters count; label and storage state do not. C++20 derives != and the
    // swapped operand order from these operators.
    friend bool operator==(const basic_string& a, const basic_string& b) noexcept { return a.view() == b.view(); }
    friend bool operator==(const basic_string& a, const TChar* b) noexcept { return a.view() == view_type(b); }
    template <string_view_like<TChar> T> friend bool operator==(const basic_string& a, const T& b) noexcept
    {
        return a.view() == view_type(b);
    }
    friend std::strong_ordering operator<=>(const basic_string& a, const basic_string& b) noexcept
    {
        // Compares character by character, and a text that is a prefix of the other sorts first:
        // "ab" comes before "abc". The <=> 0 turns the int result into an ordering, from which <,
        // >, <= and >= follow.
        return a.view().compare(b.view()) <=> 0;
    }
    friend std::strong_ordering operator<=>(const basic_string& a, const TChar* b) noexcept
    {
        return a.view().compare(b) <=> 0;
    }
    template <string_view_like<TChar> T>
    friend std::strong_ordering operator<=>(const basic_string& a, const T& b) noexcept
    {
        return a.view().compare(view_type(b)) <=> 0;
    }

    // --- concatenation: the result carries the label of the core string operand (the left one
    // when both are) ---
    friend basic_string operator+(const basic_string& a, const basic_string& b) { return Concat(a, b.view()); }
    // A temporary on the left is extended in place, so in a + b + c only the first + builds a new
    // string. append returns an lvalue reference, so without std::move the result would be a copy.
    friend basic_string operator+(basic_string&& a, const basic_string& b) { return std::move(a.append(b)); }
    friend basic_string operator+(const basic_string& a, const TChar* b) { return Concat(a, view_type(b)); }
    friend basic_string operator+(basic_string&& a, const TChar* b) { return std::move(a.append(b)); }
    // b is a parameter of this function, so the one-character view of it stays valid while Concat
    // copies from it.
    friend basic_string operator+(const basic_string& a, TChar b) { return Concat(a, view_type(&b, 1)); }
    friend basic_string operator+(basic_string&& a, TChar b) { return std::move(a += b); }
    friend basic_string operator+(const TChar* a, const basic_string& b) { return Concat(view_type(a), b); }
    friend basic_string operator+(TChar a, const basic_string& b) { return Concat(view_type(&a, 1), b); }
    template <string_view_like<TChar> T> friend basic_string operator+(const basic_string& a, const T& b)
    {
        return Concat(a, view_type(b));
    }
    template <string_view_like<TChar> T> friend basic_string operator+(const T& a, const basic_string& b)
    {
        return Concat(view_type(a), b);
    }

    // --- label ---
    MemLabelId get_memory_label() const noexcept { return m_storage.label(); }
    // Safe at any time: an owned block moves into a block under the new label and the old one is
    // freed under the label it was allocated with.
    void set_memory_label(MemLabelId label) { m_storage.set_label(label); }

    // Exchanges text and labels; each block stays with the label it was allocated under.
    void swap(basic_string& other) noexcept { m_storage.swap(other.m_storage); }
    // Found by argument-dependent lookup, so generic code that calls swap unqualified exchanges
    // the storages directly.
    friend void swap(basic_string& a, basic_string& b) noexcept { a.swap(b); }

private:
    // Lets the callers above take null as an empty text; traits_type::length itself must not be
    // given null.
    static size_type SafeLength(const TChar* text) noexcept { return text != nullptr ? traits_type::length(text) : 0; }
    // The result may equal size(), which is a valid place to insert but not a character to read.
    size_type ClampPos(size_type pos) const noexcept { return pos < size() ? pos : size(); }
    size_type ClampCount(size_type pos, size_type count) const noexcept
    {
        // Needs pos <= size(), which ClampPos ensures; a larger pos would wrap the subtraction
        // round and let too large a count through.
        const size_type rest = size() - pos;
        // Compares with the rest instead of adding pos and count, because the sum can overflow: 3
        // + npos wraps round to 2.
        return count < rest ? count : rest;
    }
    // Reads through cbegin(), so a reference is not copied. The iterator must belong to the
    // current characters; one taken before they moved gives a meaningless index.
    size_type IndexOf(const_iterator it) const noexcept { return ClampPos(static_cast<size_type>(it - cbegin())); }

    // Search arguments: core strings and string_refs go through their views, the rest unchanged.
    template <class A> static decltype(auto) ToView(A&& a) noexcept
    {
        // In find(s, 2) a core string s becomes a view and the 2 is forwarded as it is; literals,
        // single characters and ready-made views also pass unchanged. Forwarded arguments are
        // returned as references, which last until the search call is done.
        if constexpr (std::is_convertible_v<A, view_type> && !std::is_convertible_v<A, const TChar*> &&
                      !std::is_same_v<std::remove_cvref_t<A>, view_type>)
            return view_type(a);
        else
            return std::forward<A>(a);
    }

    static basic_string Concat(const basic_string& a, view_type b)
    {
        basic_string result(a.get_memory_label());
        // Reserving the sum first means at most one allocation for both appends: 10 + 12
        // characters get one block for 22, while 6 + 7 stay inline.
        result.reserve(a.size() + b.size());
        result.append(a.data(), a.size()).append(b.data(), b.size());
        return result;
    }
    static basic_string Concat(view_type a, const basic_string& b)
    {
        basic_string result(b.get_memory_label());
        result.reserve(a.size() + b.size());
        result.append(a.data(), a.size()).append(b.data(), b.size());
        return result;
    }

    // The only data member, so the defaulted copies, moves and assignments do exactly what the
    // storage's own do.
    TStorage m_storage;
};

// Replaces the range by fillCount copies of c within the string's own buffer. Growing happens
// before the tail moves, to make room, and shrinking after it, so that no tail character is cut
// off early.
template <class TChar, class TStorage>
basic_string<TChar, TStorage>& basic_string<TChar, TStorage>::replace(size_type pos, size_type count,
                                                                      size_type fillCount, TChar c)
{
    pos = ClampPos(pos);
    count = ClampCount(pos, count);
    const size_type oldSize = size();
    if (fillCount > count)
        m_storage.resize(oldSize + (fillCount - count), true);
    // Fetched after the growth, which may have moved the characters.
    TChar* text = m_storage.data_writable();
    // Old and new place of the tail can overlap, hence move and not copy. For "abcdef" with pos 1,
    // count 2 and four 'x', "def" goes from index 3 to 5 and the result is "axxxxdef".
    traits_type::move(text + pos + fillCount, text + pos + count, oldSize - pos - count);
    traits_type::assign(text + pos, fillCount, c);
    // With pos 1, count 3 and one 'x', "abcdef" has "ef" moved to index 2, and cutting to 6 - 2 =
    // 4 characters leaves "axef".
    if (fillCount < count)
        m_storage.resize(oldSize - (count - fillCount), false);
    return *this;
}

using string = basic_string<char>;

// Prints the characters (for test failure messages and debug output).
std::ostream& operator<<(std::ostream& out, const string& text);
} // namespace core

namespace std
{
// Hashes the characters alone, in line with operator==: equal strings under different labels get
// the same hash and meet as one key in an unordered container.
template <class TChar, class TStorage> struct hash<core::basic_string<TChar, TStorage>>
{
    size_t operator()(const core::basic_string<TChar, TStorage>& text) const noexcept
    {
        return hash<basic_string_view<TChar>>()(text.view());
    }
};
} // namespace std
