// Host memory for working space inside one operation. Such space is never a value, so it is
// not bound by the block limit; it is taken from the host-memory budget, and failing to get it is
// "ws full".
#pragma once
#include <cstddef>
#include "arrays/host_memory.h"
#include "core/errors.h"

class ScratchBuffer {
public:
    explicit ScratchBuffer(size_t bytes) { (void)reserve(bytes); }
    ScratchBuffer(const ScratchBuffer&) = delete;
    ScratchBuffer& operator=(const ScratchBuffer&) = delete;
    ~ScratchBuffer() { hostFree(data_, size_); }

    char* data() const { return data_; }
    size_t size() const { return size_; }
    bool ok() const { return data_ != nullptr; }

    // Grows to at least bytes, keeping the contents; false (with "ws full") when the host refuses.
    [[nodiscard]] bool reserve(size_t bytes) {
        if (bytes <= size_ && data_) return true;
        if (bytes == 0) bytes = 1;
        void* grown = hostReallocate(data_, size_, bytes);
        if (!grown) {
            signalError(E_WS_FULL);
            return false;
        }
        data_ = static_cast<char*>(grown);
        size_ = bytes;
        return true;
    }

private:
    char* data_ = nullptr;
    size_t size_ = 0;
};
