// Runs a session transcript against the real interpreter: every ">>> " line is typed at the
// prompt, and the lines after it (up to the next ">>> " or "### " line) are its exact output.
// The interpreter is fed the whole input at once, each case followed by a line that displays a
// numbered marker text; the output is cut at the markers, so every case is compared on its own
// and every mismatch is reported with its line number.
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Case {
    int line;
    std::string input;
    std::string expected;
};

// Box-drawing characters of the transcript files and the code page 437 bytes printed for them.
const std::pair<const char*, char> kBoxChars[] = {
    {"┌", '\xDA'}, {"┬", '\xC2'}, {"┐", '\xBF'}, {"├", '\xC3'}, {"┼", '\xC5'}, {"┤", '\xB4'},
    {"└", '\xC0'}, {"┴", '\xC1'}, {"┘", '\xD9'}, {"│", '\xB3'}, {"─", '\xC4'},
};

std::string translateBoxChars(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        bool replaced = false;
        for (const auto& [utf8, byte] : kBoxChars) {
            size_t n = std::strlen(utf8);
            if (text.compare(i, n, utf8) == 0) {
                out += byte;
                i += n;
                replaced = true;
                break;
            }
        }
        if (!replaced) out += text[i++];
    }
    return out;
}

std::string showBytes(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        bool found = false;
        for (const auto& [utf8, byte] : kBoxChars)
            if (c == static_cast<unsigned char>(byte)) {
                out += utf8;
                found = true;
                break;
            }
        if (found) continue;
        if (c == '\n' || (c >= 32 && c < 127)) out += char(c);
        else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        }
    }
    return out;
}

bool readTranscript(const char* path, std::vector<Case>& cases) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string line;
    int number = 0;
    Case* current = nullptr;
    while (std::getline(in, line)) {
        ++number;
        if (line.rfind(">>> ", 0) == 0 || line == ">>>") {
            cases.push_back({number, line.size() > 4 ? line.substr(4) : "", ""});
            current = &cases.back();
        } else if (line.rfind("###", 0) == 0) {
            current = nullptr;
        } else if (current) {
            current->expected += translateBoxChars(line) + "\n";
        }
    }
    return true;
}

// Runs the interpreter with the given input in the given folder and returns its standard output.
bool runInterpreter(const char* binary, const std::vector<std::string>& options, const std::string& input,
                    std::string& output, int& status) {
    char inputPath[] = "/tmp/quarn-transcript-XXXXXX";
    int fd = mkstemp(inputPath);
    if (fd < 0) return false;
    if (write(fd, input.data(), input.size()) != ssize_t(input.size())) {
        close(fd);
        unlink(inputPath);
        return false;
    }
    close(fd);
    std::string command = std::string("'") + binary + "'";
    for (const std::string& option : options) command += " '" + option + "'";
    command += std::string(" < '") + inputPath + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        unlink(inputPath);
        return false;
    }
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    status = pclose(pipe);
    unlink(inputPath);
    return true;
}

std::string marker(size_t i) { return "<<transcript case " + std::to_string(i) + " done>>"; }

}  // namespace

int main(int argc, char** argv) {
    // Options for the interpreter follow the transcript; each is quoted for the shell whole.
    std::vector<std::string> options(argv + (argc > 3 ? 3 : argc), argv + argc);
    bool quotable = true;
    for (const std::string& option : options) quotable = quotable && option.find('\'') == std::string::npos;
    if (argc < 3 || !quotable) {
        std::cerr << "usage: transcript_runner QUARN TRANSCRIPT [OPTION...] (options without quotes)\n";
        return 2;
    }
    std::vector<Case> cases;
    if (!readTranscript(argv[2], cases)) {
        std::cerr << "cannot read " << argv[2] << "\n";
        return 2;
    }
    std::string input;
    for (size_t i = 0; i < cases.size(); ++i) input += cases[i].input + "\n'" + marker(i) + "'\n";
    std::string output;
    int status = 0;
    if (!runInterpreter(argv[1], options, input, output, status)) {
        std::cerr << "cannot run " << argv[1] << "\n";
        return 2;
    }
    // Skip the banner: its first line and the empty line after it.
    size_t pos = output.find("\n\n");
    if (pos == std::string::npos) {
        std::cerr << argv[2] << ": no banner in the output:\n" << showBytes(output) << "\n";
        return 1;
    }
    pos += 2;
    int failures = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        std::string markerLine = "   " + marker(i) + "\n";
        size_t end = output.find(markerLine, pos);
        std::string actual = output.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        pos = end == std::string::npos ? output.size() : end + markerLine.size();
        if (actual == "   " + c.expected) continue;
        ++failures;
        std::cerr << argv[2] << ":" << c.line << ": mismatch for: " << c.input << "\n--- expected\n"
                  << showBytes(c.expected) << "--- actual\n"
                  << showBytes(actual.rfind("   ", 0) == 0 ? actual.substr(3) : actual) << "---\n";
    }
    std::cerr.flush();
    std::cout << (cases.size() - failures) << " passed, " << failures << " failed\n";
    return failures == 0 ? 0 : 1;
}
