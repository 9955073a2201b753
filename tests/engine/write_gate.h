// Holding the picture writer's worker half-way through a file, for the tests
// of what waits for a picture still being written.
#pragma once

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <utility>

#include "engine/engine.h"

namespace writegate {

// Holds the worker in the middle of writing the file whose name ends with
// `name` (through the file layer's fault seam) until open() is called.
class Gate {
public:
    explicit Gate(std::string name) : name_(std::move(name)) {
        opened_ = open_.get_future().share();
        eng::setWriteFault([this](const std::string& path) {
            if (path.size() < name_.size() || path.compare(path.size() - name_.size(), name_.size(), name_) != 0)
                return 0;
            if (!hasEntered_.exchange(true)) entered_.set_value();
            opened_.wait();
            return 0;
        });
    }
    ~Gate() {
        open();
        eng::PictureWriter::instance().finish();
        eng::setWriteFault({});
    }
    void open() {
        if (!isOpen_.exchange(true)) open_.set_value();
    }
    // Until the worker is held at the gate; the time is lent to it, as it
    // works only so where the game has one core.
    void waitForTheWorker() {
        auto entered = entered_.get_future();
        while (entered.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
            eng::PictureWriter::instance().lendTime(1);
    }

private:
    std::string name_;
    std::promise<void> open_;
    std::shared_future<void> opened_;
    std::atomic<bool> isOpen_{false};
    std::promise<void> entered_;
    std::atomic<bool> hasEntered_{false};
};

}  // namespace writegate
