// Saving a picture off the frame. Encoding a 1024 x 768 PNG and writing it
// takes longer than a frame has, so write() keeps only what must happen at
// once: it checks the folder and makes PATH.tmp (an unwritable folder fails
// here, in the caller), takes the pixels and hands them to one worker thread,
// which encodes them, writes and syncs the temporary and renames it over PATH
// (base/FileUtils.h: a half-written picture is never seen under its name).
//
//   PictureWriter& writer = PictureWriter::instance();
//   long ticket = writer.write(path, std::move(picture), false, &why);
//   ...
//   writer.finish();   // every picture handed over is on disk (or logged)
//
// - Nothing reads a file still being written: FileUtils' readers wait for it,
//   and whoever hands the file to another program (a share) calls waitFor().
// - A second write of a path whose picture the worker has not started yet
//   replaces that picture (the older one is never written); one whose picture
//   is being written waits for it to end. The file ends with the newest.
// - A write that fails in the worker (a full disk) leaves the old file under
//   the name and no temporary; it is logged once ("cannot save PATH"), in the
//   game's thread, the next time the game hands over, asks after or waits for
//   a write.
// - Pictures may be handed over premultiplied (as a render target holds
//   them): the worker divides the alpha out, row by row as it encodes, into
//   rows of its own.
// - A picture may be handed over shared (a texture's pixels, which the game
//   goes on showing): the worker only reads it, so nothing is copied; whoever
//   shares it never changes it from then on (Texture2D::sharedImage). The
//   worker lets go of it once the file is written or has failed.
// - Where the process may use one core only, the worker works only in time
//   the game's thread lends it (lendTime, waitFor, finish, and any wait of
//   FileUtils for the file): a slice of rows at a time (PngEncoder), checking
//   between slices whether time is still lent, so that once lendTime returns
//   it stops within a slice and the game's thread has the core. Handing a
//   picture over does not wake it there. With cores to spare it works at once.
// - Where there are no threads (the browser build: emscripten without
//   pthreads) and after setInline(true), write() does it all at once in the
//   caller, with the same results; a failure is then reported by write().
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/FileUtils.h"
#include "render/Image.h"

namespace eng {

class PictureWriter {
public:
    static PictureWriter& instance();

    // Hands the picture over to be saved as a PNG at path. A ticket (> 0) when
    // it was taken; 0, with the reason in *why, when it cannot be saved (the
    // folder is missing or unwritable, the picture is empty).
    long write(const std::string& path, Image picture, bool premultiplied, std::string* why = nullptr);
    // The same for pixels shared with whoever handed them over, read only.
    long write(const std::string& path, std::shared_ptr<const Image> picture, bool premultiplied,
               std::string* why = nullptr);

    enum class State { Pending, Written, Failed };
    // How the write of ticket to path went; when Written, *stamp is the file's
    // FileUtils::fileStamp just after the rename. A ticket replaced by a newer
    // write of the path, or unknown, reads Failed.
    State state(const std::string& path, long ticket, std::string* stamp = nullptr);

    // Waits until the newest picture handed over for path is written (or has failed).
    void waitFor(const std::string& path);
    // Waits until every picture handed over is written (or has failed): at
    // exit, when the game goes to the background, before a test looks.
    void finish();

    // Whether a picture handed over is still being saved.
    bool hasWork();
    // The frame's spare time, lent to the worker: where the game has one core
    // the caller sleeps up to ms while a picture is being saved and the worker
    // saves it slice by slice meanwhile, so the saving goes on a millisecond
    // or so a frame instead of in whatever frame the system chose; once this
    // returns, the worker stops after the slice it is doing. With cores to
    // spare, or nothing to save, it returns at once.
    void lendTime(double ms);

    // All at once in the caller (the default where there are no threads).
    void setInline(bool atOnce);
    bool isInline() const { return inline_; }

    // True: the one-core way (work only in lent time) whatever the machine,
    // for the tests; false: the machine's own way.
    void setOneCore(bool forced);
    bool isOneCore() const { return oneCore_; }
    // Slices of saving the worker has done so far (rows encoded, a file
    // written): how far lent time took it.
    long slicesDone() const { return slices_; }

private:
    PictureWriter();
    struct Job {
        AtomicWrite file;
        std::shared_ptr<const Image> picture;  // never null while queued
        bool premultiplied = false;
        long ticket = 0;
        bool begun = false;  // the encoder has the picture
        PngEncoder encoder;
    };
    struct Outcome {
        long ticket = 0;
        State state = State::Pending;
        std::string stamp;
    };
    void run();                          // the worker
    Outcome save(Job& job, std::string& why);  // encodes and writes one picture at once
    // One slice of saving: rows divided and encoded, or the file written.
    // True once the picture is saved or has failed (outcome says which).
    static bool saveSlice(Job& job, Outcome& outcome, std::string& why);
    void logFailures();                  // in the game's thread
    bool idleFor(const std::string* path) const;  // mutex held
    void startWorker();                        // mutex held: the thread, unless it runs
    void waitUntilIdle(const std::string* path);  // lending the wait; null: every path
    bool mayWork() const { return !oneCore_ || lent_ > 0 || stopping_; }  // mutex held
    void startLending();                 // mutex held: starts the worker when it has work
    static void lendWhileWaiting(bool waiting);  // FileUtils' waits for a file

    std::mutex mutex_;
    std::condition_variable work_, done_;
    std::deque<Job> queue_;
    std::string current_;                      // the path the worker is writing, "" when idle
    std::map<std::string, Outcome> outcomes_;  // the newest write of each path
    std::vector<std::pair<std::string, std::string>> failures_;  // path and why, not logged yet
    bool stopping_ = false;
    bool inline_ = false;
    std::atomic<bool> oneCore_{false};  // the process may run on one core only: lendTime sleeps
    int lent_ = 0;                      // threads lending the worker their time now
    std::atomic<long> slices_{0};
    long lastTicket_ = 0;
    std::thread worker_;
};

}  // namespace eng
