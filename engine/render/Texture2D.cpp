#include "render/Texture2D.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <limits>
#include <memory>
#include <unordered_set>
#include <vector>

#include "base/FileUtils.h"
#include "base/Log.h"
#include "render/PictureWriter.h"
#include "render/Premultiply.h"

namespace eng {

namespace {
std::vector<Texture2D::Listener*>& listeners() {
    static std::vector<Texture2D::Listener*> all;
    return all;
}
}  // namespace

void Texture2D::addListener(Listener* listener) {
    auto& all = listeners();
    if (listener && std::find(all.begin(), all.end(), listener) == all.end()) all.push_back(listener);
}

void Texture2D::removeListener(Listener* listener) {
    auto& all = listeners();
    all.erase(std::remove(all.begin(), all.end(), listener), all.end());
}

namespace {

// Whether every pixel equals the first: each pixel equals the one after it.
// Most pictures differ within their first rows, so this ends at once; only a
// picture of one colour is read in full (one memcmp).
bool allPixelsAlike(const std::vector<uint8_t>& rgba) {
    return rgba.size() >= 4 && std::memcmp(rgba.data(), rgba.data() + 4, rgba.size() - 4) == 0;
}

// Whether every alpha is 255: the pixels' words ANDed a block at a time (the
// compiler vectorises the block), so an opaque photo costs one quick pass
// and a see-through picture stops within its first blocks.
bool allOpaque(const std::vector<uint8_t>& rgba) {
    constexpr size_t kBlock = 1024;  // pixels
    const uint8_t* p = rgba.data();
    const size_t pixels = rgba.size() / 4;
    auto alphaOf = [](uint32_t word) {
        uint8_t bytes[4];
        std::memcpy(bytes, &word, 4);
        return bytes[3];
    };
    for (size_t at = 0; at < pixels; at += kBlock) {
        const size_t n = std::min(kBlock, pixels - at);
        uint32_t all = ~0u;
        for (size_t i = 0; i < n; ++i) {
            uint32_t word;
            std::memcpy(&word, p + (at + i) * 4, 4);
            all &= word;
        }
        if (alphaOf(all) != 255) return false;
    }
    return true;
}

}  // namespace

Texture2D* Texture2D::createWithImage(Image img, const std::string& name) {
    const bool opaque = premultiplyPixels(img.rgba.data(), img.rgba.size() / 4);
    return createWithPremultipliedImage(std::move(img), opaque, name);
}

Texture2D* Texture2D::createWithPremultipliedImage(Image img, bool opaque, const std::string& name) {
    auto* tex = new Texture2D();
    tex->opaque_ = opaque;
    tex->image_ = std::make_shared<Image>(std::move(img));
    tex->uniform_ = allPixelsAlike(tex->image_->rgba);
    tex->name_ = name;
    tex->autorelease();
    return tex;
}

void Texture2D::replacePixels(std::vector<uint8_t> premultipliedRgba) {
    opaque_ = allOpaque(premultipliedRgba);
    ownImage().rgba = std::move(premultipliedRgba);
    uniform_ = allPixelsAlike(image_->rgba);
    ++version;
}

void Texture2D::replaceWithClear(std::vector<uint8_t> zeros) {
    opaque_ = false;
    uniform_ = zeros.size() >= 4;
    ownImage().rgba = std::move(zeros);
    ++version;
}

Image& Texture2D::ownImage() {
    // Whoever shares the pixels (the writer's thread) keeps them as they are.
    if (image_.use_count() > 1) {
        auto own = std::make_shared<Image>();
        own->width = image_->width;
        own->height = image_->height;
        image_ = std::move(own);
    }
    // Alone with them now, or since the writer let go: what its thread read
    // is done before anything here writes (its release, this acquire).
    std::atomic_thread_fence(std::memory_order_acquire);
    return *image_;
}

std::vector<uint8_t> Texture2D::takePixels() {
    std::vector<uint8_t> pixels;
    pixels.swap(ownImage().rgba);
    return pixels;
}

Texture2D::~Texture2D() { setAside(); }

void Texture2D::setAside() {
    // A copy: a listener may remove itself while it hears of this texture.
    auto all = listeners();
    for (Listener* listener : all) listener->forgetCopyOf(this);
}

TextureCache& TextureCache::instance() {
    // Never destroyed: textures must not outlive the renderer at process exit.
    static TextureCache* cache = new TextureCache();
    return *cache;
}

Texture2D* TextureCache::addImage(const std::string& name) {
    if (askListener_) askListener_(name);
    auto found = textures_.find(name);
    if (found != textures_.end()) return found->second;
    if (Texture2D* photo = pictureBeingWritten(name)) return photo;
    finishPreparing(name);  // half decoded ahead: the rest now, not all of it again
    FileUtils::instance().waitForWritesOf(name);  // its stamp is then the written file's

    trim(trimAllowance());  // the pictures of a scene left since may be all that holds them now
    // Decoded before from the same file, unchanged since: no need to read it.
    const std::string fullPath = FileUtils::instance().fullPathForFilename(name);
    const std::string stamp = fullPath.empty() ? "" : FileUtils::fileStamp(fullPath);
    if (auto k = kept_.find(fullPath); !stamp.empty() && k != kept_.end() && k->second.stamp == stamp) {
        k->second.lastAsked = ++asked_;
        k->second.setAside = false;  // drawn again, perhaps
        k->second.preparedAs.clear();  // asked for: an ordinary kept picture from now on
        k->second.texture->retain();  // the name's reference
        textures_.emplace(name, k->second.texture);
        return k->second.texture;
    }

    Texture2D* tex = nullptr;
    Image img;
    std::string problem = readPicture(name, img);
    if (problem == "missing") {
        logOnce(name, "missing asset: %s", name.c_str());
    } else if (!problem.empty()) {
        logOnce(name, "broken asset: %s (%s)", name.c_str(), problem.c_str());
    } else {
        tex = Texture2D::createWithImage(std::move(img), name);
        tex->retain();  // the name's reference
        if (!stamp.empty()) keep(fullPath, stamp, tex);
    }
    textures_.emplace(name, tex);
    return tex;
}

void TextureCache::keep(const std::string& fullPath, const std::string& stamp, Texture2D* texture,
                        const std::string& preparedAs) {
    texture->retain();  // kept by its file
    auto [k, added] = kept_.try_emplace(fullPath, Kept{stamp, texture, ++asked_, preparedAs});
    if (!added) {
        k->second.texture->release();  // the file changed: whoever holds the old picture keeps it
        k->second = Kept{stamp, texture, asked_, preparedAs};
    }
    trim(trimAllowance());
}

void TextureCache::keepPictureBeingWritten(const std::string& path, Texture2D* photo, long ticket) {
    if (!photo || photo->image().empty()) return;
    // Kept under the file's one spelling, so an absolute name of a relative
    // writable folder finds it. The writer knows the write by its own path.
    const std::string fullPath = absoluteFilePath(path);
    keep(fullPath, "", photo);
    if (kept_.count(fullPath)) beingWritten_[fullPath] = BeingWritten{ticket, path};
    settleWrites();  // written at once where there are no threads
}

void TextureCache::settleWrites() {
    for (auto it = beingWritten_.begin(); it != beingWritten_.end();) {
        std::string stamp;
        const PictureWriter::State state =
            PictureWriter::instance().state(it->second.writerPath, it->second.ticket, &stamp);
        if (state == PictureWriter::State::Pending) {
            ++it;
            continue;
        }
        auto k = kept_.find(it->first);
        if (k != kept_.end() && k->second.stamp.empty()) {
            if (state == PictureWriter::State::Written) {
                k->second.stamp = stamp;
            } else {
                k->second.texture->release();  // whoever holds the picture keeps it
                kept_.erase(k);
            }
        }
        it = beingWritten_.erase(it);
    }
}

Texture2D* TextureCache::pictureBeingWritten(const std::string& name) {
    if (beingWritten_.empty()) return nullptr;
    settleWrites();
    const std::string fullPath = name.empty() || name.front() != '/' ? name : absoluteFilePath(name);
    if (!beingWritten_.count(fullPath)) return nullptr;
    auto k = kept_.find(fullPath);
    if (k == kept_.end()) return nullptr;
    k->second.lastAsked = ++asked_;
    k->second.setAside = false;
    k->second.texture->retain();  // the name's reference
    textures_.emplace(name, k->second.texture);
    return k->second.texture;
}

std::string TextureCache::readPicture(const std::string& name, Image& img) {
    // The header first: a file that cannot be a picture the game holds is
    // refused before the rest of it is read or any pixel is allocated.
    const FileUtils& files = FileUtils::instance();
    uint64_t size = 0;
    auto head = files.getFileHead(name, kPngHeaderBytes, size);
    if (!head) return "missing";
    if (std::string problem = pngHeaderProblem(*head, size); !problem.empty()) return problem;
    auto bytes = files.getFileData(name, kMaxPictureFileBytes);
    if (!bytes) return "unreadable";
    if (!decodePng(*bytes, img)) return "not a readable PNG";
    return "";
}

void TextureCache::removeAllTextures() {
    auto held = std::move(textures_);
    textures_.clear();
    for (auto& [name, tex] : held)
        if (tex) tex->release();
    // The pictures over the budget (and its allowance) go at once: the frame
    // that empties the cache (the photo's) makes new pictures, and memory
    // just freed is quicker to fill than fresh pages (3 MB of these cost
    // some 1.5 ms more at 1024 x 768).
    trim(trimAllowance());
    // What only the cache holds now is not drawn: the backends' copies of it
    // go; where the game gives the cache spare time, in that time (trimSome).
    setAsideDue_ = true;
    if (!trimInSpareTime_) setAsideSome(nullptr);
}

bool TextureCache::setAsideSome(const std::function<bool()>& timeLeft) {
    for (auto& [path, k] : kept_) {
        if (k.texture->getReferenceCount() != 1 || k.setAside) continue;
        if (timeLeft && !timeLeft()) return false;
        k.texture->setAside();
        k.setAside = true;
    }
    setAsideDue_ = false;
    return true;
}

bool TextureCache::hasTrimWork() const { return setAsideDue_ || overKeptBudget(); }

size_t TextureCache::count() const {
    size_t n = 0;
    for (auto& entry : textures_)
        if (entry.second) ++n;
    return n;
}

namespace {
size_t pictureBytes(const Texture2D* tex) { return tex->image().rgba.size(); }
double steadyMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

double TextureCache::nowMs() const { return clockMs_ ? clockMs_() : steadyMs(); }

// Only pictures nothing else holds (no name, sprite, frame's pool) and not
// waiting to be asked for count against the kept budget.
bool TextureCache::unused(const Kept& k) { return k.texture->getReferenceCount() == 1 && k.preparedAs.empty(); }

size_t TextureCache::keptBytes() const {
    size_t bytes = 0;
    for (auto& [path, k] : kept_)
        if (unused(k)) bytes += pictureBytes(k.texture);
    return bytes;
}

void TextureCache::setKeptBudget(size_t bytes) {
    keptBudget_ = bytes;
    trim(0);
}

bool TextureCache::overKeptBudget() const { return keptBytes() > keptBudget_; }

size_t TextureCache::trimSome(double budgetMs) {
    const double start = nowMs();
    size_t gone = 0;
    // The backends' copies of what the cache alone holds first: they are the
    // memory an emptied cache gives back first, and each costs less than a picture.
    if (setAsideDue_ && !setAsideSome([&] { return nowMs() - start < budgetMs; })) return 0;
    while (nowMs() - start < budgetMs) {
        const size_t one = trim(0, 1);
        if (!one) break;
        gone += one;
    }
    return gone;
}

size_t TextureCache::trim(size_t allowance, size_t mostPictures) {
    // Within the budget (the usual answer, asked at every lookup): no list made.
    size_t bytes = keptBytes();
    if (bytes <= keptBudget_ + allowance) return 0;
    std::vector<std::pair<unsigned long, std::string>> letGo;
    for (auto& [path, k] : kept_)
        if (unused(k)) letGo.emplace_back(k.lastAsked, path);
    // A play-through goes round the scenes in order, so the pictures asked for
    // longest ago are the ones the next round meets first: the most recently
    // asked for are let go first.
    std::sort(letGo.begin(), letGo.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    size_t gone = 0;
    for (auto& [asked, path] : letGo) {
        if (bytes <= keptBudget_ + allowance || gone == mostPictures) break;
        auto k = kept_.find(path);
        bytes -= pictureBytes(k->second.texture);
        k->second.texture->release();
        kept_.erase(k);
        beingWritten_.erase(path);
        ++gone;
    }
    return gone;
}

void TextureCache::forgetEverything() {
    prepareQueue_.clear();
    prepareNext_ = 0;
    preparing_.reset();
    preparedBudget_ = kDefaultPreparedBudget;
    trimInSpareTime_ = false;
    clockMs_ = nullptr;
    askListener_ = nullptr;
    removeAllTextures();
    for (auto& [path, k] : kept_) k.texture->release();
    kept_.clear();
    setAsideDue_ = false;
    beingWritten_.clear();
}

// --- preparing ahead ---------------------------------------------------------

bool TextureCache::needsPreparing(const std::string& name, ToPrepare& what) const {
    if (textures_.count(name)) return false;  // held (or a miss remembered): addImage has its answer
    const FileUtils& files = FileUtils::instance();
    what.fullPath = files.fullPathForFilename(name);
    if (what.fullPath.empty()) return false;
    what.stamp = FileUtils::fileStamp(what.fullPath);
    if (what.stamp.empty()) return false;
    if (auto k = kept_.find(what.fullPath); k != kept_.end() && k->second.stamp == what.stamp) return false;
    uint64_t size = 0;
    auto head = files.getFileHead(name, kPngHeaderBytes, size);
    if (!head || !pngHeaderProblem(*head, size).empty()) return false;
    what.pixels = double(pngPixelCount(*head));
    return preparedBytes() + size_t(what.pixels) * 4 <= preparedBudget_;
}

bool TextureCache::startPreparing(const std::string& name, const ToPrepare& what) {
    preparing_.reset();
    auto bytes = FileUtils::instance().getFileData(name, kMaxPictureFileBytes);
    auto job = std::make_unique<Preparing>();
    if (!bytes || !job->decoder.start(std::move(*bytes))) return false;  // addImage says why when it is asked
    job->name = name;
    job->what = what;
    // Rows of about 16 000 pixels a slice: some 50 microseconds each here.
    job->rowsASlice = std::max<size_t>(1, 16384 / std::max<size_t>(1, job->decoder.width()));
    preparing_ = std::move(job);
    return true;
}

bool TextureCache::continuePreparing(size_t rows) {
    if (!preparing_) return false;
    Preparing& job = *preparing_;
    if (job.decoded.empty()) {
        const PngDecoder::Progress progress = job.decoder.decodeRows(rows);
        if (progress == PngDecoder::Progress::More) return false;
        if (progress != PngDecoder::Progress::Done) {
            preparing_.reset();  // broken: addImage says why when it is asked
            return false;
        }
        job.decoded = job.decoder.take();
        if (job.decoded.empty()) preparing_.reset();
        return false;  // premultiplied in the slices that follow
    }
    // Premultiplying costs about a quarter of decoding a row: four rows for one.
    const size_t width = std::max<size_t>(1, size_t(job.decoded.width));
    const size_t total = job.decoded.rgba.size() / 4;
    size_t n = total - job.premultiplied;
    if (rows < n / (4 * width)) n = rows * 4 * width;
    job.opaque = premultiplyPixels(job.decoded.rgba.data() + job.premultiplied * 4, n) && job.opaque;
    job.premultiplied += n;
    if (job.premultiplied < total) return false;
    std::unique_ptr<Preparing> done = std::move(preparing_);
    Texture2D* tex = Texture2D::createWithPremultipliedImage(std::move(done->decoded), done->opaque, done->name);
    // Named only when a scene asks for it; its own budget until then.
    keep(done->what.fullPath, done->what.stamp, tex, done->name);
    return true;
}

void TextureCache::finishPreparing(const std::string& name) {
    if (preparing_ && preparing_->name == name) finishTheOneBeingPrepared();
}

bool TextureCache::finishTheOneBeingPrepared() {
    // Decoding ends in one call, premultiplying in the next.
    while (preparing_)
        if (continuePreparing(std::numeric_limits<size_t>::max())) return true;
    return false;
}

bool TextureCache::prepare(const std::string& name) {
    ToPrepare what;
    return needsPreparing(name, what) && startPreparing(name, what) && finishTheOneBeingPrepared();
}

void TextureCache::setPrepareClock(double (*clockMs)()) { clockMs_ = clockMs; }

void TextureCache::setPrepareQueue(std::vector<std::string> names) {
    const std::unordered_set<std::string> wanted(names.begin(), names.end());
    for (auto& [path, k] : kept_)
        if (!k.preparedAs.empty() && !wanted.count(k.preparedAs)) k.preparedAs.clear();
    if (preparing_ && !wanted.count(preparing_->name)) preparing_.reset();
    prepareQueue_ = std::move(names);
    prepareNext_ = 0;
    // Those left out count against the kept budget from the next trim on
    // (not here: letting go of many pictures is work the frame of a scene's
    // start need not do).
}

size_t TextureCache::prepareSome(double budgetMs) {
    const double start = nowMs();
    size_t decoded = 0;
    // A picture is decoded a slice of rows at a time, so no call goes much
    // past its budget however large the picture; one left half done goes on
    // in the next call. A slice is not begun where the one before would not
    // have fitted in what is left (slices of a picture cost about the same),
    // though every call does one.
    double lastSliceMs = 0;
    for (double spent = 0; spent < budgetMs && (spent == 0 || spent + lastSliceMs <= budgetMs);
         spent = nowMs() - start) {
        if (preparing_) {
            const double before = nowMs();
            if (continuePreparing(preparing_->rowsASlice)) ++decoded;
            lastSliceMs = nowMs() - before;
            continue;
        }
        if (prepareNext_ >= prepareQueue_.size()) break;
        const std::string name = prepareQueue_[prepareNext_++];
        ToPrepare what;
        if (needsPreparing(name, what)) startPreparing(name, what);
    }
    if (!preparing_ && prepareNext_ >= prepareQueue_.size()) {
        prepareQueue_.clear();
        prepareNext_ = 0;
    }
    return decoded;
}

size_t TextureCache::preparedBytes() const {
    size_t bytes = 0;
    for (auto& [path, k] : kept_)
        if (!k.preparedAs.empty()) bytes += pictureBytes(k.texture);
    return bytes;
}

void TextureCache::setAskListener(std::function<void(const std::string& name)> listener) {
    askListener_ = std::move(listener);
}

}  // namespace eng
