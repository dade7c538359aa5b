#pragma once
// Gives the coroutine scheduler (a lower library) what it needs of asynchronous operations: counting,
// the done query and the coroutine continuation. Installed by the engine's start-up; main thread.
void InstallAsyncOperationCoroutineHooks();
