/*
 * Checks the operations table slot by slot, calls a few operations through it, then takes the
 * registered module through initialise, a repeated initialise and clean-up. The installed table is
 * global state, so it is set to null before each initialise to show whether that call installed
 * anything.
 */
#include "Modules/TLS/TLSInterface.h"
#include "Modules/TLS/TLSModule.h"
#include "Runtime/Utilities/ModuleRegistry.h"
#include "StandIns/ScriptRuntime/TLSInterface.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(TLSInterface, TheTableIsFilledOnceAndTheModulesInitialisationHandsItToTheScriptRuntime)
{
    const TLSInterface* table = GetTLSInterface();
    ASSERT_EQ(GetTLSInterface(), table);
    EXPECT_EQ(table->invalidHandle, kTLSInvalidHandle);
    EXPECT_EQ(table->defaultProtocolRange.minimum, 0u);
    EXPECT_EQ(table->defaultProtocolRange.maximum, 2u);
    void* slots[31];
    // The slots lie one after another, so copying them as raw pointers lets one loop find any that
    // was left null.
    std::memcpy(slots, &table->errorStateCreate, sizeof(slots));
    for (size_t i = 0; i < 31; ++i)
        EXPECT_NE(slots[i], nullptr) << "operation " << i;
    // The null check cannot notice two swapped slots; this pins one operation to its place.
    EXPECT_EQ(reinterpret_cast<void*>(table->contextProcessHandshake),
              reinterpret_cast<void*>(&TLSContextProcessHandshake));
    TLSErrorState state = table->errorStateCreate();
    EXPECT_EQ(state.magic, kTLSErrorStateMagic);
    uint8_t bytes[8] = {};
    table->randomGenerateBytes(bytes, sizeof(bytes), &state);
    EXPECT_EQ(state.code, 0u);
    const char text[] = "plain";
    TLSCertificateList* list = table->certificateListCreate(&state);
    EXPECT_EQ(table->certificateListAppendPem(list, text, std::strlen(text), &state), 0u);
    EXPECT_EQ(state.code, static_cast<uint32_t>(TLSErrorCode::InvalidFormat));
    table->certificateListFree(list);

    // The start-up's early registration and the module list's both initialise; one handing-over.
    ScriptRuntime::InstallTLSInterface(nullptr);
    const ModuleDescription* module = FindModule("TLS");
    if (module == nullptr)
    {
        RegisterModule_TLS();
        module = FindModule("TLS");
    }
    ASSERT_NE(module, nullptr);
    // Needs the loaded flag to be clear: with the module already loaded this would install nothing
    // and the next check would fail.
    module->initialize();
    EXPECT_EQ(ScriptRuntime::GetTLSInterface(), table);
    ScriptRuntime::InstallTLSInterface(nullptr);
    module->initialize(); // already loaded: nothing more
    EXPECT_EQ(ScriptRuntime::GetTLSInterface(), nullptr);
    module->cleanup();
    EXPECT_FALSE(IsModuleLoaded_TLS());
}
