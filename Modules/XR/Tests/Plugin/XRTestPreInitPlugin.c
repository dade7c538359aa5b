/* A pre-initialisation library for the XR tests: its entry finds the pre-initialisation table in
 * the registry it is handed and registers a provider whose answers the tests know. */
#include <stdbool.h>
#include <stdint.h>
#include <string.h>

/* XRSDKPreInit looks its table up by a two-part id and hands it one static provider, whose
   callbacks answer from fixed data. The host passes the provider's userData pointer back as the
   first argument of each callback, and both name queries go through one copy routine. The structs
   are read by position on both sides, so the order and types of their fields must match the
   host's. */
struct Registry
{
    void* findInterface;
    void* addInterface;
    void* (*findInterfaceByParts)(uint64_t high, uint64_t low);
    void* addInterfaceByParts;
};

/* The initialiser in XRSDKPreInit fills these by position. The two name queries have the same
   type, so swapping them would still compile. */
struct Provider
{
    void* userData;
    bool (*queryValue)(void* userData, uint64_t* value);
    bool (*queryValueFor)(void* userData, uint64_t first, uint64_t second, uint64_t* value);
    bool (*queryNamesA)(void* userData, uint32_t capacity, uint32_t* count, char* buffer);
    bool (*queryNamesB)(void* userData, uint32_t capacity, uint32_t* count, char* buffer);
};

struct PreInitInterface
{
    void (*registerProvider)(const struct Provider* provider);
};

static const uint64_t kInterfaceHigh = 0x4e5eb567159f4848ull;
static const uint64_t kInterfaceLow = 0x9969601f505a455eull;
static int s_UserData;

/* Answers 42 only when the host passes back the pointer it was registered with; a lost or altered
   userData shows as 0, not as a failed call. */
static bool QueryValue(void* userData, uint64_t* value)
{
    *value = userData == &s_UserData ? 42u : 0u;
    return true;
}

static bool QueryValueFor(void* userData, uint64_t first, uint64_t second, uint64_t* value)
{
    (void)userData;
    *value = first + second;
    return true;
}

/* The needed size, terminator included, goes to count even when the call then fails, so a caller
   can ask with a null buffer first. "plugin-a" needs 9: a capacity of 8 returns false with count 9
   and leaves the buffer untouched. */
static bool QueryNames(const char* names, uint32_t capacity, uint32_t* count, char* buffer)
{
    const uint32_t length = (uint32_t)strlen(names) + 1;
    if (count != NULL)
        *count = length;
    if (buffer == NULL || capacity < length)
        return false;
    memcpy(buffer, names, length);
    return true;
}

static bool QueryNamesA(void* userData, uint32_t capacity, uint32_t* count, char* buffer)
{
    (void)userData;
    return QueryNames("plugin-a", capacity, count, buffer);
}

static bool QueryNamesB(void* userData, uint32_t capacity, uint32_t* count, char* buffer)
{
    (void)userData;
    return QueryNames("plugin-b", capacity, count, buffer);
}

__attribute__((visibility("default"))) void XRSDKPreInit(struct Registry* registry)
{
    /* Static, so the pointer given to the host stays valid after this function returns. */
    static const struct Provider provider = {&s_UserData, QueryValue, QueryValueFor, QueryNamesA, QueryNamesB};
    struct PreInitInterface* table = registry->findInterfaceByParts(kInterfaceHigh, kInterfaceLow);
    /* A host without this table gets no provider, and the entry returns without an error. */
    if (table != NULL)
        table->registerProvider(&provider);
}
