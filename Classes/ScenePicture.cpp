#include "ScenePicture.h"

#include "GameGlobals.h"
#include <chrono>
#include <cstdio>
static double msSince(std::chrono::steady_clock::time_point t){return std::chrono::duration<double,std::milli>(std::chrono::steady_clock::now()-t).count();}

namespace {
constexpr int kWidePictureW = 568, kWidePictureH = 320;
}

bool saveScenePicture(eng::Node* scene, const std::vector<eng::Node*>& leftOut, const std::string& name) {
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    auto t0=std::chrono::steady_clock::now();
    eng::TextureCache::instance().removeAllTextures();
    fprintf(stderr,"PH removeAll %.2f\n",msSince(t0)); t0=std::chrono::steady_clock::now();

    const int w = isIphone5 ? kWidePictureW : int(win.width);
    const int h = isIphone5 ? kWidePictureH : int(win.height);
    eng::RenderTexture* picture = eng::RenderTexture::create(w, h);
    if (!picture || !scene) return false;
    picture->setPosition(isIphone5 ? eng::Vec2(w / 2.0f, h / 2.0f) : eng::Vec2(win.width / 2, win.height / 2));

    std::vector<bool> wasVisible;
    for (eng::Node* n : leftOut) {
        wasVisible.push_back(n->isVisible());
        n->setVisible(false);
    }
    fprintf(stderr,"PH create %.2f\n",msSince(t0)); t0=std::chrono::steady_clock::now();
    picture->begin();
    scene->visit();
    fprintf(stderr,"PH visit %.2f\n",msSince(t0)); t0=std::chrono::steady_clock::now();
    picture->end();
    fprintf(stderr,"PH end %.2f\n",msSince(t0)); t0=std::chrono::steady_clock::now();
    for (size_t i = 0; i < leftOut.size(); ++i) leftOut[i]->setVisible(wasVisible[i]);

    bool ok = picture->saveToFile(name);
    fprintf(stderr,"PH save %.2f\n",msSince(t0));
    return ok;
}
