#pragma once
// The shader system's entries in the engine's init registry: at order -1 the built-in keywords and
// the tag registry, at order 0 the property-name registry. The player's runtime statics call this
// once before the start-up pass. Main thread.
void RegisterShaderStatics();
