/*
 * Hands jobs one at a time to a single thread with a large stack. A caller leaves a pointer in
 * job_ and waits; loop runs the job and clears job_, which tells the caller it is done. mutex_
 * guards job_ and stopping_, and changed_ announces changes in both directions.
 */
#include "session/interpreter_thread.h"

namespace {
// Reserved address space only: the host commits the pages a deep recursion touches.
constexpr size_t kInterpreterStackBytes = size_t(1) << 30;
}  // namespace

bool InterpreterThread::start() {
    if (running_) return true;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kInterpreterStackBytes);
    stopping_ = false;
    running_ = pthread_create(&thread_, &attributes, loop, this) == 0;
    pthread_attr_destroy(&attributes);
    return running_;
}

void InterpreterThread::run(const std::function<void()>& job) {
    if (!running_) {
        job();
        return;
    }
    // Held until the job is done, so a second caller cannot overwrite job_; a job that itself
    // called run would wait here forever.
    std::lock_guard<std::mutex> turn(turn_);
    std::unique_lock<std::mutex> lock(mutex_);
    job_ = &job;
    changed_.notify_all();
    changed_.wait(lock, [this] { return job_ == nullptr; });
}

void InterpreterThread::stop() {
    if (!running_) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        changed_.notify_all();
    }
    pthread_join(thread_, nullptr);
    running_ = false;
}

void* InterpreterThread::loop(void* self) {
    auto* owner = static_cast<InterpreterThread*>(self);
    std::unique_lock<std::mutex> lock(owner->mutex_);
    for (;;) {
        owner->changed_.wait(lock, [owner] { return owner->job_ != nullptr || owner->stopping_; });
        // Tested before stopping_, so a job already handed over still runs when stop is called.
        if (owner->job_) {
            lock.unlock();
            (*owner->job_)();
            lock.lock();
            owner->job_ = nullptr;
            owner->changed_.notify_all();
        } else {
            return nullptr;
        }
    }
}
