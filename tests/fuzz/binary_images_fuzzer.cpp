// Binary images (3!:2): the bytes as an image. An image that reads must give back, through
// 3!:1, every byte it was read from except the reference count and the padding after the data;
// an image may stop short of its last word, whose missing bytes read as zeros.
#include <cstring>
#include "arrays/constructors.h"
#include "fuzz_session.h"
#include "host/representations.h"

namespace {

constexpr size_t kRefCountOffset = 4;
constexpr size_t kRefCountBytes = 4;

// The bytes of header, shape and atoms: the image without its padding.
size_t meaningfulBytes(Value v) { return 16 + 4 * size_t(v->rank) + size_t(v->count) * storedElementSize(v->type); }

void checkImageReadsBack(const uint8_t* data, size_t size, Value v) {
    Value again = binaryImage(v);
    if (!again) fuzz::fault("a value read from an image has no image");
    size_t n = meaningfulBytes(v);
    if (size_t(again->count) < n || (n + 3) / 4 > (size + 3) / 4) fuzz::fault("an image shorter than its value");
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(charsOf(again));
    for (size_t i = 0; i < n; ++i) {
        bool refCount = i >= kRefCountOffset && i < kRefCountOffset + kRefCountBytes;
        if (!refCount && bytes[i] != (i < size ? data[i] : 0))
            fuzz::fault("the image of the value read differs from the image it was read from");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::startSession();
    if (size > 70000) return -1;
    Value image = charList(int32_t(size), reinterpret_cast<const char*>(data));
    Value v = image ? fromBinaryImage(image) : nullptr;
    if (v) {
        fuzz::show(v);
        checkImageReadsBack(data, size, v);
    }
    fuzz::endInput();
    return 0;
}
