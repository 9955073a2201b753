// Named notifications to observers on the main thread. Observers run in the
// order they were added; the same (owner, name) twice keeps the first. An
// observer removed during a post is not called; one added during a post
// waits for the next.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace eng {

class Ref;

class NotificationCenter {
public:
    static NotificationCenter& instance();
    void addObserver(void* owner, const std::string& name, std::function<void(Ref*)> fn);
    void removeObserver(void* owner, const std::string& name);
    void removeAllObservers(void* owner);
    void postNotification(const std::string& name, Ref* object = nullptr);
    size_t observerCount() const;
    void clear();  // tests: forget every observer

private:
    struct Observer { void* owner; std::string name; std::function<void(Ref*)> fn; bool alive = true; };
    std::vector<Observer> observers_;
    int posting_ = 0;  // nesting depth of postNotification
    void compact();
};

}  // namespace eng
