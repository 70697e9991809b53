// The console program: takes no arguments and runs the session on a thread with a large stack,
// so that 511 levels of nested explicit definitions never overflow the host stack.
#include <malloc.h>
#include <pthread.h>
#include <csignal>
#include "session/session.h"

namespace {

constexpr size_t kInterpreterStackBytes = size_t(1) << 30;

void* sessionThread(void* status) {
    *static_cast<int*>(status) = runSession();
    return nullptr;
}

}  // namespace

int main() {
    // Verbs take and give back scratch space all the time: keep freed host memory instead of
    // returning it to the system after every call.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    int status = 0;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kInterpreterStackBytes);
    pthread_t thread;
    if (pthread_create(&thread, &attributes, sessionThread, &status) != 0) return runSession();
    // The interrupt key goes to the session's thread, where it wakes a sleep or a read.
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    pthread_sigmask(SIG_BLOCK, &interrupt, nullptr);
    pthread_join(thread, nullptr);
    return status;
}
