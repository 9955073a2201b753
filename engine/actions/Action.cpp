#include "actions/Action.h"

#include <algorithm>

#include "base/Log.h"
#include "scene/Node.h"

namespace eng {

// --- interval actions ---------------------------------------------------------

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0;
    firstTick_ = true;
}

void ActionInterval::step(float dt) {
    if (firstTick_) {
        firstTick_ = false;
        elapsed_ = 0;
    }
    elapsed_ += double(std::max(dt, 0.0f));
    update(progress());
}

float ActionInterval::progress() const {
    if (isDone() || duration_ <= 0) return 1;
    return std::clamp(float(elapsed_ / double(duration_)), 0.0f, 1.0f);
}

// --- the manager -----------------------------------------------------------------

ActionManager::~ActionManager() {
    // The director goes away with the process: let the actions go without
    // touching their targets, which may already be gone.
    for (Entry& e : entries_) e.action->release();
    entries_.clear();
}

void ActionManager::addAction(Action* action, Node* target) {
    if (!action || !target) return;
    for (const Entry& e : entries_) {
        if (e.alive && e.action == action) {
            // One action object keeps one run; a second would scramble both.
            logOnce("action run twice", "an action that is already running was run again (ignored)");
            return;
        }
    }
    action->retain();
    entries_.push_back(Entry{action, target});
    action->startWithTarget(target);
}

// Marks an entry dead and stops its action; the reference goes at compact().
void ActionManager::kill(Entry& e) {
    if (!e.alive) return;
    e.alive = false;
    e.action->stop();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].alive && entries_[i].action == action) {
            kill(entries_[i]);
            break;
        }
    }
    compact();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (!target) return;
    // By index: stop() may run game code that adds entries.
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].alive && entries_[i].target == target) kill(entries_[i]);
    compact();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (e.alive && e.target == target && e.action->getTag() == tag) {
            kill(e);
            break;
        }
    }
    compact();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    for (const Entry& e : entries_)
        if (e.alive && e.target == target && e.action->getTag() == tag) return e.action;
    return nullptr;
}

unsigned ActionManager::numberOfRunningActionsInTarget(const Node* target) const {
    unsigned n = 0;
    for (const Entry& e : entries_)
        if (e.alive && e.target == target) ++n;
    return n;
}

void ActionManager::pauseTarget(Node* target, bool paused) {
    for (Entry& e : entries_)
        if (e.alive && e.target == target) e.paused = paused;
}

void ActionManager::update(float dt) {
    ++updating_;
    // Only the entries present now; entries_ may grow (and move) while we walk.
    const size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        if (!entries_[i].alive || entries_[i].paused) continue;
        Action* action = entries_[i].action;
        Node* target = entries_[i].target;
        if (!target->isRunning()) continue;
        RefGuard keepAction(action);
        RefGuard keepTarget(target);
        action->step(dt);
        // The step may have removed this entry (and stopped the action).
        if (entries_[i].alive && action->isDone()) kill(entries_[i]);
    }
    --updating_;
    compact();
}

void ActionManager::removeAll() {
    for (size_t i = 0; i < entries_.size(); ++i) kill(entries_[i]);
    compact();
}

size_t ActionManager::count() const {
    return size_t(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.alive; }));
}

void ActionManager::compact() {
    if (updating_ > 0) return;  // the walk in update() relies on stable indices
    if (std::all_of(entries_.begin(), entries_.end(), [](const Entry& e) { return e.alive; })) return;
    // Survivors keep their order: actions step in the order they were run.
    std::vector<Action*> dead;
    std::vector<Entry> alive;
    alive.reserve(entries_.size());
    for (const Entry& e : entries_) {
        if (e.alive) alive.push_back(e);
        else dead.push_back(e.action);
    }
    entries_.swap(alive);
    // Release only once the list is consistent: a dying action may release the
    // last reference to something whose destructor comes back here.
    for (Action* a : dead) a->release();
}

}  // namespace eng
