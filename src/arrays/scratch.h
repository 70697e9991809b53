// Scratch space of a verb whose size comes from its data (a slot per cell, a copy in another
// type, a list built as it goes): taken from the host-memory budget without exceptions, so that
// a refusal is "ws full" instead of the end of the process. For elements that need no construction.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include "arrays/host_memory.h"
#include "core/errors.h"

template <class T>
class ScratchArray {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    ScratchArray() = default;
    ScratchArray(const ScratchArray&) = delete;
    ScratchArray& operator=(const ScratchArray&) = delete;
    // Moved by exchange: what this one held is freed with the other.
    ScratchArray(ScratchArray&& other) noexcept { swap(other); }
    ScratchArray& operator=(ScratchArray&& other) noexcept {
        swap(other);
        return *this;
    }
    ~ScratchArray() { hostFree(data_, capacity_ * sizeof(T)); }

    // Room for n elements, their contents undefined; false after "ws full".
    [[nodiscard]] bool allocate(size_t n) {
        hostFree(data_, capacity_ * sizeof(T));
        data_ = nullptr;
        size_ = capacity_ = 0;
        if (!reserve(n ? n : 1)) return false;
        size_ = n;
        return true;
    }
    // As allocate, every element set to `value`.
    [[nodiscard]] bool allocate(size_t n, const T& value) {
        if (!allocate(n)) return false;
        for (size_t i = 0; i < n; ++i) data_[i] = value;
        return true;
    }
    // Room for n elements in all, keeping the ones there are.
    [[nodiscard]] bool reserve(size_t n) {
        if (n <= capacity_) return true;
        if (n > SIZE_MAX / sizeof(T)) return signalError(E_WS_FULL), false;
        T* grown = static_cast<T*>(hostReallocate(data_, capacity_ * sizeof(T), n * sizeof(T)));
        if (!grown) return signalError(E_WS_FULL), false;
        data_ = grown;
        capacity_ = n;
        return true;
    }
    // One element more at the end, the room doubled when it is full.
    [[nodiscard]] bool push(const T& value) {
        if (size_ == capacity_ && !reserve(capacity_ < 8 ? 8 : 2 * capacity_)) return false;
        data_[size_++] = value;
        return true;
    }
    [[nodiscard]] bool append(const T* values, size_t n) {
        if (size_ + n > capacity_ && !reserve(size_ + n > 2 * capacity_ ? size_ + n : 2 * capacity_)) return false;
        for (size_t i = 0; i < n; ++i) data_[size_ + i] = values[i];
        size_ += n;
        return true;
    }
    void clear() { size_ = 0; }
    // The first n elements kept, n at most the size.
    void shrink(size_t n) { size_ = n < size_ ? n : size_; }
    void swap(ScratchArray& other) {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }

    T* data() { return data_; }
    const T* data() const { return data_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }

private:
    T* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

// Text for the host in scratch space: `chars` added at the end, with a NUL after the text that
// its size does not count, so that data() is a C string; false after "ws full".
[[nodiscard]] inline bool appendHostText(ScratchArray<char>& text, const char* chars, size_t n) {
    if (!text.append(chars, n) || !text.push(0)) return false;
    text.shrink(text.size() - 1);
    return true;
}
[[nodiscard]] inline bool appendHostText(ScratchArray<char>& text, const char* chars) {
    size_t n = 0;
    while (chars[n]) ++n;
    return appendHostText(text, chars, n);
}
