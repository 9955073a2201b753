// Fingers numbered as a phone numbers them: each keeps its id while down, a
// new one takes the lowest id no finger down holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/FingerNumbers.h"

namespace {

struct Step {
    char op;    // 'd' down (the id it gets), 'u' up, 'f' found while down (its id, or -1: not down)
    long key;   // the platform's name of the finger
    int id;
};

struct Case {
    const char* what;
    int first;
    std::vector<Step> steps;
};

TEST(FingerNumbers, LowestFreeIdWhileDown) {
    const Case cases[] = {
        {"one finger at a time takes the first id again", 1, {{'d', 7, 1}, {'u', 7, 0}, {'d', 8, 1}, {'u', 8, 0}, {'d', 7, 1}}},
        {"fingers down together count up", 1, {{'d', 30, 1}, {'d', 10, 2}, {'d', 20, 3}}},
        {"a lifted finger's id goes to the next new one", 1,
         {{'d', 5, 1}, {'d', 6, 2}, {'d', 9, 3}, {'u', 6, 0}, {'d', 4, 2}, {'f', 9, 3}, {'d', 11, 4}}},
        {"the lowest of several free ids", 1,
         {{'d', 1, 1}, {'d', 2, 2}, {'d', 3, 3}, {'u', 3, 0}, {'u', 1, 0}, {'d', 50, 1}, {'d', 51, 3}}},
        {"a finger down again keeps its id", 1, {{'d', 5, 1}, {'d', 6, 2}, {'d', 5, 1}, {'f', 6, 2}}},
        {"counting from another first id", 0, {{'d', 5, 0}, {'d', 6, 1}, {'u', 5, 0}, {'d', 7, 0}}},
        {"a finger not down is not found, and lifting it frees nothing", 1,
         {{'f', 3, -1}, {'d', 5, 1}, {'u', 3, 0}, {'d', 6, 2}, {'u', 5, 0}, {'f', 5, -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eng::FingerNumbers<long> fingers(c.first);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            SCOPED_TRACE("step " + std::to_string(i));
            switch (s.op) {
                case 'd':
                    EXPECT_EQ(fingers.idFor(s.key), s.id);
                    EXPECT_TRUE(fingers.contains(s.key));
                    break;
                case 'u':
                    fingers.release(s.key);
                    EXPECT_FALSE(fingers.contains(s.key));
                    break;
                case 'f':
                    EXPECT_EQ(fingers.find(s.key).value_or(-1), s.id);
                    EXPECT_EQ(fingers.contains(s.key), s.id >= 0);
                    break;
            }
        }
    }
}

}  // namespace
