// assetgen: makes every placeholder picture, particle file, skeleton and
// sound the game names, from one manifest, into one folder.
//
//   assetgen --manifest tools/assetgen/manifest.txt --out build/assets
//            [--jobs N] [--force] [--silent-sounds] [--quiet]
//
// Exit status: 0 all made, 1 a bad manifest or a file that could not be
// made, 2 bad arguments.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Files.h"
#include "Manifest.h"
#include "Particles.h"
#include "Pictures.h"
#include "Sounds.h"
#include "Stamps.h"
#include "render/Image.h"

#include "kitty_skeleton.h"

namespace assetgen {
namespace {

// Empty manifest or out means the option was not given, which parseArgs refuses at the end; the
// other fields keep these defaults unless an argument changes them.
struct Options {
    std::string manifest, out;
    int jobs = 4;
    bool force = false, silentSounds = false, quiet = false;
};

void usage(std::FILE* to) {
    std::fprintf(to,
                 "usage: assetgen --manifest FILE --out DIR [--jobs N] [--force] [--silent-sounds] [--quiet]\n"
                 "  --jobs N          run at most N sound tools at once (default 4)\n"
                 "  --force           make every file again, even when up to date\n"
                 "  --silent-sounds   write silent MP3 files instead of calling espeak-ng and lame\n");
}

// 0 parsed, 1 asked for help, 2 bad arguments.
int parseArgs(int argc, char** argv, Options& o) {
    // A later argument overrides an earlier one, and the loop stops at the first bad argument or
    // at a request for help, whichever comes first.
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the argument after the option and steps i past it. When the option stands last it
        // returns false and leaves i alone, so the option falls through to the "unknown or
        // incomplete" message below.
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        std::string jobs;
        if (a == "--manifest" && value(o.manifest)) continue;
        if (a == "--out" && value(o.out)) continue;
        if (a == "--jobs" && value(jobs)) {
            char* end = nullptr;
            long n = std::strtol(jobs.c_str(), &end, 10);
            // The whole text must be a number: "8x" leaves end at the x and is refused. Empty text
            // gives 0, and a value too large for long is clamped by strtol, so both fail the range
            // test.
            if (*end == '\0' && n >= 1 && n <= 64) {
                o.jobs = static_cast<int>(n);
                continue;
            }
            std::fprintf(stderr, "assetgen: --jobs wants a number 1..64, got '%s'\n", jobs.c_str());
            return 2;
        }
        if (a == "--force") o.force = true;
        else if (a == "--silent-sounds") o.silentSounds = true;
        else if (a == "--quiet") o.quiet = true;
        else if (a == "--help" || a == "-h") return 1;
        else {
            std::fprintf(stderr, "assetgen: unknown or incomplete argument '%s'\n", a.c_str());
            return 2;
        }
    }
    // Checked only after the loop, so that --help works without the two required options.
    if (o.manifest.empty() || o.out.empty()) {
        std::fprintf(stderr, "assetgen: --manifest and --out are both needed\n");
        return 2;
    }
    return 0;
}

// A fingerprint of this very program (its executable file), or "" when it
// cannot be read: then nothing counts as made by the same build.
std::string programIdentity() {
    // Read and hashed once, at the first call; later calls get the same string, even an empty one.
    static const std::string identity = [] {
        auto bytes = readFile("/proc/self/exe");
        return bytes && !bytes->empty() ? hashText(*bytes) : std::string();
    }();
    return identity;
}

// Works through the manifest entry by entry. Pictures, particle files and skeletons are written at
// once, while sounds are only queued and then made together. Each maker hashes its inputs, skips a
// match, forgets the old record, writes, and records the new file only on success, so whatever
// failed is tried again by the next run.
class Generator {
public:
    // Options are held by reference and must outlive the generator.
    explicit Generator(const Options& o)
        : o_(o), stamps_(joinPath(o.out, ".assetgen-stamps")),
          tools_(o.silentSounds ? SoundTools{} : findSoundTools()) {}

    int run() {
        auto text = readFile(o_.manifest);
        if (!text) {
            std::fprintf(stderr, "assetgen: cannot read the manifest '%s'\n", o_.manifest.c_str());
            return 1;
        }
        std::vector<std::string> problems;
        Manifest manifest = parseManifest(*text, o_.manifest, problems);
        // One bad line stops the run before the output folder or any file is touched.
        if (!problems.empty()) {
            for (const std::string& p : problems) std::fprintf(stderr, "%s\n", p.c_str());
            std::fprintf(stderr, "assetgen: the manifest has %zu bad line(s); nothing was made\n", problems.size());
            return 1;
        }
        if (!makeFolders(o_.out)) {
            std::fprintf(stderr, "assetgen: cannot make the output folder '%s'\n", o_.out.c_str());
            return 1;
        }
        // With --force the records start empty, so nothing matches and every entry is made; saving
        // then replaces the old records.
        if (!o_.force) stamps_.load();
        for (const Entry& e : manifest.entries) make(e);
        makeQueuedSounds();
        // Must follow the queued sounds, or their records would be lost. A failed save counts as
        // an error, since the next run could not tell what is up to date.
        if (!stamps_.save()) error("cannot write " + joinPath(o_.out, ".assetgen-stamps"));
        report();
        return errors_ == 0 ? 0 : 1;
    }

private:
    const Options& o_;
    Stamps stamps_;
    SoundTools tools_;
    std::vector<SoundJob> sounds_;
    // Runs parallel to sounds_: the hash at index i belongs to the job at index i, so both must
    // grow together.
    std::vector<std::string> soundHashes_;
    // These count files, and silent_ overlaps made_: three sounds made, one of them silent, report
    // as "3 made, 0 up to date, 1 sounds silent".
    int upToDate_ = 0, made_ = 0, silent_ = 0, errors_ = 0;

    // Counts the failure without stopping, so one run reports every file that fails; any count
    // above 0 makes the exit status 1.
    void error(const std::string& message) {
        std::fprintf(stderr, "assetgen: %s\n", message.c_str());
        ++errors_;
    }
    void warn(const std::string& message) {
        std::fprintf(stderr, "assetgen: warning: %s\n", message.c_str());
    }

    std::string path(const std::string& name) const { return joinPath(o_.out, name); }

    // Skips a file made earlier from the same lines by the same generator.
    bool upToDate(const std::string& name, const std::string& hash) {
        if (stamps_.matches(name, hash, path(name))) {
            ++upToDate_;
            return true;
        }
        return false;
    }

    // Call only once the file is fully written, because the record takes its size and time at this
    // moment.
    void done(const std::string& name, const std::string& hash) {
        stamps_.set(name, hash, path(name));
        ++made_;
    }

    void make(const Entry& e) {
        switch (e.kind) {
        case Entry::Kind::Picture: makePicture(e); break;
        case Entry::Kind::Particles: makeParticles(e); break;
        case Entry::Kind::Sound: queueSound(e); break;
        case Entry::Kind::Skeletons: makeSkeletons(e); break;
        }
    }

    void makePicture(const Entry& e) {
        // The version is part of the hash, so raising kPictureVersion makes every picture again
        // even when its manifest lines are unchanged.
        const std::string hash = hashText("png " + std::to_string(kPictureVersion) + "\n" + e.source);
        if (upToDate(e.name, hash)) return;
        stamps_.forget(e.name);
        if (!eng::savePng(renderPicture(e.picture), path(e.name))) {
            error("line " + std::to_string(e.line) + ": cannot write the picture " + path(e.name));
            return;
        }
        done(e.name, hash);
    }

    void makeParticles(const Entry& e) {
        const std::string hash = hashText("plist " + std::to_string(kParticleVersion) + "\n" + e.source);
        if (upToDate(e.name, hash)) return;
        stamps_.forget(e.name);
        if (!writeFileAtomically(path(e.name), particleDefinition(e.particles))) {
            error("line " + std::to_string(e.line) + ": cannot write " + path(e.name));
            return;
        }
        done(e.name, hash);
    }

    // Voices need the speaking tools, other sounds just the encoder, so one run can encode some
    // sounds and silence others.
    bool toolsFor(const SoundSpec& s) const {
        return s.kind == SoundSpec::Kind::Voice ? tools_.canSpeak() : tools_.canEncode();
    }

    // A sound made silent for want of tools is made again once they are there.
    void queueSound(const Entry& e) {
        // The words "tools" and "silent" give the same manifest lines two different hashes, so a
        // change in what is installed makes the sound again in either direction.
        const std::string hash = hashText("sound " + std::to_string(kSoundVersion) +
                                          (toolsFor(e.sound) ? " tools\n" : " silent\n") + e.source);
        if (upToDate(e.name, hash)) return;
        stamps_.forget(e.name);
        sounds_.push_back({e.name, e.sound});
        soundHashes_.push_back(hash);
    }

    void makeQueuedSounds() {
        if (sounds_.empty()) return;
        SoundResults r = makeSounds(sounds_, o_.out, tools_, o_.jobs);
        // Results come back by name, so this finds the job's index again, which also leads to its
        // hash.
        auto hashOf = [&](const std::string& name) {
            for (size_t i = 0; i < sounds_.size(); ++i)
                if (sounds_[i].name == name) return i;
            return sounds_.size();
        };
        for (const std::string& name : r.made) done(name, soundHashes_[hashOf(name)]);
        for (const std::string& name : r.silent) {
            size_t i = hashOf(name);
            ++silent_;
            if (toolsFor(sounds_[i].want)) {
                // The tools are there but failed on this one: keep the silent
                // file, and try again next time.
                warn("'" + name + "' could not be encoded; wrote a silent MP3 instead");
                // Counted without calling done: queueSound has already dropped the record, so the
                // next run finds no match.
                ++made_;
            } else {
                done(name, soundHashes_[i]);
            }
        }
        for (const std::string& message : r.errors) error(message);
    }

    // The skeleton writer is code, not manifest lines: its files are made
    // again whenever this program is a different build.
    void makeSkeletons(const Entry& e) {
        const std::string identity = programIdentity();
        const std::string hash = hashText("skeletons " + identity + "\n" + e.source);
        // Without an identity, two builds would share one hash, so the files are then always made
        // again.
        bool allUpToDate = !identity.empty();
        // All or nothing: the writer makes the whole set in one call, so a single stale file has
        // every one remade.
        for (const std::string& name : e.skeletonFiles)
            allUpToDate = allUpToDate && stamps_.matches(name, hash, path(name));
        if (allUpToDate) {
            upToDate_ += static_cast<int>(e.skeletonFiles.size());
            return;
        }
        for (const std::string& name : e.skeletonFiles) stamps_.forget(name);
        std::string why;
        if (!writeKittySkeletons(o_.out, why)) {
            error("line " + std::to_string(e.line) + ": the kitty skeletons could not be made: " + why);
            return;
        }
        for (const std::string& name : e.skeletonFiles) {
            // The writer's file names are fixed in its code, so a name listed in the manifest is
            // recorded only if that file exists.
            if (fileExists(path(name))) done(name, hash);
            else error("line " + std::to_string(e.line) + ": the kitty skeleton writer did not make '" + name + "'");
        }
    }

    void report() const {
        // Quiet hides only a clean summary; with errors it is still printed.
        if (o_.quiet && errors_ == 0) return;
        std::printf("assetgen: %d made, %d up to date", made_, upToDate_);
        if (silent_ > 0)
            std::printf(", %d sounds silent%s", silent_,
                        o_.silentSounds        ? " (--silent-sounds)"
                        : !tools_.canSpeak()   ? " (espeak-ng or lame not found)"
                                               : "");
        if (errors_ > 0) std::printf(", %d errors", errors_);
        std::printf(" -> %s\n", o_.out.c_str());
    }
};

}  // namespace
}  // namespace assetgen

int main(int argc, char** argv) {
    assetgen::Options options;
    int rc = assetgen::parseArgs(argc, argv, options);
    // Requested help is a success and goes to stdout; after bad arguments the same text goes to
    // stderr with status 2.
    if (rc == 1) {
        assetgen::usage(stdout);
        return 0;
    }
    if (rc != 0) {
        assetgen::usage(stderr);
        return 2;
    }
    return assetgen::Generator(options).run();
}
