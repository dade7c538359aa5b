// Mbed TLS's mutexes (the shared generator's among them) are its own: Debian builds the library
// with its pthread threading layer rather than the alternative-threading hooks, so the engine's
// mutexes cannot be installed in their place, and there is nothing to set up at start-up.
#include <mbedtls/config.h>

#if !defined(MBEDTLS_THREADING_C) || !defined(MBEDTLS_THREADING_PTHREAD)
#error "The TLS module's shared generator relies on Mbed TLS's pthread mutexes"
#endif
