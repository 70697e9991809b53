// A thread whose stack is deep enough for 511 levels of nested explicit definitions, which the
// host's default stack is not. The console runs its session on one; the library runs every
// sentence of its client on one.
#pragma once
#include <condition_variable>
#include <functional>
#include <mutex>
#include <pthread.h>

class InterpreterThread {
public:
    InterpreterThread() = default;
    InterpreterThread(const InterpreterThread&) = delete;
    InterpreterThread& operator=(const InterpreterThread&) = delete;
    ~InterpreterThread() { stop(); }

    // False when the host refused the thread.
    bool start();
    // Runs job on the thread and waits for it to finish; on the calling thread when not started.
    // Callers on several threads take turns.
    void run(const std::function<void()>& job);
    void stop();

private:
    static void* loop(void* self);

    pthread_t thread_{};
    bool running_ = false;
    bool stopping_ = false;
    const std::function<void()>* job_ = nullptr;
    std::mutex turn_;  // one caller's job at a time
    std::mutex mutex_;
    std::condition_variable changed_;
};
