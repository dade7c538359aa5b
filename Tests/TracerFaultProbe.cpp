// A program whose child's leak check faults, for the ctest entry that shows every entry failing on
// such output (quarn_tests_fail_on_sanitizer_faults, cmake/QuarnArea.cmake). The child parks a thread
// in a signal handler on an alternate stack while the thread's own stack holds an unreadable page:
// LeakSanitizer's tracer, which then reads the whole recorded stack, faults at the child's exit
// ("Tracer caught signal 11") and the child's exit reads no leak. The parent ends with status 0
// whatever the child's, as a test that checks only what its child wrote would: only the output
// tells. Built and run under AddressSanitizer only.
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace TracerFaultProbe
{
constexpr size_t kThreadStackSize = 1 << 20;
// Far below the frames the thread's start leaves near the stack's top, so the thread never touches it.
constexpr size_t kUnreadablePage = 16;
constexpr size_t kAlternateStackSize = 64 * 1024;

char s_AlternateStack[kAlternateStackSize];
sem_t s_Parked;

void Park(int)
{
    sem_post(&s_Parked);
    for (;;)
        pause();
}

void* ParkOnAlternateStack(void* stack)
{
    const size_t page = static_cast<size_t>(getpagesize());
    mprotect(static_cast<char*>(stack) + kUnreadablePage * page, page, PROT_NONE);
    stack_t alternate = {};
    alternate.ss_sp = s_AlternateStack;
    alternate.ss_size = sizeof(s_AlternateStack);
    sigaltstack(&alternate, nullptr);
    struct sigaction action = {};
    action.sa_handler = Park;
    action.sa_flags = SA_ONSTACK;
    sigaction(SIGUSR1, &action, nullptr);
    raise(SIGUSR1);
    return nullptr;
}

// In the child: parks the thread, then ends through exit, so the leak check runs.
[[noreturn]] void ExitWithParkedThread()
{
    sem_init(&s_Parked, 0, 0);
    void* stack = mmap(nullptr, kThreadStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (stack == MAP_FAILED)
        std::_Exit(EXIT_FAILURE);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstack(&attributes, stack, kThreadStackSize);
    pthread_t thread;
    if (pthread_create(&thread, &attributes, &ParkOnAlternateStack, stack) != 0)
        std::_Exit(EXIT_FAILURE);
    sem_wait(&s_Parked);
    std::exit(EXIT_SUCCESS);
}
} // namespace TracerFaultProbe

int main()
{
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0)
        TracerFaultProbe::ExitWithParkedThread();
    int status = 0;
    waitpid(child, &status, 0);
    std::printf("TracerFaultProbe: the child ended with status %d\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return EXIT_SUCCESS;
}
