#include "render/Texture2D.h"

#include <algorithm>
#include <chrono>
#include <unordered_set>
#include <vector>

#include "base/FileUtils.h"
#include "base/Log.h"
#include "render/png/PngChunks.h"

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

Texture2D* Texture2D::createWithImage(Image img, const std::string& name) {
    auto* tex = new Texture2D();
    tex->image_ = std::move(img);
    tex->name_ = name;
    tex->autorelease();
    return tex;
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

    trim();  // the pictures of a scene left since may be all that holds them now
    // Decoded before from the same file, unchanged since: no need to read it.
    const std::string fullPath = FileUtils::instance().fullPathForFilename(name);
    const std::string stamp = fullPath.empty() ? "" : FileUtils::fileStamp(fullPath);
    if (auto k = kept_.find(fullPath); !stamp.empty() && k != kept_.end() && k->second.stamp == stamp) {
        k->second.lastAsked = ++asked_;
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
    trim();
}

void TextureCache::keepWrittenPicture(const std::string& fullPath, const Image& picture) {
    const std::string stamp = FileUtils::fileStamp(fullPath);
    if (stamp.empty() || picture.empty()) return;
    keep(fullPath, stamp, Texture2D::createWithImage(picture, fullPath));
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
    trim();
    // What only the cache holds now is not drawn: the backends' copies of it go.
    for (auto& [path, k] : kept_)
        if (k.texture->getReferenceCount() == 1) k.texture->setAside();
}

size_t TextureCache::count() const {
    size_t n = 0;
    for (auto& entry : textures_)
        if (entry.second) ++n;
    return n;
}

namespace {
size_t pictureBytes(const Texture2D* tex) { return tex->image().rgba.size(); }
}  // namespace

size_t TextureCache::keptBytes() const {
    size_t bytes = 0;
    for (auto& [path, k] : kept_)
        if (k.texture->getReferenceCount() == 1 && k.preparedAs.empty()) bytes += pictureBytes(k.texture);
    return bytes;
}

void TextureCache::setKeptBudget(size_t bytes) {
    keptBudget_ = bytes;
    trim();
}

void TextureCache::trim() {
    // Only pictures nothing else holds (no name, sprite, frame's pool) count
    // against the budget.
    std::vector<std::pair<unsigned long, std::string>> unused;
    size_t bytes = 0;
    for (auto& [path, k] : kept_) {
        if (k.texture->getReferenceCount() != 1 || !k.preparedAs.empty()) continue;
        unused.emplace_back(k.lastAsked, path);
        bytes += pictureBytes(k.texture);
    }
    if (bytes <= keptBudget_) return;
    // A play-through goes round the scenes in order, so the pictures asked for
    // longest ago are the ones the next round meets first: the most recently
    // asked for are let go first.
    std::sort(unused.begin(), unused.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (auto& [asked, path] : unused) {
        if (bytes <= keptBudget_) break;
        auto k = kept_.find(path);
        bytes -= pictureBytes(k->second.texture);
        k->second.texture->release();
        kept_.erase(k);
    }
}

void TextureCache::forgetEverything() {
    prepareQueue_.clear();
    prepareNext_ = 0;
    passedOver_ = 0;
    msPerPixel_ = kFirstMsPerPixel;
    preparedBudget_ = kDefaultPreparedBudget;
    clockMs_ = nullptr;
    askListener_ = nullptr;
    removeAllTextures();
    for (auto& [path, k] : kept_) k.texture->release();
    kept_.clear();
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
    PngHeader header;
    if (!head || !pngHeaderProblem(*head, size).empty() || !readPngHeader(*head, header).empty()) return false;
    what.pixels = double(header.width) * double(header.height);
    return preparedBytes() + size_t(what.pixels) * 4 <= preparedBudget_;
}

bool TextureCache::decodePrepared(const std::string& name, const ToPrepare& what) {
    Image img;
    if (!readPicture(name, img).empty()) return false;  // addImage says why when it is asked
    Texture2D* tex = Texture2D::createWithImage(std::move(img), name);
    // Named only when a scene asks for it; its own budget until then.
    keep(what.fullPath, what.stamp, tex, name);
    return true;
}

bool TextureCache::prepare(const std::string& name) {
    ToPrepare what;
    return needsPreparing(name, what) && decodePrepared(name, what);
}

namespace {
double steadyMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

void TextureCache::setPrepareClock(double (*clockMs)()) { clockMs_ = clockMs; }

void TextureCache::setPrepareQueue(std::vector<std::string> names) {
    const std::unordered_set<std::string> wanted(names.begin(), names.end());
    for (auto& [path, k] : kept_)
        if (!k.preparedAs.empty() && !wanted.count(k.preparedAs)) k.preparedAs.clear();
    prepareQueue_ = std::move(names);
    prepareNext_ = 0;
    passedOver_ = 0;
    // Those left out count against the kept budget from the next trim on
    // (not here: letting go of many pictures is work the frame of a scene's
    // start need not do).
}

size_t TextureCache::prepareSome(double budgetMs) {
    double (*now)() = clockMs_ ? clockMs_ : steadyMs;
    const double start = now();
    size_t decoded = 0;
    while (prepareNext_ < prepareQueue_.size()) {
        const std::string& name = prepareQueue_[prepareNext_];
        ToPrepare what;
        if (!needsPreparing(name, what)) {
            ++prepareNext_;
            continue;
        }
        const double before = now();
        if (before - start + what.pixels * msPerPixel_ > budgetMs) {
            // The next call's turn; but one that has not fitted a whole call
            // three times running is too big for the time there is: it is
            // left for addImage, and the smaller ones after it go on.
            if (decoded > 0 || ++passedOver_ < kMostPassesOver) break;
            ++prepareNext_;
            passedOver_ = 0;
            continue;
        }
        passedOver_ = 0;
        ++prepareNext_;
        if (!decodePrepared(name, what)) continue;
        ++decoded;
        // The pace of this device, leaning on the latest pictures, learned from
        // the large ones only: a small one's time is mostly what every file
        // costs, which would make a background look far slower than it is.
        if (what.pixels >= kPaceMinPixels) msPerPixel_ = 0.75 * msPerPixel_ + 0.25 * ((now() - before) / what.pixels);
    }
    if (prepareNext_ >= prepareQueue_.size()) {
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
