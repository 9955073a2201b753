#include "base/Ref.h"

#include "base/Log.h"

namespace eng {

void Ref::release() {
    if (refCount_ == 0) {
        // Released more often than retained: a bug in the caller. Say so and
        // leave the object alone rather than deleting it twice.
        logAssert(__FILE__, __func__, __LINE__);
        return;
    }
    if (--refCount_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::current().add(this);
    return this;
}

AutoreleasePool& AutoreleasePool::current() {
    // Never destroyed: objects may still be handed to it while the process
    // exits, after function-local statics would have gone.
    static AutoreleasePool* pool = new AutoreleasePool();
    return *pool;
}

void AutoreleasePool::drain() {
    // A release may run a destructor that autoreleases again; those objects
    // are released in this same drain.
    while (!objects_.empty()) {
        std::vector<Ref*> batch;
        batch.swap(objects_);
        for (Ref* object : batch) object->release();
    }
}

}  // namespace eng
