/*
 * Keeps a sorted set of entries already reported. Compare defines the order for both the set's
 * Less and the duplicate check in Insert, so the two agree on which keys are equal.
 */
#include "Runtime/Utilities/ReportedOnceEntries.h"

ReportedOnceEntries::ReportedOnceEntries(MemLabelId label) : m_Label(label), m_Keys(Less(), LabelAllocator<Key>(label))
{
}

int ReportedOnceEntries::Compare(const KeyView& a, const KeyView& b)
{
    // Compared rather than subtracted, since a difference of two int32_t values can overflow.
    if (a.instanceID != b.instanceID)
        return a.instanceID < b.instanceID ? -1 : 1;
    if (a.mode != b.mode)
        return a.mode < b.mode ? -1 : 1;
    // char_traits<char>::compare compares as unsigned bytes, and a proper prefix orders first.
    const int bytes = a.message.compare(b.message);
    return bytes < 0 ? -1 : (bytes > 0 ? 1 : 0);
}

bool ReportedOnceEntries::Insert(std::string_view message, int32_t mode, int32_t instanceID)
{
    const KeyView view{message, mode, instanceID};
    Mutex::AutoLock lock(m_Mutex);
    // The first key not less than view: either the equal one or the position the new key goes
    // before, which then serves as the insertion hint.
    auto it = m_Keys.lower_bound(view);
    if (it != m_Keys.end() && Compare(Less::View(*it), view) == 0)
        return false;
    // The text is copied only for a new key, because view merely borrows the caller's bytes.
    m_Keys.emplace_hint(it, Key{core::string(message.data(), message.size(), m_Label), mode, instanceID});
    return true;
}

bool ReportedOnceEntries::Contains(std::string_view message, int32_t mode, int32_t instanceID) const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Keys.find(KeyView{message, mode, instanceID}) != m_Keys.end();
}

void ReportedOnceEntries::Clear()
{
    Mutex::AutoLock lock(m_Mutex);
    m_Keys.clear();
}

size_t ReportedOnceEntries::Size() const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Keys.size();
}
