// Named notifications to observers on the main thread.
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
    size_t observerCount() const { return observers_.size(); }

private:
    struct Observer { void* owner; std::string name; std::function<void(Ref*)> fn; bool alive = true; };
    std::vector<Observer> observers_;
};

}  // namespace eng
