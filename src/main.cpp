// The console program: reads its one option, --max-value-bytes=N, and runs the session on a
// thread with a large stack, so that 511 levels of nested explicit definitions never overflow the
// host stack.
#include <malloc.h>
#include <pthread.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "session/session.h"
#include "session/state.h"

namespace {

constexpr size_t kInterpreterStackBytes = size_t(1) << 30;

void* sessionThread(void* status) {
    *static_cast<int*>(status) = runSession();
    return nullptr;
}

constexpr char kMaxValueOption[] = "--max-value-bytes=";
constexpr int kUsageStatus = 2;

// Sets the largest value from --max-value-bytes=N (decimal digits only, 65520 to 2147483647).
// Returns false, with a message on standard error, for any other N; other arguments are ignored.
bool readMaxValueOption(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], kMaxValueOption, sizeof kMaxValueOption - 1) != 0) continue;
        const char* digits = argv[i] + sizeof kMaxValueOption - 1;
        bool valid = *digits && std::strspn(digits, "0123456789") == std::strlen(digits) && std::strlen(digits) <= 10;
        long long n = valid ? std::strtoll(digits, nullptr, 10) : 0;
        if (!valid || n < MAX_BLOCK_BYTES || n > MAX_VALUE_BYTES_CEILING) {
            std::fprintf(stderr, "quarn: --max-value-bytes needs an integer from %d to %d\n", MAX_BLOCK_BYTES,
                         MAX_VALUE_BYTES_CEILING);
            return false;
        }
        session.maxValueBytes = int32_t(n);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (!readMaxValueOption(argc, argv)) return kUsageStatus;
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
    pthread_join(thread, nullptr);
    return status;
}
