/*
 * Turns the engine's sound calls into static Java calls and keeps a second record of the running
 * effects in clock_. Starting, pausing, resuming or stopping effects by id updates clock_ first
 * and then the host, and finishedEffects answers from clock_ alone. Music and volume calls go
 * straight to the host. The helpers at the end pack the arguments in the order of the Java
 * signature.
 */
#include "HostAudioBackend.h"

#include <string>

#include "JavaNames.h"
#include "JniHelper.h"
#include "engine/audio/EffectClock.h"

namespace {

using jnihelper::CachedStaticMethod;
namespace names = javanames::audio;

CachedStaticMethod method(const javanames::JavaMethod& m) {
    return CachedStaticMethod(javanames::kEngineAudio, m.name, m.signature);
}

// A jvalue is a union, so the field written must match the signature's letter: i for I, z for Z, f
// for F, l for an object. JNI doesn't convert between them.
jvalue intValue(unsigned id) {
    jvalue v;
    v.i = static_cast<jint>(id);  // ids past 2^31 arrive negative: still one id each
    return v;
}

class HostAudioBackend : public eng::AudioBackend {
public:
    void preloadEffect(const std::string& path) override { callWithPath(preload_, path, nullptr); }

    // A missing file (path "") reaches no host: there is nothing to play.
    void playEffect(unsigned id, const std::string& path, bool loop) override {
        if (path.empty()) return;
        // Started whatever becomes of the Java call, so an effect the host can't play still comes
        // to its end in the engine's list.
        clock_.start(id, path, loop);
        jvalue loopValue;
        loopValue.z = loop ? JNI_TRUE : JNI_FALSE;
        const jvalue idValue = intValue(id);
        callWithPath(playEffect_, path, &loopValue, &idValue);
    }
    void pauseEffect(unsigned id) override {
        // The clock must hear of the pause too, since finishedEffects never asks the host.
        clock_.pause(id);
        callWithId(pauseEffect_, id);
    }
    void resumeEffect(unsigned id) override {
        clock_.resume(id);
        callWithId(resumeEffect_, id);
    }
    void stopEffect(unsigned id) override {
        clock_.stop(id);
        callWithId(stopEffect_, id);
    }
    void stopAllEffects() override {
        clock_.stopAll();
        stopAllEffects_.callVoid(nullptr);
    }
    // A missing track replaces the one playing with silence.
    void playMusic(const std::string& path, bool loop) override {
        if (path.empty()) {
            stopMusic();
            return;
        }
        jvalue loopValue;
        loopValue.z = loop ? JNI_TRUE : JNI_FALSE;
        callWithPath(playMusic_, path, &loopValue);
    }
    void stopMusic() override { stopMusic_.callVoid(nullptr); }
    // The value is passed on unchanged; keeping it within 0..1 is up to the caller.
    void setMusicVolume(float v) override { callWithFloat(setMusicVolume_, v); }
    void setEffectsVolume(float v) override { callWithFloat(setEffectsVolume_, v); }
    void pauseAll() override { onPause_.callVoid(nullptr); }
    void resumeAll() override { onResume_.callVoid(nullptr); }
    std::vector<unsigned> finishedEffects() override { return clock_.finished(); }

private:
    // One lookup per Java method. The helpers take these by reference, so whatever resolve()
    // stores stays with the member.
    CachedStaticMethod preload_ = method(names::kPreloadEffect);
    CachedStaticMethod playEffect_ = method(names::kPlayEffect);
    CachedStaticMethod pauseEffect_ = method(names::kPauseEffect);
    CachedStaticMethod resumeEffect_ = method(names::kResumeEffect);
    CachedStaticMethod stopEffect_ = method(names::kStopEffect);
    CachedStaticMethod stopAllEffects_ = method(names::kStopAllEffects);
    CachedStaticMethod playMusic_ = method(names::kPlayMusic);
    CachedStaticMethod stopMusic_ = method(names::kStopMusic);
    CachedStaticMethod setMusicVolume_ = method(names::kSetMusicVolume);
    CachedStaticMethod setEffectsVolume_ = method(names::kSetEffectsVolume);
    CachedStaticMethod onPause_ = method(names::kOnPause);
    CachedStaticMethod onResume_ = method(names::kOnResume);
    eng::EffectClock clock_;

    static void callWithId(CachedStaticMethod& m, unsigned id) {
        const jvalue args[] = {intValue(id)};
        m.callVoid(args);
    }
    static void callWithFloat(CachedStaticMethod& m, float v) {
        jvalue args[1];
        args[0].f = v;
        m.callVoid(args);
    }
    // The path as a Java string, between an optional leading id and an
    // optional trailing flag: (path), (path, flag) or (id, path, flag).
    static void callWithPath(CachedStaticMethod& m, const std::string& path, const jvalue* flag,
                             const jvalue* id = nullptr) {
        // Comes first because the string needs an environment; when there is none, nothing has
        // been created that would need releasing.
        JNIEnv* e = m.resolve();
        if (!e) return;
        jstring s = e->NewStringUTF(path.c_str());
        // A null string means a Java exception is pending, and it must be cleared before further
        // JNI calls.
        if (!s) {
            jnihelper::clearException(e, "NewStringUTF");
            return;
        }
        jvalue args[3];
        // n is the next free slot, so absent arguments leave no gap: a preload fills only slot 0
        // with the path, music puts path and flag in 0 and 1, and an effect puts id, path and flag
        // in 0, 1 and 2.
        int n = 0;
        if (id) args[n++] = *id;
        args[n++].l = s;
        if (flag) args[n++] = *flag;
        m.callVoid(args);
        // Released only after the call has used it. Local references otherwise last until control
        // returns to Java, and would pile up when many sounds start in one native call.
        e->DeleteLocalRef(s);
    }
};

}  // namespace

std::unique_ptr<eng::AudioBackend> makeHostAudioBackend() { return std::make_unique<HostAudioBackend>(); }
