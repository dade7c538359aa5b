/*
 * Builds the table of TLS function pointers for the script runtime and hands it over when the
 * module registry runs this module's initialise callback. The table is a function-local static
 * filled on the first request, so the same pointer comes back each time and nobody frees it. One
 * flag ties the registered callbacks together: initialise sets it and then installs the table, a
 * repeated initialise returns early, and clean-up clears it so that a later initialise installs
 * again.
 */
#include "Modules/TLS/TLSModule.h"

#include "Modules/TLS/TLSInterface.h"
#include "Runtime/Utilities/ModuleRegistry.h"
#include "StandIns/ScriptRuntime/TLSInterface.h"

#include <cstddef>

namespace TLSModuleCpp
{
// Shared by the initialise and clean-up callbacks and IsModuleLoaded_TLS. It is a plain bool
// without a lock, so these must not run at the same time on different threads.
bool s_Loaded = false;
} // namespace TLSModuleCpp

// The class library reads the table by position: two header values, then 31 operation slots.
static_assert(offsetof(TLSInterface, errorStateCreate) == 16 &&
                  offsetof(TLSInterface, randomGenerateBytes) == 16 + 30 * 8 && sizeof(TLSInterface) == 16 + 31 * 8,
              "the table's layout is a contract");

const TLSInterface* GetTLSInterface()
{
    // The language runs this initialiser once even when several threads make the first call
    // together, so no caller sees a half-filled table.
    static const TLSInterface s_Table = []
    {
        // The braces null each slot first, so an operation left unassigned below is a null pointer
        // and not garbage.
        TLSInterface table{};
        table.invalidHandle = kTLSInvalidHandle;
        // Minimum, then maximum. Creating a context with an inverted pair such as {2, 1} is
        // refused.
        table.defaultProtocolRange = TLSProtocolRange{0, 2};
        table.errorStateCreate = &TLSErrorStateCreate;
        table.errorStateRaise = &TLSErrorStateRaise;
        table.keyGetRef = &TLSKeyGetRef;
        table.keyParseDer = &TLSKeyParseDer;
        table.keyParsePem = &TLSKeyParsePem;
        table.keyFree = &TLSKeyFree;
        table.certificateExportDer = &TLSCertificateExportDer;
        table.certificateListGetRef = &TLSCertificateListGetRef;
        table.certificateListGetCertificate = &TLSCertificateListGetCertificate;
        table.certificateListCreate = &TLSCertificateListCreate;
        table.certificateListAppend = &TLSCertificateListAppend;
        table.certificateListAppendDer = &TLSCertificateListAppendDer;
        table.certificateListAppendPem = &TLSCertificateListAppendPem;
        table.certificateListFree = &TLSCertificateListFree;
        table.verifyWithSystemTrust = &TLSVerifyWithSystemTrust;
        table.verifyWithExplicitCA = &TLSVerifyWithExplicitCA;
        table.contextCreateServer = &TLSContextCreateServer;
        table.contextCreateClient = &TLSContextCreateClient;
        table.contextRequireClientAuthentication = &TLSContextRequireClientAuthentication;
        table.contextSetCertificateCallback = &TLSContextSetCertificateCallback;
        table.contextSetTraceCallback = &TLSContextSetTraceCallback;
        table.contextSetVerifyCallback = &TLSContextSetVerifyCallback;
        table.contextSetCipherSuites = &TLSContextSetCipherSuites;
        table.contextGetCipherSuite = &TLSContextGetCipherSuite;
        table.contextGetProtocol = &TLSContextGetProtocol;
        table.contextProcessHandshake = &TLSContextProcessHandshake;
        table.contextRead = &TLSContextRead;
        table.contextWrite = &TLSContextWrite;
        table.contextNotifyClose = &TLSContextNotifyClose;
        table.contextFree = &TLSContextFree;
        table.randomGenerateBytes = &TLSRandomGenerateBytes;
        return table;
    }();
    return &s_Table;
}

bool IsModuleLoaded_TLS()
{
    return TLSModuleCpp::s_Loaded;
}

void RegisterModule_TLS()
{
    ModuleDescription module;
    module.name = "TLS";
    // The early registration's initialise runs first; the list's second one finds the flag set.
    module.initialize = []
    {
        if (TLSModuleCpp::s_Loaded)
            return;
        TLSModuleCpp::s_Loaded = true;
        ScriptRuntime::InstallTLSInterface(GetTLSInterface());
    };
    // The runtime's pointer is left alone; it stays usable because the table is static.
    module.cleanup = [] { TLSModuleCpp::s_Loaded = false; };
    RegisterModule(module);
}
