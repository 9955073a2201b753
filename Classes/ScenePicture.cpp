/*
 * Renders a node tree off screen in one synchronous pass and writes the result to a file. Nodes
 * are hidden only around that pass, after the early return, so a failed start leaves their
 * visibility untouched.
 */
#include "ScenePicture.h"

#include "GameGlobals.h"

namespace {
constexpr int kWidePictureW = 568, kWidePictureH = 320;
}

bool saveScenePicture(eng::Node* scene, const std::vector<eng::Node*>& leftOut, const std::string& name) {
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    eng::TextureCache::instance().removeAllTextures();

    const int w = isIphone5 ? kWidePictureW : int(win.width);
    const int h = isIphone5 ? kWidePictureH : int(win.height);
    eng::RenderTexture* picture = eng::RenderTexture::create(w, h);
    if (!picture || !scene) return false;
    picture->setPosition(isIphone5 ? eng::Vec2(w / 2.0f, h / 2.0f) : eng::Vec2(win.width / 2, win.height / 2));

    std::vector<bool> wasVisible;
    // Entries must be non-null and listed once: a visible node given twice records true, then
    // false, and the in-order restore would end with it hidden.
    for (eng::Node* n : leftOut) {
        wasVisible.push_back(n->isVisible());
        n->setVisible(false);
    }
    picture->begin();
    scene->visit();
    picture->end();
    for (size_t i = 0; i < leftOut.size(); ++i) leftOut[i]->setVisible(wasVisible[i]);

    return picture->saveToFile(name);
}
