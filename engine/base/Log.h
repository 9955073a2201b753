// The platform log and the event record.
//
// log() is the game's debug channel ("touch at ...", counters): printf-style,
// kept in the event record as {"kind":"log"} and echoed to stderr when
// verbose. logOnce() reports a problem once per key (a missing picture is
// logged once however often it is asked for); the desktop game also prints
// those on stderr (setProblemsToStderr), so a wrong asset folder or a silent
// sound device is said where the player looks.
//
// The event record is what the headless driver dumps: every sound call,
// host call, scene start, message box, log line and written file, in order,
// stamped with the simulated time. It keeps the most recent events only
// (kDefaultEventLimit unless set): past the limit the oldest tenth is
// dropped at once, and dropped() counts what went, so a long soak or a
// monkey run stays within bounded memory.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace eng {

// Outside text (a file name, a script token, a settings key, an argument) as
// a message may show it: every control byte, C0 (NUL, ESC, newline...), DEL
// and the C1 controls written in UTF-8 (U+0080..U+009F), becomes \xNN, so no
// message can move the cursor, recolour the terminal or hide what follows a
// NUL. Everything else, letters of any script included, is kept as it is.
// Every line log() and logOnce() keep or print goes through it, and every
// message the tools print about outside text uses it too.
std::string printable(std::string_view text);

void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void logOnce(const std::string& key, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// The engine's assertion channel: "%s function:%s line:%d" to the error log.
void logAssert(const char* file, const char* function, int line);

namespace events {
// Adds {"t": now, "kind": kind, ...fields} to the record.
void record(const std::string& kind, nlohmann::json fields = nlohmann::json::object());
const nlohmann::json& all();  // the array of events kept since launch (or since clear)
void clear();                  // also sets dropped() back to 0
// How many of the oldest events were dropped to keep within the limit.
long dropped();
constexpr long kDefaultEventLimit = 50000;
void setLimit(long maxEvents);  // at least 10
long limit();
void setVerbose(bool echoToStderr);
void setProblemsToStderr(bool echo);  // logOnce() lines also go to stderr
// The clock the stamps use; the director sets it every frame.
void setTime(double seconds);
double time();
}  // namespace events

}  // namespace eng
