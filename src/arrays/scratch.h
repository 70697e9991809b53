// Scratch space of a verb whose size comes from its data (a slot per cell, a copy in another
// type): taken from the host-memory budget without exceptions, so that a refusal is "ws full"
// instead of the end of the process. For elements that need no construction.
#pragma once
#include <cstddef>
#include <type_traits>
#include "arrays/host_memory.h"
#include "core/errors.h"

template <class T>
class ScratchArray {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    ScratchArray() = default;
    ScratchArray(const ScratchArray&) = delete;
    ScratchArray& operator=(const ScratchArray&) = delete;
    ~ScratchArray() { hostFree(data_, bytes_); }

    // Room for n elements, their contents undefined; false after "ws full".
    [[nodiscard]] bool allocate(size_t n) {
        hostFree(data_, bytes_);
        data_ = nullptr;
        size_ = bytes_ = 0;
        if (n > SIZE_MAX / sizeof(T)) return signalError(E_WS_FULL), false;
        size_t bytes = n ? n * sizeof(T) : 1;
        data_ = static_cast<T*>(hostAllocate(bytes));
        if (!data_) return signalError(E_WS_FULL), false;
        size_ = n;
        bytes_ = bytes;
        return true;
    }
    // As allocate, every element set to `value`.
    [[nodiscard]] bool allocate(size_t n, const T& value) {
        if (!allocate(n)) return false;
        for (size_t i = 0; i < n; ++i) data_[i] = value;
        return true;
    }

    T* data() { return data_; }
    const T* data() const { return data_; }
    size_t size() const { return size_; }
    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }

private:
    T* data_ = nullptr;
    size_t size_ = 0;
    size_t bytes_ = 0;
};
