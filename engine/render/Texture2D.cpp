#include "render/Texture2D.h"

#include <algorithm>
#include <vector>

#include "base/FileUtils.h"
#include "base/Log.h"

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

Texture2D::~Texture2D() {
    // A copy: a listener may remove itself while it hears of this texture.
    auto all = listeners();
    for (Listener* listener : all) listener->textureDestroyed(this);
}

TextureCache& TextureCache::instance() {
    // Never destroyed: textures must not outlive the renderer at process exit.
    static TextureCache* cache = new TextureCache();
    return *cache;
}

Texture2D* TextureCache::addImage(const std::string& name) {
    auto found = textures_.find(name);
    if (found != textures_.end()) return found->second;

    Texture2D* tex = nullptr;
    Image img;
    std::string problem = readPicture(name, img);
    if (problem == "missing") {
        logOnce(name, "missing asset: %s", name.c_str());
    } else if (!problem.empty()) {
        logOnce(name, "broken asset: %s (%s)", name.c_str(), problem.c_str());
    } else {
        tex = Texture2D::createWithImage(std::move(img), name);
        tex->retain();  // the cache's own reference
    }
    textures_.emplace(name, tex);
    return tex;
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
}

size_t TextureCache::count() const {
    size_t n = 0;
    for (auto& entry : textures_)
        if (entry.second) ++n;
    return n;
}

}  // namespace eng
