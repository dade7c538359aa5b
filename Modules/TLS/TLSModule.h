#pragma once
// The TLS module: one table of TLS operations over Mbed TLS (Mbedtls.h) for the script runtime's
// class library, handed to the runtime at the module's first initialisation, and the helpers the
// engine calls directly (certificate lists for the URL-session transport, digests for the bundle
// cache). The start-up registers it early (RegisterModule_TLSEarly, generated) and once more in the
// module list, where the second registration does nothing.

// Adds the module to the module registry; called by the generated module list.
void RegisterModule_TLS();
// Set by the module's initialise, cleared by its clean-up.
bool IsModuleLoaded_TLS();
