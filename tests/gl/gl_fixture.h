// A running scene with the OpenGL ES 2.0 renderer in an off-screen EGL
// context, beside the picture fixture's software surface for comparisons.
#pragma once

#include <GLES2/gl2.h>

#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/picture_fixture.h"
#include "engine/render/gles2/Gles2Renderer.h"
#include "engine/render/gles2/egl/EglOffscreen.h"

namespace gltest {

constexpr int kSkipped = 77;  // the exit status CTest reads as "skipped"

class GlTest : public picturetest::PictureTest {
protected:
    void TearDown() override {
        if (context) context->makeCurrent();
        dir()->setRenderer(nullptr);
        PictureTest::TearDown();  // the game's textures die while the context is alive
        gl.reset();
        context.reset();
    }

    // The GL renderer on a w x h surface, drawn into by the director; the view
    // shows a w x h design on it, one point one pixel.
    eng::Gles2Renderer& useGl(int w, int h) {
        dir()->setRenderer(nullptr);
        gl.reset();
        context.reset();
        eng::GLView* view = eng::GLView::sharedOpenGLView();
        view->setFrameSize(float(w), float(h));
        std::string why;
        context = eng::EglOffscreen::create(w, h, why);
        EXPECT_NE(context, nullptr) << why;
        gl = std::make_unique<eng::Gles2Renderer>(w, h);
        dir()->setRenderer(gl.get());
        return *gl;
    }

    // The GL surface (or target) as an image, top row first.
    eng::Image glScreen() {
        eng::Image img;
        EXPECT_TRUE(gl->readPixels(img.width, img.height, img.rgba));
        return img;
    }

    std::unique_ptr<eng::EglOffscreen> context;
    std::unique_ptr<eng::Gles2Renderer> gl;
};

}  // namespace gltest
