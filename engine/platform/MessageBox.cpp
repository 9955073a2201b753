/*
 * Records each message box as an event, then calls the single process-wide presenter if one is
 * set.
 */
#include "platform/MessageBox.h"

#include "base/Log.h"

namespace eng {

namespace {
std::function<void(const std::string&, const std::string&)>& presenter() {
    // Never deleted, so calls made during static destruction still find it alive.
    static auto* p = new std::function<void(const std::string&, const std::string&)>();
    return *p;
}
}  // namespace

void messageBox(const std::string& text, const std::string& title) {
    events::record("messageBox", {{"title", title}, {"text", text}});
    auto show = presenter();  // a copy: the presenter may replace itself
    if (show) show(text, title);
}

// Passing nullptr empties the presenter: later boxes are recorded but not shown.
void setMessageBoxPresenter(std::function<void(const std::string& text, const std::string& title)> p) {
    presenter() = std::move(p);
}

}  // namespace eng
