#pragma once
// Stands in for the part of the platform's symbol lookup that finds OpenGL ES extension entry
// points: the device looks names up in its own program first (dlsym), and Debian's libGLESv2
// (glvnd) exports the core ES 3.2 names but not every extension's, so a name that lookup misses is
// asked of EGL here. glvnd answers every name that begins with "gl" with a dispatch stub, supported
// by the context or not, so only names outside that namespace come back null; the device's
// capability flags keep callers away from entry points the context lacks. Any thread.

// The entry point of the name, or null.
void* GetGLESProcAddress(const char* name);
