#pragma once
// Values with weights, drawn at random with probability proportional to their weights. The normalised
// probabilities and their running sums are cached and recomputed before the next draw after an entry is
// added, replaced or removed; changing an entry's weight directly leaves them until the owner calls
// Invalidate or Recalculate. A draw takes one double in [0, 1) from the generator (the library's shared
// one when none is given) and returns the first entry of positive weight whose running sum reaches it.
// Distinct values are drawn by zeroing the weights of those already drawn, restored afterwards. Main
// thread (the list and the shared generator have no locks).
#include "Libraries/StandardScripts/Utilities/RandomUtility.h"
#include "Libraries/StandardScripts/Utilities/ValueEquality.h"
#include "StandIns/ScriptRuntime/CollectionEnumerator.h"

#include <cstdint>

namespace Ostrevan
{
template <class T> class WeightedEntry : public System::Object
{
    SCRIPT_CLASS(WeightedEntry, System::Object)

public:
    using Value_t = ScriptRuntime::StorageOf<T>;

    void Ctor(Value_t value, double weight)
    {
        Object::Ctor();
        Value = value;
        m_Weight = weight;
        m_BaseWeight = weight;
    }

    double get_Weight() const { return m_Weight; }
    double get_BaseWeight() const { return m_BaseWeight; }
    // Takes effect at ResetWeight.
    void set_BaseWeight(double value) { m_BaseWeight = value; }
    void Disable() { m_Weight = 0.0; }
    void ResetWeight() { m_Weight = m_BaseWeight; }

    Value_t Value{};
    // Weight / the list's total, and the running sum up to this entry, as of the list's last Recalculate.
    double Probability = 0.0;
    double CumulativeProbability = 0.0;

private:
    double m_Weight = 0.0;
    double m_BaseWeight = 0.0;
};

template <class T>
class WeightedRandomList : public System::Object, public System::Collections::Generic::IEnumerable<T>
{
    SCRIPT_CLASS(WeightedRandomList, System::Object)

public:
    using Value_t = ScriptRuntime::StorageOf<T>;
    using Entry = WeightedEntry<T>;
    using Entries = System::Collections::Generic::List<Entry>;
    template <class U> using Ref = ScriptRuntime::Ref<U>;

    void Ctor() { Object::Ctor(); }

    int32_t get_Count() const { return m_Entries.IsNull() ? 0 : m_Entries->Count(); }
    double get_TotalWeight()
    {
        EnsureValid();
        return m_Total;
    }

    Ref<Entry> Add(Value_t value, double weight)
    {
        Ref<Entry> entry = ScriptRuntime::New<Entry>(value, weight);
        AddEntry(entry);
        return entry;
    }
    void AddEntry(Ref<Entry> entry)
    {
        if (m_Entries.IsNull())
            m_Entries = ScriptRuntime::New<Entries>();
        m_Entries->Add(entry);
        Changed();
    }
    void Clear()
    {
        m_Entries = nullptr;
        Changed();
    }
    // Out of range raises ArgumentOutOfRangeException (with no entries: NullReferenceException).
    Ref<Entry> get_Item(int32_t index)
    {
        EnsureValid();
        return (*m_Entries)[index];
    }
    void set_Item(int32_t index, Ref<Entry> entry)
    {
        Invalidate();
        m_Entries->Set(index, entry);
        ++m_Version;
    }
    bool Remove(Ref<Entry> entry)
    {
        if (m_Entries.IsNull())
            return false;
        const int32_t index = m_Entries->IndexOf(entry);
        if (index < 0)
            return false;
        m_Entries->RemoveAt(index);
        Changed();
        return true;
    }

    // Null when there are no entries or none of positive weight reaches the draw; a null generator raises
    // NullReferenceException once there are entries.
    Ref<Entry> PickEntry(Ref<System::Random> generator)
    {
        if (m_Entries.IsNull())
            return nullptr;
        EnsureValid();
        const double draw = generator->NextDouble();
        for (const Ref<Entry>& entry : *m_Entries)
            if (entry->get_Weight() > 0.0 && entry->CumulativeProbability >= draw)
                return entry;
        return nullptr;
    }
    // The drawn entry's value, or the default of T.
    Value_t PickValue(Ref<System::Random> generator = RandomUtility::get_Generator())
    {
        Ref<Entry> entry = PickEntry(generator);
        return entry.IsNull() ? Value_t() : entry->Value;
    }
    // count values (repeats allowed unless unique); null with no entries or, when unique, fewer entries than
    // count. Unique: each drawn entry is disabled until the end, where every weight goes back to its base
    // weight; a draw that finds nothing leaves the rest of the array at the default.
    Ref<System::Array<T>> PickValues(int32_t count, bool unique, Ref<System::Random> generator = RandomUtility::get_Generator())
    {
        if (m_Entries.IsNull())
            return nullptr;
        if (unique && get_Count() < count)
            return nullptr;
        Ref<System::Array<T>> values = System::Array<T>::New(count);
        if (!unique)
        {
            for (int32_t i = 0; i < count; ++i)
                (*values)[i] = PickValue(generator);
            return values;
        }
        for (int32_t i = 0; i < count; ++i)
        {
            Ref<Entry> entry = PickEntry(generator);
            if (entry.IsNull())
                break;
            (*values)[i] = entry->Value;
            entry->Disable();
            if (i != count - 1)
                Recalculate();
        }
        ResetWeights();
        return values;
    }
    void ResetWeights()
    {
        if (!m_Entries.IsNull())
            for (const Ref<Entry>& entry : *m_Entries)
                entry->ResetWeight();
        Recalculate();
        m_Valid = true;
    }

    // Whether an entry holds the value, and the index of the first that does (-1 for none); values compare
    // through ValueEquality.
    bool ContainsValue(Value_t value) { return IndexOfValue(value) >= 0; }
    int32_t IndexOfValue(Value_t value)
    {
        if (m_Entries.IsNull())
            return -1;
        EnsureValid();
        for (int32_t i = 0; i < m_Entries->Count(); ++i)
            if (ValueEquality::AreEqual<Value_t>((*m_Entries)[i]->Value, value))
                return i;
        return -1;
    }

    // The values in order, read as the enumeration advances; a change of the list raises
    // InvalidOperationException at the next step.
    Ref<System::Collections::Generic::IEnumerator<T>> GetTypedEnumerator() override
    {
        return ScriptRuntime::New<System::Collections::Generic::CollectionEnumerator<WeightedRandomList, T>>(this);
    }
    SCRIPT_HIDDEN int32_t EnumerationVersion() const { return m_Version; }
    SCRIPT_HIDDEN bool AdvanceEnumeration(int32_t& index, int32_t version, Value_t& current) const
    {
        if (version != m_Version)
            ScriptRuntime::Detail::ThrowCollectionModified();
        if (index >= get_Count())
        {
            current = Value_t();
            return false;
        }
        current = (*m_Entries)[index++]->Value;
        return true;
    }

    void Invalidate() { m_Valid = false; }
    void EnsureValid()
    {
        if (m_Valid)
            return;
        Recalculate();
        m_Valid = true;
    }
    // A total of exactly 0 leaves the entries' probabilities as they were.
    void Recalculate()
    {
        m_Total = 0.0;
        if (m_Entries.IsNull())
            return;
        for (const Ref<Entry>& entry : *m_Entries)
            m_Total += entry->get_Weight();
        if (m_Total == 0.0)
            return;
        double sum = 0.0;
        for (const Ref<Entry>& entry : *m_Entries)
        {
            entry->Probability = entry->get_Weight() / m_Total;
            sum += entry->Probability;
            entry->CumulativeProbability = sum;
        }
    }

private:
    SCRIPT_HIDDEN void Changed()
    {
        Invalidate();
        ++m_Version;
    }

    Ref<Entries> m_Entries; // none until the first Add
    bool m_Valid = false;
    double m_Total = 0.0;
    int32_t m_Version = 0; // counts the changes of the entry list, for enumerations
};
} // namespace Ostrevan

#include "Libraries/StandardScripts/Generated/Collections/WeightedRandomList.h"
