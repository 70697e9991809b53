// Which bytes of a displayed picture are box frames: the picture is drawn a second time with
// other box characters, and the bytes that change are the frame cells. Data bytes, even those
// equal to a box character, stay the same in both drawings.
#include <cstring>
#include "api/library_state.h"
#include "core/state.h"
#include "format/display.h"
#include "session/console.h"

namespace {

constexpr int kBoxCharCount = 11;

// Distinct stand-ins, each different from the box character it replaces, and the role each names.
struct ProbeChars {
    uint8_t chars[kBoxCharCount];
    int roleOf(uint8_t byte) const {
        for (int k = 0; k < kBoxCharCount; ++k)
            if (chars[k] == byte) return k;
        return -1;
    }
};

ProbeChars probeCharsFor(const uint8_t* boxChars) {
    ProbeChars probe{};
    for (int k = 0; k < kBoxCharCount; ++k) probe.chars[k] = uint8_t(boxChars[k] == k + 1 ? 0x41 + k : k + 1);
    return probe;
}

// The picture drawn with the probe characters, to the screen only, never to the log.
// Empty when it cannot be drawn, or the host has no room for it (then "ws full" is pending).
CapturedText drawWith(Value result, const ProbeChars& probe) {
    uint8_t saved[kBoxCharCount];
    std::memcpy(saved, session.boxChars, kBoxCharCount);
    FILE* log = session.logFile;
    bool screen = session.screenOutput;
    std::memcpy(session.boxChars, probe.chars, kBoxCharCount);
    session.logFile = nullptr;
    session.screenOutput = true;
    CapturedText drawn;
    setOutputSink(appendToCaptured, &drawn);
    Value shown = displayValue(result);
    setOutputSink(nullptr, nullptr);
    std::memcpy(session.boxChars, saved, kBoxCharCount);
    session.logFile = log;
    session.screenOutput = screen;
    if (!shown) drawn.clear();
    return drawn;
}

}  // namespace

void markFrames(Value result, const CapturedText& output, size_t displayStart, CapturedText& frames) {
    ProbeChars probe = probeCharsFor(session.boxChars);
    CapturedText drawn = drawWith(result, probe);
    if (drawn.size() != output.size() - displayStart) return;
    for (size_t i = 0; i < drawn.size(); ++i) {
        if (drawn[i] == output[displayStart + i]) continue;
        int role = probe.roleOf(uint8_t(drawn[i]));
        if (role >= 0) frames[displayStart + i] = char(1 + role);
    }
}
