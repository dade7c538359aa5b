#pragma once
// The engine's class registration list: registers the message parameter pseudo-types, then every
// native class with the name of its module, by explicit calls (a static library would drop
// self-registering statics). The player calls it once during start-up, after the object registry's
// start-up step and before TypeManager::InitializeTypes. Main thread.
void RegisterAllClasses();
