#include "render/PictureWriter.h"

#include <algorithm>
#include <chrono>

#include "base/BackgroundThread.h"
#include "base/Log.h"

namespace eng {

namespace {
// The browser build has no threads unless emscripten is asked for pthreads.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kHasThreads = false;
#else
constexpr bool kHasThreads = true;
#endif
// Pixel bytes divided and encoded in one slice of the worker: some 0.1-0.2 ms
// of work (64 rows of a 1024-wide picture), all that runs on after lent time ends.
constexpr size_t kSliceBytes = size_t(256) << 10;
}  // namespace

PictureWriter& PictureWriter::instance() {
    // Never destroyed: a picture handed over at the very end is waited for by
    // finish(), which every host calls before it exits.
    static PictureWriter* writer = new PictureWriter();
    return *writer;
}

PictureWriter::PictureWriter() : inline_(!kHasThreads), oneCore_(usableCores() == 1) {
    setWriteWaitListener(&PictureWriter::lendWhileWaiting);
}

void PictureWriter::setOneCore(bool forced) {
    std::lock_guard<std::mutex> lock(mutex_);
    oneCore_ = forced || usableCores() == 1;
    work_.notify_all();  // free to work at once now, perhaps
}

void PictureWriter::startWorker() {
    if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
}

void PictureWriter::startLending() {
    ++lent_;
    if (!inline_ && !queue_.empty()) startWorker();
    work_.notify_all();
}

void PictureWriter::lendWhileWaiting(bool waiting) {
    PictureWriter& writer = instance();
    std::lock_guard<std::mutex> lock(writer.mutex_);
    if (waiting)
        writer.startLending();
    else
        --writer.lent_;
}

bool PictureWriter::hasWork() {
    std::lock_guard<std::mutex> lock(mutex_);
    return !idleFor(nullptr);
}

void PictureWriter::lendTime(double ms) {
    if (ms <= 0 || !oneCore_) return;
    std::unique_lock<std::mutex> lock(mutex_);
    if (idleFor(nullptr)) return;
    startLending();
    done_.wait_for(lock, std::chrono::duration<double, std::milli>(ms), [&] { return idleFor(nullptr); });
    --lent_;  // the worker stops after the slice it is doing
}

void PictureWriter::setInline(bool atOnce) {
    if (!kHasThreads) atOnce = true;
    std::unique_lock<std::mutex> lock(mutex_);
    if (atOnce == inline_ && (atOnce || worker_.joinable())) return;
    inline_ = atOnce;
    // On one core pictures may wait for a worker never started: it writes them now.
    if (atOnce && !queue_.empty()) startWorker();
    if (atOnce && worker_.joinable()) {
        // The worker writes what it holds, then stops.
        stopping_ = true;
        work_.notify_all();
        lock.unlock();
        worker_.join();
        lock.lock();
        stopping_ = false;
    }
}

long PictureWriter::write(const std::string& path, Image picture, bool premultiplied, std::string* why) {
    return write(path, std::make_shared<const Image>(std::move(picture)), premultiplied, why);
}

long PictureWriter::write(const std::string& path, std::shared_ptr<const Image> picture, bool premultiplied,
                          std::string* why) {
    logFailures();
    if (!picture || picture->empty() ||
        picture->rgba.size() != size_t(picture->width) * size_t(picture->height) * 4) {
        if (why) *why = "no picture to save";
        return 0;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    const long ticket = ++lastTicket_;
    // Not started yet: the newer picture takes the older one's place (and its temporary).
    for (Job& job : queue_) {
        if (job.file.path != path) continue;
        job.picture = std::move(picture);
        job.premultiplied = premultiplied;
        job.ticket = ticket;
        outcomes_[path] = Outcome{ticket, State::Pending, ""};
        return ticket;
    }
    lock.unlock();
    // The folder is checked and the temporary made here; one the worker is
    // writing now is waited for first (beginAtomicWrite).
    Job job;
    if (!beginAtomicWrite(path, job.file, why)) return 0;
    job.picture = std::move(picture);
    job.premultiplied = premultiplied;
    job.ticket = ticket;

    lock.lock();
    outcomes_[path] = Outcome{ticket, State::Pending, ""};
    if (!inline_) {
        // On one core the worker is not woken (nor started): it would take
        // the core in the middle of this frame. It starts in lent time.
        queue_.push_back(std::move(job));
        if (!mayWork()) return ticket;
        startWorker();
        work_.notify_one();
        return ticket;
    }
    lock.unlock();
    std::string failure;
    Outcome outcome = save(job, failure);
    lock.lock();
    outcomes_[path] = outcome;
    if (outcome.state == State::Written) return ticket;
    if (why) *why = failure;
    return 0;
}

PictureWriter::Outcome PictureWriter::save(Job& job, std::string& why) {
    Outcome outcome{job.ticket, State::Pending, ""};
    while (!saveSlice(job, outcome, why)) {
    }
    return outcome;
}

bool PictureWriter::saveSlice(Job& job, Outcome& outcome, std::string& why) {
    PngEncoder& encoder = job.encoder;
    if (!job.begun) {
        job.begun = true;
        // Premultiplied rows are divided as the encoder reaches them, into its own rows.
        if (!encoder.start(*job.picture, job.premultiplied)) encoder = PngEncoder();
    }
    if (encoder.height() > 0 && !encoder.done()) {
        const size_t stride = size_t(job.picture->width) * 4;
        const int from = encoder.rowsDone();
        const int rows = std::min(encoder.height() - from, std::max(1, int(kSliceBytes / stride)));
        if (encoder.encodeRows(rows)) return false;  // the file's write is a slice of its own
    }
    outcome.state = State::Failed;
    if (!encoder.done()) {
        why = "cannot encode the picture";
        abandonAtomicWrite(job.file);
        return true;
    }
    const std::string path = job.file.path;
    const std::string bytes = encoder.take();
    job.picture.reset();  // read to the end: the pixels are their other holder's alone again
    if (!completeAtomicWrite(job.file, bytes, &why)) return true;
    outcome.state = State::Written;
    outcome.stamp = FileUtils::fileStamp(path);
    return true;
}

void PictureWriter::run() {
    // A background thread: with cores to spare it never slows the game's;
    // on one core it runs only in time lent to it anyway.
    becomeBackgroundThread();
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        work_.wait(lock, [this] { return stopping_ || (!queue_.empty() && mayWork()); });
        if (queue_.empty()) return;  // stopping, and nothing left to write
        Job job = std::move(queue_.front());
        queue_.pop_front();
        current_ = job.file.path;
        std::string why;
        Outcome outcome{job.ticket, State::Pending, ""};
        // A slice at a time, each only while the worker may work (on one
        // core: while time is lent to it).
        for (bool saved = false; !saved;) {
            work_.wait(lock, [this] { return mayWork(); });
            lock.unlock();
            saved = saveSlice(job, outcome, why);
            ++slices_;
            lock.lock();
        }
        // A newer write of the path may only be queued meanwhile (it waited
        // for this file to end), so this is still the newest outcome but for
        // that newer one's ticket.
        auto& newest = outcomes_[current_];
        if (newest.ticket == outcome.ticket) newest = outcome;
        if (outcome.state == State::Failed) failures_.emplace_back(current_, why);
        current_.clear();
        done_.notify_all();
    }
}

bool PictureWriter::idleFor(const std::string* path) const {
    if (path ? current_ == *path : !current_.empty()) return false;
    for (const Job& job : queue_)
        if (!path || job.file.path == *path) return false;
    return true;
}

void PictureWriter::waitFor(const std::string& path) { waitUntilIdle(&path); }

void PictureWriter::finish() { waitUntilIdle(nullptr); }

void PictureWriter::waitUntilIdle(const std::string* path) {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        startLending();  // the waiting is lent to the worker: on one core it works only so
        done_.wait(lock, [&] { return idleFor(path); });
        --lent_;
    }
    logFailures();
}

PictureWriter::State PictureWriter::state(const std::string& path, long ticket, std::string* stamp) {
    logFailures();
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = outcomes_.find(path);
    if (found == outcomes_.end() || found->second.ticket != ticket) return State::Failed;
    if (stamp) *stamp = found->second.stamp;
    return found->second.state;
}

void PictureWriter::logFailures() {
    std::vector<std::pair<std::string, std::string>> failures;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        failures.swap(failures_);
    }
    // The same line as a save that fails at once: the old picture stays whole.
    for (auto& [path, why] : failures)
        logOnce("cannot save " + path, "render texture: cannot save %s (%s)", path.c_str(), why.c_str());
}

}  // namespace eng
