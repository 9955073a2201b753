// The sliding shelf as the feeding scene and the toy room show it: the strip's
// place and size, and each item's picture, tag, scale and menu. Each scene's
// test adds what is its own (where the items slide from and to).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "DesignSpace.h"
#include "engine/engine.h"

namespace shelf_test {

struct ShelfLook {
    int z;
    float y;                            // design y of the strip
    float viewWidth, viewHeight;        // design points, before the wide-phone widening
    float contentWidth, contentHeight;  // design points
};

// The strip sits at x -44 and is 88 points wider on a wide phone.
inline void expectShelf(const eng::ScrollView* shelf, const ShelfLook& look, bool widePhone) {
    constexpr float eps = 1e-3f;
    ASSERT_NE(shelf, nullptr);
    EXPECT_EQ(shelf->getZOrder(), look.z);
    EXPECT_NEAR(shelf->getPositionX(), widePhone ? -44 : 0, eps);
    EXPECT_NEAR(shelf->getPositionY(), look.y * POSY(), eps);
    EXPECT_NEAR(shelf->getViewSize().width, look.viewWidth * POSX() + (widePhone ? 88 : 0), eps);
    EXPECT_NEAR(shelf->getViewSize().height, look.viewHeight * POSY(), eps);
    EXPECT_NEAR(shelf->getContentSize().width, look.contentWidth * POSX(), eps);
    EXPECT_NEAR(shelf->getContentSize().height, look.contentHeight * POSY(), eps);
}

// Item n: its picture, tag 1000 + n, the mean scale, alone in a drag-tolerant
// menu inside the strip.
inline void expectShelfItem(const eng::MenuItemImage* item, int n, const std::string& picture,
                            eng::ScrollView* shelf) {
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->pictureShown(), picture);
    EXPECT_EQ(item->getTag(), 1000 + n);
    EXPECT_NEAR(item->getScaleX(), meanScale(), 1e-3f);
    ASSERT_NE(item->getParent(), nullptr);
    EXPECT_STREQ(item->getParent()->className(), "CCBeganMenu");
    EXPECT_EQ(item->getParent()->getParent(), shelf->getContainer());
}

}  // namespace shelf_test
