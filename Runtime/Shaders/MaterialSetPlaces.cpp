// Material's kept places of its setters: where an id's float or vector value lives in the live sheet
// and the saved tables, found at its first full-way set and kept direct-mapped by id, and the handles
// resolved from them.
#include "Runtime/Shaders/Material.h"

#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"

#include <algorithm>
#include <atomic>
#include <cstring>

const Material::PlainPlace Material::kNoPlainPlaces[2] = {NoPlainPlace(0), NoPlainPlace(1)};

namespace MaterialSetPlacesCpp
{
// The materials keeping places, each at its m_KeepingIndex: what a form change drops. Main thread.
// Never deleted: a material deleted after the statics at exit still takes itself out.
dynamic_array<Material*>& KeepingMaterials()
{
    static dynamic_array<Material*>* materials = new dynamic_array<Material*>(kMemMaterial);
    return *materials;
}
} // namespace MaterialSetPlacesCpp

void Material::DropSetPlaces()
{
    WriteBackSetValues();
    m_SetPlaces.clear();
    m_SavedPlaces.clear();
    m_PlainPlaces.clear();
    m_PlainTables = PlainTables();
    ForgetSetValues();
    m_PlaceGeneration = NextPlaceGeneration();
    if (m_KeepingIndex < 0)
        return;
    dynamic_array<Material*>& keeping = MaterialSetPlacesCpp::KeepingMaterials();
    Material* last = keeping.back();
    keeping[m_KeepingIndex] = last;
    last->m_KeepingIndex = m_KeepingIndex;
    keeping.pop_back();
    m_KeepingIndex = -1;
}

void Material::DropEverySetPlaces()
{
    dynamic_array<Material*>& keeping = MaterialSetPlacesCpp::KeepingMaterials();
    while (!keeping.empty())
        keeping.back()->DropSetPlaces();
}

void Material::KeepSetPlaces(int32_t propertyID)
{
    static_assert(sizeof(PlainPlace) == 8, "a plain place found by one scaled address");
    static_assert(kFirstSetPlaces >= 2, "NoPlainPlace names another slot");
    // Kept only where PropertiesToWrite would write the sheet as it is.
    const ResolvedShader& resolved = m_ResolvedShader;
    if (propertyID < 0 || !resolved.kept ||
        resolved.shaderID != m_Shader.GetInstanceID() || resolved.errorShaderID != Shader::GetDefaultShaderInstanceID() ||
        resolved.unregisterCount != GetUnregisterCount() || m_SharedData == nullptr || !m_SharedData->IsBuilt() ||
        m_SharedData->shader != resolved.shader || m_SharedData->GetRefCount() != 1)
        return;
    const ShaderLabShader* form =
        m_SharedData->shader != nullptr ? m_SharedData->shader->GetShaderLabShader() : nullptr;
    SetPlaces& places = SetPlacesSlot(propertyID);
    const ShaderPropertySheet& sheet = m_SharedData->properties;
    places = SetPlaces();
    places.propertyID = propertyID;
    // In gamma space a colour is stored as it is set: its place stays plain.
    const bool convertsColors = ShaderPropertySheet::ConvertsColors();
    const auto keepPlace = [&](ShaderPropertyKind kind, int32_t& offset, uint8_t none, uint8_t color) {
        const int32_t index = sheet.FindPropertyIndex(propertyID, kind);
        if (index < 0)
            return;
        const uint32_t descriptor = sheet.GetDescriptor(index);
        offset = static_cast<int32_t>(descriptor & ShaderPropertySheet::kOffsetMask);
        places.flags &= ~none;
        if ((descriptor & ShaderPropertySheet::kColorFlag) != 0 && convertsColors)
            places.flags |= color;
        if ((descriptor & ShaderPropertySheet::kCompanionFlag) != 0 && kind == ShaderPropertyKind::Vector)
            places.flags |= kVectorIsCompanion;
    };
    keepPlace(ShaderPropertyKind::Float, places.floatOffset, kNoFloat, kFloatIsColor);
    keepPlace(ShaderPropertyKind::Vector, places.vectorOffset, kNoVector, kVectorIsColor);
    const auto savedEntry = [&](auto& table, auto* sink) {
        auto found = table.find(propertyID);
        return found != table.end() ? &found->second : sink;
    };
    SavedPlaces& saved = SavedPlacesOf(places);
    saved.savedFloat = savedEntry(m_SavedProperties.m_Floats, &m_UnsavedSink.r);
    saved.savedColor = savedEntry(m_SavedProperties.m_Colors, &m_UnsavedSink);
    if (form != nullptr)
    {
        const dynamic_array<int32_t>& ids = form->m_StatePropertyIds;
        if (std::find(ids.begin(), ids.end(), propertyID) != ids.end())
            places.flags |= kStateProperty;
    }
    SetPlainPlaces(places);
    AskSetValues();
}

uint8_t* Material::AskSetValues()
{
    if (m_SetPlaces.empty() || m_SharedData == nullptr || !SetPlacesHold())
    {
        ForgetSetValues();
        return nullptr;
    }
    m_SetTables.values = m_SharedData->properties.GetValuesForWrite();
    m_SetTables.floats.store(m_PlainTables.floats, std::memory_order_relaxed);
    m_SetTables.vectors.store(m_PlainTables.vectors, std::memory_order_relaxed);
    m_SetTables.mask.store(m_PlainTables.mask, std::memory_order_relaxed);
    m_SetTables.generation.store(m_PlaceGeneration, std::memory_order_relaxed);
    return m_SetTables.values;
}

void Material::ForgetSetValues() const
{
    // The mask before the tables is no matter: no set reads them while this runs.
    m_SetTables.floats.store(kNoPlainPlaces, std::memory_order_relaxed);
    m_SetTables.vectors.store(kNoPlainPlaces, std::memory_order_relaxed);
    m_SetTables.mask.store(1, std::memory_order_relaxed);
    m_SetTables.generation.store(SetTables::kNoGeneration, std::memory_order_relaxed);
}

void Material::SetPlainPlaces(const SetPlaces& places)
{
    const size_t slot = static_cast<size_t>(&places - m_SetPlaces.data());
    const auto plain = [&](uint8_t notPlain, int32_t offset) {
        return places.propertyID >= 0 && (places.flags & notPlain) == 0 ? PlainPlace{places.propertyID, offset}
                                                                        : NoPlainPlace(slot);
    };
    m_PlainPlaces[slot] = plain(kFloatNotPlain, places.floatOffset);
    m_PlainPlaces[m_SetPlaces.size() + slot] = plain(kVectorNotPlain, places.vectorOffset);
}

Material::PropertyHandle Material::ResolvePlaces(int32_t propertyID, bool vector)
{
    PropertyHandle handle;
    handle.propertyID = propertyID;
    // Built and unshared as a set leaves it, so the places are those the next set finds.
    BuildPropertiesIfNeeded();
    UnshareData();
    KeepSetPlaces(propertyID);
    const SetPlaces* places = FindSetPlaces(propertyID);
    if (places == nullptr || (places->flags & (vector ? kNoVector : kNoFloat)) != 0)
        return handle;
    AskSetValues();
    if ((places->flags & kStateProperty) != 0 || (vector && (places->flags & kVectorIsCompanion) != 0))
    {
        // Its sets mark the state keys (or write the saved entry too), which the full way does:
        // the handle says so until the places move, not resolving again at every set.
        handle.key = PropertyHandle::MakeKey(
            m_PlaceGeneration, vector ? PropertyHandle::Way::FullWayVector : PropertyHandle::Way::FullWayFloat, false);
        return handle;
    }
    handle.key = PropertyHandle::MakeKey(m_PlaceGeneration,
                                         vector ? PropertyHandle::Way::VectorPlace : PropertyHandle::Way::FloatPlace,
                                         (places->flags & (vector ? kVectorIsColor : kFloatIsColor)) != 0);
    handle.offset = vector ? places->vectorOffset : places->floatOffset;
    const SavedPlaces& saved = SavedPlacesOf(*places);
    handle.saved = vector ? static_cast<void*>(saved.savedColor) : static_cast<void*>(saved.savedFloat);
    return handle;
}

Material::SetPlaces& Material::SetPlacesSlot(int32_t propertyID)
{
    const uint32_t id = static_cast<uint32_t>(propertyID);
    if (m_SetPlaces.empty())
    {
        m_SetPlaces.resize_initialized(kFirstSetPlaces, SetPlaces());
        m_SavedPlaces.resize_initialized(kFirstSetPlaces, SavedPlaces());
        if (m_KeepingIndex < 0)
        {
            dynamic_array<Material*>& keeping = MaterialSetPlacesCpp::KeepingMaterials();
            m_KeepingIndex = static_cast<int32_t>(keeping.size());
            keeping.push_back(this);
        }
    }
    while (m_SetPlaces.size() < kMaxSetPlaces)
    {
        const SetPlaces& held = m_SetPlaces[id & (m_SetPlaces.size() - 1)];
        if (held.propertyID < 0 || held.propertyID == propertyID)
            break;
        dynamic_array<SetPlaces> grown(kMemMaterial);
        dynamic_array<SavedPlaces> grownSaved(kMemMaterial);
        grown.resize_initialized(m_SetPlaces.size() * 2, SetPlaces());
        grownSaved.resize_initialized(m_SetPlaces.size() * 2, SavedPlaces());
        for (size_t i = 0; i < m_SetPlaces.size(); ++i)
            if (const SetPlaces& kept = m_SetPlaces[i]; kept.propertyID >= 0)
            {
                const size_t to = static_cast<uint32_t>(kept.propertyID) & (grown.size() - 1);
                grown[to] = kept;
                grownSaved[to] = m_SavedPlaces[i];
            }
        m_SetPlaces.swap(grown);
        m_SavedPlaces.swap(grownSaved);
    }
    if (m_PlainPlaces.size() != 2 * m_SetPlaces.size())
    {
        // The table is new or has grown: every slot's plain places again, where the sets find them.
        m_PlainPlaces.resize_uninitialized(2 * m_SetPlaces.size());
        for (const SetPlaces& places : m_SetPlaces)
            SetPlainPlaces(places);
        m_PlainTables.floats = m_PlainPlaces.data();
        m_PlainTables.vectors = m_PlainPlaces.data() + m_SetPlaces.size();
        m_PlainTables.mask = static_cast<uint32_t>(m_SetPlaces.size() - 1);
    }
    SetPlaces& slot = m_SetPlaces[id & (m_SetPlaces.size() - 1)];
    if (slot.propertyID >= 0 && slot.propertyID != propertyID)
    {
        // The id that loses its places takes its live values back now and loses its handles: their
        // sets would store into the live sheet alone, with no kept place to take them back.
        WriteBack(slot);
        m_PlaceGeneration = NextPlaceGeneration();
        ForgetSetValues();
    }
    return slot;
}

uint64_t Material::NextPlaceGeneration()
{
    constexpr uint64_t kStep = PropertyHandle::kWayBits + PropertyHandle::kColorBit + 1;
    static_assert((kStep & (PropertyHandle::kWayBits | PropertyHandle::kColorBit)) == 0);
    // Starts one step in: no handle of key 0 (none) holds.
    static std::atomic<uint64_t> s_Generation{0};
    return s_Generation.fetch_add(kStep, std::memory_order_relaxed) + kStep;
}

void Material::StoreFloat(PropertyHandle& handle, float value)
{
    // Held but not asked since the snapshot was handed out or the sheet changed: ask, then store.
    if (HandleHolds(handle, PropertyHandle::Way::FloatPlace, false) && AskSetValues() != nullptr)
    {
        std::memcpy(HeldSetValues() + handle.offset, &value, sizeof(value));
        return;
    }
    if (HandleHolds(handle, PropertyHandle::Way::FloatPlace, true))
    {
        m_SharedData->properties.SetFloatAt(handle.offset, true, value);
        *static_cast<float*>(handle.saved) = value;
        return;
    }
    SetFloat(handle.propertyID, value);
    if (handle.key != PropertyHandle::MakeKey(m_PlaceGeneration, PropertyHandle::Way::FullWayFloat, false))
        handle = ResolveFloat(handle.propertyID);
}

void Material::StoreVector(PropertyHandle& handle, float x, float y, float z, float w)
{
    if (HandleHolds(handle, PropertyHandle::Way::VectorPlace, false) && AskSetValues() != nullptr)
    {
        StoreLanes(HeldSetValues() + handle.offset, ColorRGBAf(x, y, z, w));
        return;
    }
    if (HandleHolds(handle, PropertyHandle::Way::VectorPlace, true))
    {
        m_SharedData->properties.SetVectorAt(handle.offset, true, x, y, z, w);
        *static_cast<ColorRGBAf*>(handle.saved) = ColorRGBAf(x, y, z, w);
        return;
    }
    SetVectorComponents(handle.propertyID, x, y, z, w);
    if (handle.key != PropertyHandle::MakeKey(m_PlaceGeneration, PropertyHandle::Way::FullWayVector, false))
        handle = ResolveVector(handle.propertyID);
}

void Material::WriteBack(const SetPlaces& places)
{
    // The place is of the sheet's present layout (a re-layout drops the places first); an id
    // without a saved entry writes the sink.
    if (places.propertyID < 0 || m_SharedData == nullptr)
        return;
    const uint8_t* values = m_SharedData->properties.GetValues();
    const SavedPlaces& saved = SavedPlacesOf(places);
    if ((places.flags & kFloatNotPlain) == 0)
        std::memcpy(saved.savedFloat, values + places.floatOffset, sizeof(float));
    if ((places.flags & kVectorNotPlain) == 0)
        std::memcpy(saved.savedColor, values + places.vectorOffset, sizeof(ColorRGBAf));
}

void Material::WriteBackSetPlaces()
{
    for (const SetPlaces& places : m_SetPlaces)
        WriteBack(places);
}

Material::WriterPlaces Material::GetWriterPlaces()
{
    WriterPlaces places;
    // The checks FindSetPlaces and HandleHolds make at each set.
    if (m_SharedData == nullptr || !SetPlacesHold())
        return places;
    places.values = m_SharedData->properties.GetValuesForWrite();
    AskSetValues();
    places.generation = m_PlaceGeneration;
    places.plain = m_PlainTables;
    return places;
}

Material::WriterPlaces Material::WriteFloatFullWay(PropertyHandle& handle, float value)
{
    SetFloat(handle, value);
    return GetWriterPlaces();
}

Material::WriterPlaces Material::WriteColorFullWay(PropertyHandle& handle, ColorRGBAf color)
{
    SetColor(handle, color);
    return GetWriterPlaces();
}

Material::WriterPlaces Material::WriteFloatFullWay(int32_t propertyID, float value)
{
    SetFloat(propertyID, value);
    return GetWriterPlaces();
}

Material::WriterPlaces Material::WriteColorFullWay(int32_t propertyID, ColorRGBAf color)
{
    SetColor(propertyID, color);
    return GetWriterPlaces();
}
