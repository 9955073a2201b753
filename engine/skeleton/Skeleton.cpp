// The skeleton node: loads shared data, keeps its own pose and tracks,
// advances them every frame and draws each slot's region as a quad.
#include "skeleton/Skeleton.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "base/Log.h"
#include "render/Renderer.h"
#include "render/Texture2D.h"
#include "skeleton/SkeletonData.h"
#include "skeleton/SkeletonState.h"

namespace eng {

// What one node owns beside the loaded data. initWithFile creates it once the data has loaded, so
// a node without files has none and the methods below test for that.
struct SkeletonState {
    SkeletonPose pose;
    AnimationTracks tracks;
    std::vector<Texture2D*> pages;  // retained; null where a page picture is missing

    ~SkeletonState() {
        for (Texture2D* t : pages)
            if (t) t->release();
    }
};

namespace {

// The four corners (bottom-left, bottom-right, top-left, top-right) of a
// region attachment in skeleton space.
void attachmentCorners(const AffineTransform& boneWorld, const RegionAttachment& a, Vec2 out[4]) {
    // The placement applies first, within the bone, and then the bone's transform. The rectangle
    // is centred on the placement's origin, hence the half sizes.
    AffineTransform m = boneWorld * placementTransform(a.place);
    float hw = a.width / 2, hh = a.height / 2;
    out[0] = m.apply(Vec2{-hw, -hh});
    out[1] = m.apply(Vec2{hw, -hh});
    out[2] = m.apply(Vec2{-hw, hh});
    out[3] = m.apply(Vec2{hw, hh});
}

// Multiplies two channels where 255 means 1, rounding to nearest: 255 leaves the other value
// unchanged, and 128 by 128 gives 16511 / 255 = 64.
unsigned char mul(unsigned char a, unsigned char b) { return (unsigned char)((a * b + 127) / 255); }

}  // namespace

// Defined here because SkeletonState is a complete type only in this file, and the member that
// owns it must be able to delete it.
SkeletonAnimation::SkeletonAnimation() = default;
SkeletonAnimation::~SkeletonAnimation() = default;

SkeletonAnimation* SkeletonAnimation::createWithFile(const std::string& skeletonFile,
                                                     const std::string& atlasFile, float scale) {
    auto* node = new SkeletonAnimation();
    // Null comes back only when the base node fails to initialise; missing skeleton files still
    // give a node.
    if (!node->initWithFile(skeletonFile, atlasFile, scale)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

// A skeleton whose files are missing or broken still makes a node: it draws
// nothing and has an empty bounding box, so the scene around it works.
bool SkeletonAnimation::initWithFile(const std::string& skeletonFile, const std::string& atlasFile,
                                     float scale) {
    if (!Node::init()) return false;
    file_ = skeletonFile;
    if (!std::isfinite(scale)) scale = 1;
    data_ = loadSkeletonData(skeletonFile, atlasFile, scale);
    if (!data_) return true;
    state_ = std::make_unique<SkeletonState>();
    // The pose needs starting values, since it can be drawn or measured before any animation is
    // set.
    state_->pose.setToSetup(*data_);
    for (const std::string& page : data_->pages) {
        Texture2D* t = TextureCache::instance().addImage(page);
        if (t) t->retain();
        // A missing page is stored as null rather than left out, because regions refer to pages by
        // index and a gap would shift the later ones.
        state_->pages.push_back(t);
    }
    return true;
}

bool SkeletonAnimation::isLoaded() const { return data_ != nullptr; }

bool SkeletonAnimation::hasAnimation(const std::string& name) const {
    return data_ && data_->findAnimation(name);
}

namespace {
// Finds an animation by name for setAnimation and addAnimation. A result other than null also
// means that the data is loaded, so the callers use state_ without a test of their own.
const AnimationData* lookUp(const SkeletonData* data, const std::string& file, const std::string& name) {
    if (!data) return nullptr;  // the missing file was reported already
    const AnimationData* a = data->findAnimation(name);
    if (!a)
        logOnce("missing animation: " + file + ": " + name, "missing animation: %s in %s", name.c_str(),
                file.c_str());
    return a;
}
}  // namespace

// An unknown name returns false and leaves the tracks as they were. On success the tracks are
// applied at once, so the bounding box and bone positions reflect the change before the next
// update.
bool SkeletonAnimation::setAnimation(int track, const std::string& name, bool loop) {
    const AnimationData* a = lookUp(data_.get(), file_, name);
    if (!a) return false;
    state_->tracks.set(track, a, loop);
    state_->tracks.apply(*data_, state_->pose);
    return true;
}

bool SkeletonAnimation::addAnimation(int track, const std::string& name, bool loop, float delay) {
    const AnimationData* a = lookUp(data_.get(), file_, name);
    if (!a) return false;
    state_->tracks.add(track, a, loop, delay);
    state_->tracks.apply(*data_, state_->pose);
    return true;
}

// Only the tracks are cleared; the pose is not reset here. Use setToSetupPose for that.
void SkeletonAnimation::clearTracks() {
    if (state_) state_->tracks.clear();
}

void SkeletonAnimation::clearTrack(int track) {
    if (state_) state_->tracks.clear(track);
}

void SkeletonAnimation::setToSetupPose() {
    if (state_) state_->pose.setToSetup(*data_);
}

void SkeletonAnimation::setBonesToSetupPose() {
    if (state_) state_->pose.setBonesToSetup(*data_);
}

void SkeletonAnimation::setSlotsToSetupPose() {
    if (state_) state_->pose.setSlotsToSetup(*data_);
}

std::string SkeletonAnimation::currentAnimation(int track) const {
    const TrackEntry* e = state_ ? state_->tracks.current(track) : nullptr;
    return e ? e->animation->name : "";
}

bool SkeletonAnimation::currentLoops(int track) const {
    const TrackEntry* e = state_ ? state_->tracks.current(track) : nullptr;
    return e && e->loop;
}

void SkeletonAnimation::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

// The time scale multiplies the frame time for both the tracks and the pose.
void SkeletonAnimation::update(float dt) {
    if (!state_) return;
    double step = double(dt) * timeScale_;
    // Written as a negation because NaN compares false with everything; a test for step <= 0 would
    // let it through.
    if (!(step > 0)) step = 0;  // a zero, negative or undefined scale holds the pose
    state_->tracks.update(step);
    state_->tracks.apply(*data_, state_->pose);
}

// The box in the parent's space around every slot that has an attachment, or an empty one at the
// node's position if none has. Colour and texture are not looked at, so an attachment that draw
// skips as transparent or for lack of its page still counts.
Rect SkeletonAnimation::getBoundingBox() const {
    if (!state_) return Rect(position_.x, position_.y, 0, 0);
    AffineTransform toParent = nodeToParentTransform();
    bool any = false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (size_t i = 0; i < data_->slots.size(); ++i) {
        int ai = state_->pose.slots[i].attachment;
        if (ai < 0) continue;
        Vec2 c[4];
        attachmentCorners(state_->pose.world[data_->slots[i].bone], data_->slots[i].attachments[ai], c);
        for (Vec2 p : c) {
            p = toParent.apply(p);
            // The first corner sets all four limits. Starting from the zeros would pull the origin
            // in: corners from x 50 to 80 would give a box from 0 to 80.
            if (!any) { x0 = x1 = p.x; y0 = y1 = p.y; any = true; }
            x0 = std::min(x0, p.x); x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y); y1 = std::max(y1, p.y);
        }
    }
    if (!any) return Rect(position_.x, position_.y, 0, 0);
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

void SkeletonAnimation::draw(Renderer& r, const AffineTransform& nodeToWorld) {
    if (!state_) return;
    // Slots are drawn in data order, so a later slot covers an earlier one.
    for (size_t i = 0; i < data_->slots.size(); ++i) {
        const SlotData& slot = data_->slots[i];
        const SlotPose& pose = state_->pose.slots[i];
        if (pose.attachment < 0) continue;
        const RegionAttachment& a = slot.attachments[pose.attachment];
        Texture2D* tex = state_->pages[a.region.page];
        if (!tex || tex->pixelsWide() <= 0 || tex->pixelsHigh() <= 0) continue;
        Vec2 c[4];
        // Read from right to left: the bone's transform leads into skeleton space, and the node's
        // leads on to the world.
        attachmentCorners(nodeToWorld * state_->pose.world[slot.bone], a, c);
        float w = float(tex->pixelsWide()), h = float(tex->pixelsHigh());
        Color4B color{mul(pose.color.r, color_.r), mul(pose.color.g, color_.g), mul(pose.color.b, color_.b),
                      mul(pose.color.a, opacity_)};
        // Tested after the multiplication, so two faint values can also cancel a slot: 1 by 100
        // gives 227 / 255 = 0.
        if (color.a == 0) continue;
        // Region pixels are divided by the page size: x 256 and width 128 on a page 1024 wide give
        // u from 0.25 to 0.375.
        drawQuad(r, tex, c, a.region.x / w, a.region.y / h, (a.region.x + a.region.width) / w,
                 (a.region.y + a.region.height) / h, color);
    }
}

void SkeletonAnimation::describe(nlohmann::json& out) const {
    Node::describe(out);
    out["file"] = file_;
    // The dump reports track 1 only; animations on other tracks do not appear in it.
    std::string anim = currentAnimation(1);
    out["animation"] = anim.empty() ? nlohmann::json(nullptr) : nlohmann::json(anim);
    out["loop"] = currentLoops(1);
    out["timeScale"] = std::round(double(timeScale_) * 1e6) / 1e6;  // 0.3, not 0.300000012
}

// The bone's origin in skeleton space, before the node's own position, scale or rotation. An
// unknown bone gives (0, 0), the same as a bone standing at the origin.
Vec2 SkeletonAnimation::bonePosition(const std::string& bone) const {
    int i = data_ ? data_->findBone(bone) : -1;
    if (i < 0) return {0, 0};
    const AffineTransform& m = state_->pose.world[i];
    return {m.tx, m.ty};
}

// An unknown slot and a slot that shows nothing both give "", so callers cannot tell them apart.
std::string SkeletonAnimation::slotAttachment(const std::string& slot) const {
    int i = data_ ? data_->findSlot(slot) : -1;
    if (i < 0) return "";
    int a = state_->pose.slots[i].attachment;
    return a < 0 ? "" : data_->slots[i].attachments[a].name;
}

}  // namespace eng
