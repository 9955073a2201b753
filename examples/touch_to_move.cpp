// The engine's whole shape in one file: an application delegate sets the
// design resolution and runs a scene; a layer adds a sprite and takes touches;
// actions grow the sprite in, rock it for ever and glide it to each touch.
// It runs headless on a driver script (platform/desktop/README.md):
//
//   build/asan/touch_to_move --script examples/touch_to_move.txt --out out/example
#include <iostream>

#include "CommandLine.h"
#include "HeadlessDriver.h"
#include "engine/engine.h"

class TouchToMove : public eng::Layer {
public:
    // The engine's factory shape: new, init(), autorelease (the parent keeps it).
    static TouchToMove* create() { return eng::createAndInit<TouchToMove>(); }

    bool init() override {
        if (!Layer::init()) return false;
        using namespace eng;
        sprite_ = Sprite::create("Indication_Hand.png");  // any picture of the art folder
        sprite_->setPosition(512, 384);
        sprite_->setScale(0);
        addChild(sprite_, 1);
        sprite_->runAction(EaseBackOut::create(ScaleTo::create(0.4f, 1)));
        sprite_->runAction(RepeatForever::create(
            Sequence::create(RotateBy::create(0.5f, 15), RotateBy::create(0.5f, -15), nullptr)));
        setTouchEnabled(true);
        return true;
    }

    void ccTouchesBegan(const eng::TouchSet& touches, eng::Event*) override {
        sprite_->stopActionByTag(kGlide);  // a new touch replaces the glide
        eng::Action* glide = eng::EaseBackOut::create(eng::MoveTo::create(0.5f, touches.front()->getLocation()));
        glide->setTag(kGlide);
        sprite_->runAction(glide);
    }

private:
    static constexpr int kGlide = 1;
    eng::Sprite* sprite_ = nullptr;
};

class ExampleApp : public eng::Application {
public:
    bool applicationDidFinishLaunching() override {
        eng::Director* director = eng::Director::getInstance();
        director->setOpenGLView(eng::GLView::sharedOpenGLView());
        eng::GLView::sharedOpenGLView()->setDesignResolutionSize(1024, 768, eng::ResolutionPolicy::ShowAll);
        eng::Scene* scene = eng::Scene::create();
        scene->addChild(TouchToMove::create());
        director->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override { eng::Director::getInstance()->stopAnimation(); }
    void applicationWillEnterForeground() override { eng::Director::getInstance()->startAnimation(); }
};

int main(int argc, char** argv) {
    host::CommandLine options;
    std::string error;
    if (!host::parseCommandLine({argv + 1, argv + argc}, options, error) || options.script.empty()) {
        std::cerr << "touch_to_move: " << (error.empty() ? "--script FILE is needed" : error) << "\n";
        return 2;
    }
    return host::runHeadless(options, std::cout, std::cerr, [] { return new ExampleApp; });
}
