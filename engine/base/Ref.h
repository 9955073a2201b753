// Reference counting with a per-frame autorelease pool.
//
// Every engine object derives from Ref. A create() factory returns an object
// whose single reference belongs to the current autorelease pool; whoever
// wants to keep it calls retain() (a parent node retains its children). The
// pool is drained once at the end of every frame, so an object nobody kept
// dies then, and an object that is still referenced survives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng {

class Ref {
public:
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref() = default;

    void retain() { ++refCount_; }
    void release();               // deletes the object when the count reaches 0
    Ref* autorelease();           // hands one reference to the current pool
    uint32_t getReferenceCount() const { return refCount_; }

private:
    uint32_t refCount_ = 1;
};

// The frame's pool. Objects added are released once when drain() runs.
class AutoreleasePool {
public:
    static AutoreleasePool& current();
    void add(Ref* object) { objects_.push_back(object); }
    void drain();
    size_t size() const { return objects_.size(); }

private:
    std::vector<Ref*> objects_;
};

// Keeps an object alive for a scope (used around callbacks that may remove
// their own node or replace the scene).
class RefGuard {
public:
    explicit RefGuard(Ref* r) : r_(r) { if (r_) r_->retain(); }
    ~RefGuard() { if (r_) r_->release(); }
    RefGuard(const RefGuard&) = delete;
    RefGuard& operator=(const RefGuard&) = delete;

private:
    Ref* r_;
};

// Shared factory helper: new T, init(args...), autorelease; nullptr when init fails.
template <class T, class... A>
T* createAndInit(A&&... args) {
    T* obj = new T();
    if (!obj->init(static_cast<A&&>(args)...)) {
        delete obj;
        return nullptr;
    }
    obj->autorelease();
    return obj;
}

}  // namespace eng
