#pragma once
// Material (class ID 21): binds a shader to values. The stored values are the saved properties (QuarnPropertySheet, by
// property id, named in files); for drawing the material keeps a SharedMaterialData: a counted snapshot of the resolved
// shader, the live property sheet (the shader's defaults overwritten by the saved values and by every setter), the
// keyword set, the state-property hash and the tag overrides. A change made while anyone else holds the snapshot first
// copies it, so a render job's snapshot never changes under it. A material without a shader (or whose shader has no
// runtime form) reads and writes through the error shader's, or through a sheet of its own when no shader exists at
// all. A material made as a renderer's own copy records that renderer's instance ID, so the renderer hands the same
// copy out again. Threads: main thread; jobs only read a snapshot they hold a reference to.
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Shaders/QuarnPropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/SharedObject.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <utility>

class GfxDevice;
class Shader;
class ShaderPass;
class SubProgram;
struct ShaderPassContext;

// The snapshot of a material that render nodes hold (atomic count).
class alignas(64) SharedMaterialData final : public ThreadSharedObject<SharedMaterialData>
{
public:
    enum Flags : uint8_t
    {
        kBuilt = 1u << 0,
        kInstancing = 1u << 1,
        kStateDirty = 1u << 2,
    };

    explicit SharedMaterialData(MemLabelId label);
    // A deep copy (sheet included) under the label.
    SharedMaterialData(MemLabelId label, const SharedMaterialData& other);

    bool IsBuilt() const { return (flags & kBuilt) != 0; }
    bool IsDirty() const { return (flags & kStateDirty) != 0; }
    // Makes the pass active on the device for a draw: its render state and program, each reflected
    // value taken by property id from this sheet, then the context's globals, then the shader's
    // defaults, with the context's keywords choosing the variant. False when nothing may be drawn.
    // A grab pass copies the current target into `grabContext` when given; `programsOut` (six entries)
    // receives the chosen variants when given.
    bool ApplyPass(GfxDevice& device, ShaderPass& pass, const ShaderPassContext& context,
                   ShaderPassContext* grabContext = nullptr, SubProgram** programsOut = nullptr) const;

    // What every pass application reads first, in the object's first cache line beside the count: a
    // draw loop over many materials finds each one's line cold.
    Shader* shader = nullptr;
    ShaderKeywordSet keywords;
    uint32_t statePropertyHash = 0;
    uint8_t flags = 0;
    uint32_t programKey = 0;
    // The material it was made from; 0 for the default snapshot of nodes without a material.
    int32_t materialInstanceID = 0;
    ShaderPropertySheet properties;
    dynamic_array<int32_t> disabledPasses;
    // (tag id, value id), sorted by tag id, unique.
    dynamic_array<std::pair<int32_t, int32_t>> tagOverrides;
};

class Material final : public NamedObject
{
    QUARN_DECLARE_OBJECT(Material, NamedObject)
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    static constexpr int32_t kVersion = 6;
    static constexpr const char* kInstanceSuffix = " (Instance)";

    Material(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

    // A new, registered material with the name and shader (null: the error shader's properties).
    static Material* CreateMaterial(const char* name, Shader* shader = nullptr);
    // A new, registered material with the source's name, shader, values and settings, owned by no
    // renderer.
    static Material* CreateMaterialCopy(const Material& source);
    // The renderer's own copy of `source` named with " (Instance)": `source` itself when it is
    // already that renderer's copy. A null source copies the default material.
    static Material* GetInstantiatedMaterial(Material* source, int32_t rendererInstanceID, bool allowInEditMode);
    // The empty material renderers without one draw with ("Default-Material"), made on first use.
    static Material* GetDefaultMaterial();
    // Every material's setter places dropped (their values taken back first): a shader form, the
    // error shader or the colour space changed, which may change what a set does at a place. Main thread.
    static void DropEverySetPlaces();

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void PreDestroyCleanup() override;

    // --- shader and settings ---
    Shader* GetShader() const;
    // Resets a custom render queue and the "RenderType" override, rebuilds keywords and properties.
    void SetShader(Shader* shader);
    // The render queue set on the material; -1 uses the shader's.
    int32_t GetCustomRenderQueue() const { return m_CustomRenderQueue; }
    void SetCustomRenderQueue(int32_t queue) { m_CustomRenderQueue = queue; }
    int32_t GetActualRenderQueue() const;
    int32_t GetPassCount();
    bool GetEnableInstancingVariants() const { return m_EnableInstancingVariants; }
    void SetEnableInstancingVariants(bool enable);
    // The renderer whose own copy this is (instance ID), 0 for none.
    int32_t GetOwnerRendererID() const { return m_OwnerRendererID; }
    void SetOwnerRendererID(int32_t rendererID) { m_OwnerRendererID = rendererID; }

    // --- properties (ids from FastPropertyName) ---
    bool HasProperty(int32_t propertyID);
    // True when the live sheet holds a float of the id.
    bool HasFloat(int32_t propertyID) const;
    float GetFloat(int32_t propertyID) const;
    // SetFloat, SetColor and SetVector: inline for the usual case, a plain value at a place kept
    // for the id (scripts set values by the thousand a frame).
    void SetFloat(int32_t propertyID, float value);
    // A compute buffer's device handle (0: none) for the passes that read the buffer; not saved.
    void SetComputeBuffer(int32_t propertyID, uint32_t handle);
    ColorRGBAf GetColor(int32_t propertyID);
    void SetColor(int32_t propertyID, const ColorRGBAf& color);
    Vector4f GetVector(int32_t propertyID);
    void SetVector(int32_t propertyID, const Vector4f& value);
    void SetMatrix(int32_t propertyID, const Matrix4x4f& value);
    // A float's, or a colour's and vector's, places resolved once for many sets (a script writing a
    // value every frame): a set through it checks that they still hold and stores, finding nothing.
    // One whose places no longer hold (a re-layout, a held snapshot) sets the full way and is
    // resolved again; one of a render state's property, or of a texture's scale-offset vector, sets
    // the full way while the places hold.
    // A handle holds for the one material and the one place generation it was resolved under
    // (place generations are unique across materials, so a handle used with another material, or with
    // a new one at a destroyed one's address, sets the full way).
    struct PropertyHandle
    {
        enum class Way : uint8_t
        {
            FloatPlace,    // a float's places
            VectorPlace,   // a colour's or vector's places
            FullWayFloat,  // a render state's float: the full way, its places found once
            FullWayVector, // the same for a colour or vector
        };
        // The key's low bits: the way, and the sheet converting the value as a colour.
        static constexpr uint64_t kWayBits = 3;
        static constexpr uint64_t kColorBit = 4;
        static constexpr uint64_t MakeKey(uint64_t generation, Way way, bool color)
        {
            return generation | static_cast<uint64_t>(way) | (color ? kColorBit : 0);
        }
        int32_t propertyID = -1;
        int32_t offset = -1; // in the live sheet's value block
        // The place generation it holds for with the way and the colour bit in its low bits, so a
        // set checks all three in one compare; 0: none.
        uint64_t key = 0;
        void* saved = nullptr; // the saved entry a converted colour's set writes too, else the sink
    };
    PropertyHandle ResolveFloat(int32_t propertyID) { return ResolvePlaces(propertyID, false); }
    PropertyHandle ResolveVector(int32_t propertyID) { return ResolvePlaces(propertyID, true); }
    void SetFloat(PropertyHandle& handle, float value);
    void SetColor(PropertyHandle& handle, const ColorRGBAf& color);
    class PropertyWriter;
    // Texture instance IDs (0: none); the texture binds through the saved-texture resolver.
    int32_t GetTexture(int32_t propertyID);
    void SetTexture(int32_t propertyID, int32_t textureInstanceID);
    // Scale (x, y) and offset (z, w); (1, 1, 0, 0) for a missing texture.
    Vector4f GetTextureScaleAndOffset(int32_t propertyID);
    void SetTextureScale(int32_t propertyID, float x, float y);
    void SetTextureOffset(int32_t propertyID, float x, float y);
    void CopyPropertiesFrom(const Material& other);
    void CopySettingsFrom(const Material& other);
    // The saved tables with every value set before the call (see SetPlaces): the setters store
    // into the live sheet alone, so a set made later reaches the tables at the next call.
    const QuarnPropertySheet& GetSavedProperties() const
    {
        WriteBackSetValues();
        return m_SavedProperties;
    }
    // The setters keep pointers into the tables, dropped here: edit them before the next setter call.
    QuarnPropertySheet& GetSavedPropertiesForWrite()
    {
        DropSetPlaces();
        return m_SavedProperties;
    }

    // --- keywords and tags ---
    const core::string& GetShaderKeywords() const { return m_ShaderKeywords; }
    // "m_LightmapFlags": how the material takes part in global illumination (bit values of the GI side).
    uint32_t GetLightmapFlags() const { return m_LightmapFlags; }
    void SetLightmapFlags(uint32_t flags) { m_LightmapFlags = flags; }
    void SetShaderKeywords(const char* keywords);
    void EnableKeyword(const char* name);
    void DisableKeyword(const char* name);
    bool IsKeywordEnabled(const char* name);
    // Value id above 0 sets the override; 0 or below removes it.
    void SetOverrideTag(int32_t tag, int32_t value);
    // The override's value name, else the shader's tag; `defaultValue` when neither has one.
    core::string GetTag(const char* tagName, bool activeSubShaderOnly, const char* defaultValue);

    // --- snapshot ---
    // The snapshot with a reference for the caller, built first when needed. Main thread.
    SharedMaterialData* AcquireSharedMaterialData();
    // The same without the reference (the caller takes one its own way, before the material's next
    // change). Main thread.
    SharedMaterialData* GetBuiltSharedMaterialData();
    // The snapshot when built and its keys current, else null; never builds. Jobs, while the main
    // thread changes no material; the caller takes its reference before the material's next change.
    SharedMaterialData* GetSharedMaterialDataIfCurrent() const
    {
        if (m_SharedData == nullptr || !m_SharedData->IsBuilt() || m_SharedData->IsDirty())
            return nullptr;
        HandOutSetValues();
        return m_SharedData;
    }
    // The live sheet, built when needed.
    const ShaderPropertySheet& GetProperties();

    // Applies the shader's (or the error shader's) pass with the material's values on the device,
    // the material's keywords OR-ed into the context's for the length of the call. A grab pass copies
    // the current target at once and binds the copy into the context's sheet; it draws nothing (false).
    // `vertexChannels`, when given, receives the channels the chosen vertex program reads.
    bool ApplyPass(GfxDevice& device, int32_t subShaderIndex, int32_t passIndex, ShaderPassContext& context,
                   uint32_t* vertexChannels = nullptr);

protected:
    ~Material() override;

private:
    // The shader the properties come from: own, else the error shader; null when neither exists.
    // Kept between calls (every setter asks), and resolved again once it may have moved.
    Shader* GetShaderOrErrorShader() const;
    void EnsureSharedData();
    void UnshareData();
    void BuildProperties();
    bool NeedsBuild() const;
    void BuildPropertiesIfNeeded() const;
    // A full-way set's first step: a build would write the kept places' live values back over the
    // saved entry the set has just given its value, so when one comes the places go before it.
    void DropSetPlacesBeforeBuild();
    // The sheet the value setters write: built for the material's shader, owned by this material alone.
    ShaderPropertySheet& PropertiesToWrite();
    // SetColor and SetVector take the components as four floats: a caller that builds its colour
    // one component at a time leaves four small stores, which a 16-byte load cannot take its bytes
    // from (the load waits for them to reach the cache).
    void SetVectorComponents(int32_t propertyID, float x, float y, float z, float w);
    // The setters' other cases: a colour or a render state's property at a kept place, else the
    // full way (the saved entry found, the sheet built or copied first when needed), keeping the
    // id's places after.
    void StoreFloat(int32_t propertyID, float value);
    void StoreVector(int32_t propertyID, float x, float y, float z, float w);

    // Where SetFloat, SetColor and SetVector store an id's value: the live sheet's value offsets and
    // the saved tables' entries (a map node stays put until it is erased). Found at the id's first
    // set, by plain property id, so the id's next sets store without a find in either. The places
    // hold for one layout of the sheet and one shape of the tables: every re-layout (build, copy,
    // load, reset) and every chance to edit the tables drops them, and so does every change of a
    // shader form, of the error shader or of the colour space, for every material at once (what a
    // set must do at a place, a colour's conversion or a render state's mark, is read from them):
    // a set checks only that the snapshot is still its own. A shader gone since the places were
    // found (an object unregistered) leaves them: the sheet is still the material's, and the next
    // reader that finds another shader builds, which drops the places and takes their values first.
    // A plain value's set stores into the live sheet alone: while places are kept the saved tables
    // may be behind it, and they take the live values back (WriteBackSetValues) before anything
    // reads or edits them or the places go, so what is saved, copied and read is what the sets
    // left. No set marks anything (a mark per set, a store into the material's line, cost a tenth
    // of the set). A converted colour's saved value cannot be had back from the sheet, and a render
    // state's or a texture companion's sets are few: those store into both places at every set.
    enum SetPlaceFlags : uint8_t
    {
        kFloatIsColor = 1u << 0,
        kVectorIsColor = 1u << 1,
        kStateProperty = 1u << 2, // a render state reads it: a set marks the state keys for work
        kNoFloat = 1u << 3,       // the sheet holds no float of the id
        kNoVector = 1u << 4,
        // A texture's scale-offset vector, which the texture placement setters write into the sheet
        // alone: the saved colour of its name, if any, is not its value.
        kVectorIsCompanion = 1u << 5,
        // The cases an inline set leaves to StoreFloat and StoreVector.
        kFloatNotPlain = kFloatIsColor | kStateProperty | kNoFloat,
        kVectorNotPlain = kVectorIsColor | kStateProperty | kNoVector | kVectorIsCompanion,
    };
    // An id's places in the live sheet and what its sets do there; the plain sets read PlainPlace
    // tables alone.
    struct SetPlaces
    {
        int32_t propertyID = -1; // whose places these are; -1 for none
        int32_t floatOffset = -1;
        int32_t vectorOffset = -1;
        uint8_t flags = kNoFloat | kNoVector;
    };
    // The same slot's saved entries, which only the write-back and the full way read. An id without
    // a saved entry points at m_UnsavedSink: the write-back stores without a test.
    struct SavedPlaces
    {
        float* savedFloat = nullptr;
        ColorRGBAf* savedColor = nullptr;
    };
    SavedPlaces& SavedPlacesOf(const SetPlaces& places) { return m_SavedPlaces[&places - m_SetPlaces.data()]; }
    // One way's place of a slot's id while a set of that way stores there alone: what a plain set
    // reads, 8 bytes so the set finds it by the slot in one scaled address. Else `id` is one whose
    // low bits name another slot, so no id that maps to this slot equals it: one compare of a set's
    // id checks both the slot's owner and the way.
    struct PlainPlace
    {
        int32_t id;
        int32_t offset;
    };
    static constexpr PlainPlace NoPlainPlace(size_t slot) { return {static_cast<int32_t>(slot ^ 1u), -1}; }
    // What the plain sets find without kept places: a table of two slots (mask 1) of no plain place.
    static const PlainPlace kNoPlainPlaces[2];
    // The plain places of each way, one per slot of m_SetPlaces; never null.
    struct PlainTables
    {
        const PlainPlace* floats = kNoPlainPlaces;
        const PlainPlace* vectors = kNoPlainPlaces;
        uint32_t mask = 1;
        PlainPlace Float(int32_t propertyID) const { return Load(floats + (static_cast<uint32_t>(propertyID) & mask)); }
        PlainPlace Vector(int32_t propertyID) const { return Load(vectors + (static_cast<uint32_t>(propertyID) & mask)); }
        // One 8-byte load of the entry, not one for the id and one for the offset.
        static PlainPlace Load(const PlainPlace* entry)
        {
            uint64_t bits;
            std::memcpy(&bits, entry, sizeof(bits));
            return {static_cast<int32_t>(static_cast<uint32_t>(bits)), static_cast<int32_t>(bits >> 32)};
        }
    };
    // The places are kept direct-mapped by id (ids are handed out in order, so a material's ids
    // seldom meet): a few entries for the few ids most materials are set, not one per id of the
    // whole name table (a table by id cost every material with a set kilobytes, and the pass
    // applications their cache). A slot taken by another id doubles the table up to this size;
    // beyond it the later id takes the slot.
    static constexpr size_t kFirstSetPlaces = 4; // at least two: NoPlainPlace names another slot
    static constexpr size_t kMaxSetPlaces = 1024;
    // While places are kept: the sheet the setters write is still the built one they were found in,
    // owned by this material alone (a job may have taken a reference since).
    bool SetPlacesHold() const { return m_SharedData->GetRefCount() == 1; }
    // What the inline sets find and store by instead of asking the snapshot: while places are kept and
    // the snapshot was this material's alone when last asked, the plain tables, the place generation
    // and the sheet's value block; else tables of no place and a generation no handle has, so a set
    // finds nothing and goes out of line. Every hand-out of the snapshot (a reference may follow) and
    // every change of the sheet, the snapshot or the places puts the none there; the out-of-line sets, the
    // handles' resolution and a writer's opening ask again. Atomic: jobs hand the snapshot out too.
    struct SetTables
    {
        static constexpr uint64_t kNoGeneration = ~uint64_t(0);
        std::atomic<const PlainPlace*> floats{kNoPlainPlaces};
        std::atomic<const PlainPlace*> vectors{kNoPlainPlaces};
        std::atomic<uint32_t> mask{1};
        std::atomic<uint64_t> generation{kNoGeneration};
        uint8_t* values = nullptr; // read only through a place found
        PlainPlace Float(int32_t propertyID) const
        {
            return PlainTables::Load(floats.load(std::memory_order_relaxed) +
                                     (static_cast<uint32_t>(propertyID) & mask.load(std::memory_order_relaxed)));
        }
        PlainPlace Vector(int32_t propertyID) const
        {
            return PlainTables::Load(vectors.load(std::memory_order_relaxed) +
                                     (static_cast<uint32_t>(propertyID) & mask.load(std::memory_order_relaxed)));
        }
        uint64_t Generation() const { return generation.load(std::memory_order_relaxed); }
    };
    // The value block a place the inline sets found is in.
    uint8_t* HeldSetValues() const
    {
        QUARN_ASSERT(m_SetTables.values == m_SharedData->properties.GetValues() && SetPlacesHold() &&
                     !m_SetPlaces.empty());
        return m_SetTables.values;
    }
    // Jobs hand the snapshot out concurrently: each puts the none there, and none stores once it is.
    void HandOutSetValues() const
    {
        if (m_SetTables.Generation() != SetTables::kNoGeneration)
            ForgetSetValues();
    }
    void ForgetSetValues() const;
    // The value block for the inline sets when places are kept and hold, else null; the tables, the
    // generation and the block kept for them.
    uint8_t* AskSetValues();
    // The id's kept places when they hold; else null, and the call goes the full way.
    const SetPlaces* FindSetPlaces(int32_t propertyID) const
    {
        const size_t count = m_SetPlaces.size();
        if (count == 0 || !SetPlacesHold())
            return nullptr;
        const SetPlaces* places = m_SetPlaces.data() + (static_cast<uint32_t>(propertyID) & (count - 1));
        return places->propertyID == propertyID ? places : nullptr;
    }
    // After a full-way set of a float or vector id: its places in the sheet and the tables.
    void KeepSetPlaces(int32_t propertyID);
    // The slot for the id, the table doubled first while another id holds it and it may grow.
    SetPlaces& SetPlacesSlot(int32_t propertyID);
    // The slot's plain places from its flags.
    void SetPlainPlaces(const SetPlaces& places);
    void DropSetPlaces();
    // Each kept plain place's live value copied into its saved entry. Main thread, like every set.
    void WriteBackSetPlaces();
    void WriteBack(const SetPlaces& places);
    void WriteBackSetValues() const
    {
        if (!m_SetPlaces.empty())
            const_cast<Material*>(this)->WriteBackSetPlaces();
    }
    PropertyHandle ResolvePlaces(int32_t propertyID, bool vector);
    // Four floats stored as one vector built in registers: a colour its caller made component by
    // component sits in memory as narrower stores, which a 16-byte copy's load waits for. Typed, so
    // a writer's places stay in registers across them.
    static void StoreLanes(void* place, const ColorRGBAf& color)
    {
        typedef float Lanes __attribute__((vector_size(16), aligned(4)));
        const Lanes lanes = {color.r, color.g, color.b, color.a};
        *static_cast<Lanes*>(place) = lanes;
    }
    // What a PropertyWriter stores by: the live sheet's value block, the place generation and the
    // kept places, taken when the checks of a set hold; else a generation no handle has and no table.
    struct WriterPlaces
    {
        // No handle's key: generations leave the key's low bits clear.
        static constexpr uint64_t kNoGeneration = ~uint64_t(0);
        uint8_t* values = nullptr;
        PlainTables plain;
        uint64_t generation = kNoGeneration;
    };
    WriterPlaces GetWriterPlaces();
    // A writer's set that does not store at its places: the material's own set, then the places
    // again (that set may have moved them).
    WriterPlaces WriteFloatFullWay(PropertyHandle& handle, float value);
    // The colour by value, in registers: a writer's loop then keeps no copy in memory for this call.
    WriterPlaces WriteColorFullWay(PropertyHandle& handle, ColorRGBAf color);
    WriterPlaces WriteFloatFullWay(int32_t propertyID, float value);
    WriterPlaces WriteColorFullWay(int32_t propertyID, ColorRGBAf color);
    // A handle's places hold: resolved on this material for the way and colour bit of `key`, none
    // dropped since (the place generation, which every form change moves too), the snapshot owned by
    // this material alone.
    bool HandleHolds(const PropertyHandle& handle, PropertyHandle::Way way, bool color) const
    {
        return handle.key == PropertyHandle::MakeKey(m_PlaceGeneration, way, color) && SetPlacesHold();
    }
    // A place generation no material has had (main thread and loaders alike make materials).
    static uint64_t NextPlaceGeneration();
    // The handle sets that do not store at plain places: a converted colour's at its places (the
    // sheet and the saved entry), else the full way, then resolved again unless it is a render
    // state's property's whose places still hold.
    void StoreFloat(PropertyHandle& handle, float value);
    void StoreVector(PropertyHandle& handle, float x, float y, float z, float w);
    void UpdateStateKeys();
    // The material's keywords with the instancing keyword the shadow-caster pass would draw with.
    ShaderKeywordSet ProgramKeyKeywords(const ShaderPass& caster) const;
    void PropertyChanged(int32_t propertyID);
    void RebuildKeywordSet();
    void DropUnplacedKeywords(ShaderKeywordSpace& space);
    void LogMissing(const char* format, int32_t propertyID) const;
    // The scale (offset false) or the offset of a texture, keeping the other.
    void SetTexturePlacement(int32_t propertyID, const Vector2f& value, bool offset);
    ShaderKeywordSpace* GetKeywordSpace() const;

    PPtr<Shader> m_Shader;
    int32_t m_CustomRenderQueue = -1;
    int32_t m_OwnerRendererID = 0;
    QuarnPropertySheet m_SavedProperties;
    core::string m_ShaderKeywords;
    bool m_EnableInstancingVariants = false;
    bool m_DoubleSidedGI = false;
    uint32_t m_LightmapFlags = 4;
    SharedMaterialData* m_SharedData = nullptr;

    // GetShaderOrErrorShader's last answer and what it was worked out from. It holds while the
    // material's shader ID and the error shader's ID are unchanged and no object was unregistered
    // since (a live object then stays live). An answer from an ID that named no live object is not
    // kept: that object may be loaded or registered later.
    struct ResolvedShader
    {
        Shader* shader = nullptr;
        uint64_t unregisterCount = 0;
        int32_t shaderID = 0;
        int32_t errorShaderID = 0;
        bool kept = false;
    };
    mutable ResolvedShader m_ResolvedShader;
    // After the fields every pass application reads, so these stay off their cache lines.
    // Size zero or a power of two.
    dynamic_array<SetPlaces> m_SetPlaces{kMemMaterial};
    // The material's index among those keeping places (see DropEverySetPlaces); -1 while it keeps none.
    int32_t m_KeepingIndex = -1;
    // Moves at every drop of the places: a handle resolved before holds no longer. Taken from one
    // count for all materials, in steps that leave a handle key's low bits clear.
    uint64_t m_PlaceGeneration = NextPlaceGeneration();
    // The plain places of m_SetPlaces' slots, read by every plain set.
    PlainTables m_PlainTables;
    // What the inline sets read, together.
    mutable SetTables m_SetTables;
    // The storage of m_PlainTables' entries: the floats' then the vectors'.
    dynamic_array<PlainPlace> m_PlainPlaces{kMemMaterial};
    // One per entry of m_SetPlaces; after the fields a set reads.
    dynamic_array<SavedPlaces> m_SavedPlaces{kMemMaterial};
    // Written, never read.
    ColorRGBAf m_UnsavedSink;
};

// Many sets under one check of what a single set checks each time (the snapshot held by this material
// alone), made when the writer opens and again after a set it could not store at kept places: a set
// then compares the handle or the id's kept places with the writer's and stores, reading nothing
// another thread moves (a script's or a system's values written every frame). It is a scope over one
// run of sets: while it is open nothing but its own sets may change the material, unregister an object,
// change a shader or hand out the material's snapshot. Sets through it leave what the material's own
// sets leave.
class Material::PropertyWriter
{
public:
    explicit PropertyWriter(Material& material) : m_Material(material), m_Places(material.GetWriterPlaces()) {}
    PropertyWriter(const PropertyWriter&) = delete;
    PropertyWriter& operator=(const PropertyWriter&) = delete;

    // One compare of the handle's key (its generation, way and colour bit) with the writer's.
    void SetFloat(PropertyHandle& handle, float value)
    {
        if (handle.key == PropertyHandle::MakeKey(m_Places.generation, PropertyHandle::Way::FloatPlace, false))
            [[likely]]
        {
            *reinterpret_cast<float*>(m_Places.values + handle.offset) = value;
            return;
        }
        m_Places = m_Material.WriteFloatFullWay(handle, value);
    }
    void SetColor(PropertyHandle& handle, const ColorRGBAf& color)
    {
        if (handle.key == PropertyHandle::MakeKey(m_Places.generation, PropertyHandle::Way::VectorPlace, false))
            [[likely]]
        {
            StoreLanes(m_Places.values + handle.offset, color);
            return;
        }
        m_Places = m_Material.WriteColorFullWay(handle, color);
    }
    // One compare of the id with its slot's plain id (the slot's owner and its way at once).
    void SetFloat(int32_t propertyID, float value)
    {
        const PlainPlace place = m_Places.plain.Float(propertyID);
        if (place.id == propertyID) [[likely]]
        {
            *reinterpret_cast<float*>(m_Places.values + place.offset) = value;
            return;
        }
        m_Places = m_Material.WriteFloatFullWay(propertyID, value);
    }
    void SetColor(int32_t propertyID, const ColorRGBAf& color)
    {
        const PlainPlace place = m_Places.plain.Vector(propertyID);
        if (place.id == propertyID) [[likely]]
        {
            StoreLanes(m_Places.values + place.offset, color);
            return;
        }
        m_Places = m_Material.WriteColorFullWay(propertyID, color);
    }

private:
    Material& m_Material;
    WriterPlaces m_Places;
};

// The id's plain place first: only kept places match one, and with them the snapshot the checks read.
inline void Material::SetFloat(int32_t propertyID, float value)
{
    if (const PlainPlace place = m_SetTables.Float(propertyID); place.id == propertyID) [[likely]]
    {
        std::memcpy(HeldSetValues() + place.offset, &value, sizeof(value));
        return;
    }
    StoreFloat(propertyID, value);
}

inline void Material::SetVectorComponents(int32_t propertyID, float x, float y, float z, float w)
{
    if (const PlainPlace place = m_SetTables.Vector(propertyID); place.id == propertyID) [[likely]]
    {
        StoreLanes(HeldSetValues() + place.offset, ColorRGBAf(x, y, z, w));
        return;
    }
    StoreVector(propertyID, x, y, z, w);
}

inline void Material::SetColor(int32_t propertyID, const ColorRGBAf& color)
{
    SetVectorComponents(propertyID, color.r, color.g, color.b, color.a);
}

inline void Material::SetVector(int32_t propertyID, const Vector4f& value)
{
    SetVectorComponents(propertyID, value.x, value.y, value.z, value.w);
}

inline void Material::SetFloat(PropertyHandle& handle, float value)
{
    const uint64_t key = PropertyHandle::MakeKey(m_SetTables.Generation(), PropertyHandle::Way::FloatPlace, false);
    if (handle.key == key) [[likely]]
    {
        std::memcpy(HeldSetValues() + handle.offset, &value, sizeof(value));
        return;
    }
    StoreFloat(handle, value);
}

inline void Material::SetColor(PropertyHandle& handle, const ColorRGBAf& color)
{
    const uint64_t key = PropertyHandle::MakeKey(m_SetTables.Generation(), PropertyHandle::Way::VectorPlace, false);
    if (handle.key == key) [[likely]]
    {
        StoreLanes(HeldSetValues() + handle.offset, color);
        return;
    }
    StoreVector(handle, color.r, color.g, color.b, color.a);
}
