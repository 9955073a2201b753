// Touch-screen fingers as the game numbers them. A platform names each finger
// by a key of its own (SDL's finger id, the browser's touch identifier); the
// game sees small ids. A finger keeps its id while it is down, and a new
// finger takes the lowest id that no finger down holds, counting from
// `first` (the window and the page keep 0 for the mouse), as a phone
// numbers its fingers.
#pragma once

#include <map>
#include <optional>
#include <set>

namespace eng {

template <class Key>
class FingerNumbers {
public:
    explicit FingerNumbers(int first) : first_(first) {}

    // The id of a finger down; a finger not down is numbered now.
    int idFor(Key finger) {
        if (auto it = ids_.find(finger); it != ids_.end()) return it->second;
        std::set<int> used;
        for (const auto& [other, id] : ids_) used.insert(id);
        int id = first_;
        while (used.count(id)) ++id;
        ids_[finger] = id;
        return id;
    }
    // The id of a finger down, or nothing when it is not down.
    std::optional<int> find(Key finger) const {
        if (auto it = ids_.find(finger); it != ids_.end()) return it->second;
        return std::nullopt;
    }
    bool contains(Key finger) const { return ids_.count(finger) != 0; }
    // The finger is up: its id is free again.
    void release(Key finger) { ids_.erase(finger); }

private:
    int first_;
    std::map<Key, int> ids_;
};

}  // namespace eng
