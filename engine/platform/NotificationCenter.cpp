// Observers are called in the order they were added. An observer removed
// while a notification is being posted is not called any more; one added
// during a post waits for the next post.
#include "platform/NotificationCenter.h"

#include <algorithm>

namespace eng {

NotificationCenter& NotificationCenter::instance() {
    static NotificationCenter* center = new NotificationCenter();
    return *center;
}

// The same owner and name twice keep the first observer.
void NotificationCenter::addObserver(void* owner, const std::string& name, std::function<void(Ref*)> fn) {
    for (const Observer& o : observers_)
        if (o.alive && o.owner == owner && o.name == name) return;
    observers_.push_back({owner, name, std::move(fn), true});
}

void NotificationCenter::removeObserver(void* owner, const std::string& name) {
    for (Observer& o : observers_)
        if (o.owner == owner && o.name == name) o.alive = false;
    compact();
}

void NotificationCenter::removeAllObservers(void* owner) {
    for (Observer& o : observers_)
        if (o.owner == owner) o.alive = false;
    compact();
}

void NotificationCenter::postNotification(const std::string& name, Ref* object) {
    ++posting_;
    size_t count = observers_.size();  // observers added from here on wait for the next post
    for (size_t i = 0; i < count; ++i) {
        if (!observers_[i].alive || observers_[i].name != name) continue;
        // A copy: the observer may add or remove observers, moving the list.
        std::function<void(Ref*)> fn = observers_[i].fn;
        if (fn) fn(object);
    }
    --posting_;
    compact();
}

size_t NotificationCenter::observerCount() const {
    return size_t(std::count_if(observers_.begin(), observers_.end(), [](const Observer& o) { return o.alive; }));
}

void NotificationCenter::clear() {
    for (Observer& o : observers_) o.alive = false;
    compact();
}

void NotificationCenter::compact() {
    if (posting_ > 0) return;  // the list is being walked
    std::erase_if(observers_, [](const Observer& o) { return !o.alive; });
}

}  // namespace eng
