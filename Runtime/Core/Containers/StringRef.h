#pragma once
// A string reference: a pointer and a length into characters owned by someone else. Not owning,
// not necessarily NUL-terminated; the characters must outlive it. Cheap to pass by value.
#include <concepts>
#include <cstddef>
#include <string_view>

namespace core
{
template <class TChar> class basic_string_ref
{
public:
    using value_type = TChar;
    using size_type = size_t;
    using const_iterator = const TChar*;
    using iterator = const_iterator;
    static constexpr size_type npos = static_cast<size_type>(-1);

    constexpr basic_string_ref() noexcept = default;
    constexpr basic_string_ref(const TChar* text, size_type length) noexcept : m_data(text), m_size(length) {}
    constexpr basic_string_ref(const TChar* text) noexcept
        : m_data(text), m_size(text != nullptr ? std::char_traits<TChar>::length(text) : 0)
    {
    }
    // Anything with contiguous characters: core strings, std strings and views.
    template <class S>
    requires(!std::is_same_v<S, basic_string_ref> &&
             requires(const S& s) {
                 {
                     s.data()
                     } -> std::convertible_to<const TChar*>;
                 {
                     s.size()
                     } -> std::convertible_to<size_type>;
             }) constexpr basic_string_ref(const S& text) noexcept
        : m_data(text.data()), m_size(text.size())
    {
    }

    constexpr const TChar* data() const noexcept { return m_data; }
    constexpr size_type size() const noexcept { return m_size; }
    constexpr size_type length() const noexcept { return m_size; }
    constexpr bool empty() const noexcept { return m_size == 0; }
    constexpr const_iterator begin() const noexcept { return m_data; }
    constexpr const_iterator end() const noexcept { return m_data + m_size; }
    constexpr const TChar& operator[](size_type i) const noexcept { return m_data[i]; }
    constexpr std::basic_string_view<TChar> view() const noexcept { return {m_data, m_size}; }
    constexpr operator std::basic_string_view<TChar>() const noexcept { return view(); }

    friend constexpr bool operator==(basic_string_ref a, basic_string_ref b) noexcept { return a.view() == b.view(); }
    friend constexpr auto operator<=>(basic_string_ref a, basic_string_ref b) noexcept { return a.view() <=> b.view(); }
    // Exact matches, so comparing with a std view is not ambiguous between the two conversions.
    friend constexpr bool operator==(basic_string_ref a, std::basic_string_view<TChar> b) noexcept
    {
        return a.view() == b;
    }
    friend constexpr auto operator<=>(basic_string_ref a, std::basic_string_view<TChar> b) noexcept
    {
        return a.view() <=> b;
    }

private:
    const TChar* m_data = nullptr;
    size_type m_size = 0;
};

using string_ref = basic_string_ref<char>;
} // namespace core
