#pragma once
// Shader property names as 32-bit ids: code that sets or reads shader values compares ids, and a
// name is needed only to register it, print it or persist it. The top two bits tag the id: 00 a
// plain id handed out densely from 0 in registration order (0 is always the empty name), 01, 10 and
// 11 the index of a built-in vector, matrix or texture parameter of the device layer's tables, so
// the device recognises those without a lookup. -1 is "<noninit>", never a registered name. Any
// thread after start-up (the registry is guarded by a reader-writer spin lock).
#include <cstdint>

struct FastPropertyName
{
    static constexpr int32_t kNoProperty = -1;
    static constexpr const char* kNoPropertyName = "<noninit>";
    static constexpr uint32_t kTagMask = 0xC0000000u;
    static constexpr uint32_t kIndexMask = 0x3FFFFFFFu;
    static constexpr uint32_t kBuiltinVectorTag = 0x40000000u;
    static constexpr uint32_t kBuiltinMatrixTag = 0x80000000u;
    static constexpr uint32_t kBuiltinTextureTag = 0xC0000000u;
    // Names registered before start-up wait in a table of this size.
    static constexpr int32_t kMaxPendingNames = 500;

    // Valid within one run: persisted data holds names.
    int32_t index = kNoProperty;

    FastPropertyName() = default;
    explicit FastPropertyName(const char* name) { Init(name); }

    // Sets index from the name, registering it when new; null and "<noninit>" give kNoProperty. Names
    // differ by case. Before start-up it only queues the object (a static object initialised during
    // program load, on the main thread) and fills its id at start-up; such an object must live until
    // then.
    void Init(const char* name);
    const char* GetName() const { return GetName(index); }
    bool IsValid() const { return index != kNoProperty; }
    bool IsBuiltin() const { return index != kNoProperty && (static_cast<uint32_t>(index) & kTagMask) != 0; }

    // The name's id as a value; never queues, so before start-up it gives kNoProperty.
    static int32_t ToID(const char* name);
    // The name of an id, valid until shutdown; "<noninit>" for -1, for a tagged index beyond its
    // table and for a plain id not handed out.
    static const char* GetName(int32_t id);

    friend bool operator==(FastPropertyName a, FastPropertyName b) { return a.index == b.index; }
};

// The CRC-32 of the name's bytes (zlib's value) masked to 28 bits.
uint32_t PropertyNameHash(const char* name);
// The id of a registered name with that hash (the last in name order when several share it), else -1.
int32_t FindPropertyByNameHash(uint32_t hash);

// Start-up and shutdown of the registry (the init registry's order-0 entry calls these, on the main
// thread); the registry lives between them. Start-up builds the device layer's built-in tables,
// registers "" as 0, then every queued name in order.
void InitializeFastPropertyNames();
void CleanupFastPropertyNames();
bool AreFastPropertyNamesInitialized();
// The next plain id: the count of plain names registered.
int32_t GetFastPropertyNameCount();
// Adds the start-up entry to the init registry; the player's runtime statics call it.
void RegisterFastPropertyNameStatics();
