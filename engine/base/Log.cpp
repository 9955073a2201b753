/*
 * Turns log calls into text and appends them as JSON events to one process-wide record, which
 * events::record() also fills directly. Each event is stamped with the time last given to
 * setTime(), so the clock must be set first. Nothing here takes a lock, so calls must not overlap
 * between threads.
 */
#include "base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <set>

namespace eng {

namespace {

struct EventRecord {
    nlohmann::json list = nlohmann::json::array();
    std::set<std::string> loggedOnce;
    bool verbose = false;
    bool problemsToStderr = false;
    double now = 0;
    long limit = events::kDefaultEventLimit;
    long dropped = 0;
};

EventRecord& record() {
    static EventRecord* r = new EventRecord();  // lives for the process
    return *r;
}

// Formats twice: the first pass only measures, on a copy because vsnprintf uses up the list it is
// given. For "abc" n is 3, and the buffer gets 4 bytes for the terminator, then is cut back to 3.
std::string formatV(const char* fmt, va_list args) {
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (n <= 0) return {};
    std::string text(size_t(n) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), fmt, args);
    text.resize(size_t(n));
    return text;
}

void logText(const std::string& raw) {
    const std::string text = printable(raw);
    if (record().verbose) std::fprintf(stderr, "%s\n", text.c_str());
    events::record("log", {{"text", text}});
}

}  // namespace

std::string printable(std::string_view text) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    auto escape = [&](unsigned char byte) {
        out += "\\x";
        out += kHex[byte >> 4];
        out += kHex[byte & 15];
    };
    for (size_t i = 0; i < text.size(); ++i) {
        // Where char is signed, bytes from 0x80 up would be negative and pass the < 0x20 test, so
        // UTF-8 letters would be escaped.
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7f) {
            escape(byte);
        } else if (byte == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
            escape(byte);  // a C1 control in UTF-8: both of its bytes
            escape(static_cast<unsigned char>(text[++i]));
        } else {
            out += char(byte);
        }
    }
    return out;
}

void log(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string text = formatV(fmt, args);
    va_end(args);
    logText(text);
}

void logOnce(const std::string& key, const char* fmt, ...) {
    // Only the key decides: a repeat returns before formatting, even if its text differs, until
    // events::clear() forgets the keys.
    if (!record().loggedOnce.insert(key).second) return;
    va_list args;
    va_start(args, fmt);
    std::string text = formatV(fmt, args);
    va_end(args);
    // Skipped when verbose, because logText() then prints the same line.
    if (record().problemsToStderr && !record().verbose) std::fprintf(stderr, "%s\n", printable(text).c_str());
    logText(text);
}

void logAssert(const char* file, const char* function, int line) {
    char text[512];
    std::snprintf(text, sizeof text, "%s function:%s line:%d", file ? file : "?",
                  function ? function : "?", line);
    std::fprintf(stderr, "%s\n", text);
    events::record("log", {{"text", std::string(text)}});
}

namespace events {

void record(const std::string& kind, nlohmann::json fields) {
    nlohmann::json entry = nlohmann::json::object();
    if (fields.is_object()) entry = std::move(fields);
    // Set after the caller's fields, so a field named t or kind is overwritten.
    entry["t"] = ::eng::record().now;
    entry["kind"] = kind;
    EventRecord& r = ::eng::record();
    r.list.push_back(std::move(entry));
    // With limit 50000, the 50001st entry makes drop 1 + 5000 and leaves 45000, so the next 5000
    // events erase nothing.
    if (long(r.list.size()) > r.limit) {
        // The oldest tenth goes in one erase, so the cost per event stays small.
        const long drop = long(r.list.size()) - r.limit + r.limit / 10;
        r.list.erase(r.list.begin(), r.list.begin() + drop);
        r.dropped += drop;
    }
}

long dropped() { return ::eng::record().dropped; }
// The floor of 10 keeps limit / 10 at least 1. A lowered limit trims nothing until the next event
// arrives.
void setLimit(long maxEvents) { ::eng::record().limit = maxEvents < 10 ? 10 : maxEvents; }
long limit() { return ::eng::record().limit; }

const nlohmann::json& all() { return ::eng::record().list; }

// The limit, the clock and the echo flags survive this.
void clear() {
    ::eng::record().list = nlohmann::json::array();
    ::eng::record().loggedOnce.clear();
    ::eng::record().dropped = 0;
}

void setVerbose(bool echoToStderr) { ::eng::record().verbose = echoToStderr; }
void setProblemsToStderr(bool echo) { ::eng::record().problemsToStderr = echo; }
void setTime(double seconds) { ::eng::record().now = seconds; }
double time() { return ::eng::record().now; }

}  // namespace events

}  // namespace eng
