/*
 * Keeps the process's JavaVM pointer and, through it, gives each calling thread its own JNIEnv, on
 * which the static Java calls are made. setJavaVM must run first: until then env() returns null
 * and those calls do nothing. StaticMethod looks its target up anew for each object, while
 * CachedStaticMethod keeps the outcome between calls.
 */
#include "JniHelper.h"

#include <string>

#include "engine/engine.h"
#include "engine/platform/JniSupport.h"

namespace {
JavaVM* g_vm = nullptr;
}

namespace eng::jni {
void setJavaVM(void* vm) { g_vm = static_cast<JavaVM*>(vm); }
void* getJavaVM() { return g_vm; }
}  // namespace eng::jni

namespace jnihelper {

JNIEnv* env() {
    if (!g_vm) return nullptr;
    void* e = nullptr;
    const jint got = g_vm->GetEnv(&e, JNI_VERSION_1_4);
    // A thread the VM does not know yet is attached here; any other failure, such as an
    // unsupported version, ends in null.
    if (got == JNI_EDETACHED) {
        JNIEnv* attached = nullptr;
        if (g_vm->AttachCurrentThread(reinterpret_cast<void**>(&attached), nullptr) != JNI_OK) return nullptr;
        return attached;
    }
    return got == JNI_OK ? static_cast<JNIEnv*>(e) : nullptr;
}

bool clearException(JNIEnv* e, const char* where) {
    if (!e || !e->ExceptionCheck()) return false;
    e->ExceptionClear();
    eng::log("JNI: the host threw in %s", where);
    return true;
}

StaticMethod::StaticMethod(const char* className, const char* method, const char* signature) {
    env_ = jnihelper::env();
    if (!env_) {
        eng::log("JNI: no Java environment for %s.%s", className, method);
        return;
    }
    cls_ = env_->FindClass(className);
    if (!cls_) {
        // A failed lookup leaves a Java exception pending, and hardly any JNI function may be
        // called until it is cleared.
        env_->ExceptionClear();
        eng::log("JNI: class %s not found", className);
        return;
    }
    id_ = env_->GetStaticMethodID(cls_, method, signature);
    if (!id_) {
        // cls_ stays set, so the destructor still releases it, while the null id_ makes the object
        // test false.
        env_->ExceptionClear();
        eng::log("JNI: static method %s.%s%s not found", className, method, signature);
    }
}

StaticMethod::~StaticMethod() {
    if (env_ && cls_) env_->DeleteLocalRef(cls_);
}

JNIEnv* CachedStaticMethod::resolve() {
    if (state_ == State::Missing) return nullptr;
    JNIEnv* e = jnihelper::env();
    // Without an environment the state stays Unknown, so a later call looks again.
    if (!e || state_ == State::Found) return e;
    const std::string what = std::string(className_) + "." + method_ + signature_;
    jclass local = e->FindClass(className_);
    if (!local) {
        e->ExceptionClear();
        state_ = State::Missing;
        eng::logOnce("JNI missing " + what, "JNI: class %s not found (%s does nothing)", className_, method_);
        return nullptr;
    }
    id_ = e->GetStaticMethodID(local, method_, signature_);
    if (!id_) {
        e->ExceptionClear();
        e->DeleteLocalRef(local);
        state_ = State::Missing;
        eng::logOnce("JNI missing " + what, "JNI: static method %s not found (it does nothing)", what.c_str());
        return nullptr;
    }
    // The local reference dies when control returns to Java; the global one outlives it and keeps
    // the class loaded, which keeps id_ valid.
    cls_ = static_cast<jclass>(e->NewGlobalRef(local));
    e->DeleteLocalRef(local);
    if (!cls_) {  // out of memory: try again on the next call
        id_ = nullptr;
        e->ExceptionClear();
        return nullptr;
    }
    state_ = State::Found;
    return e;
}

bool CachedStaticMethod::callVoid(const jvalue* args) {
    JNIEnv* e = resolve();
    if (!e) return false;
    e->CallStaticVoidMethodA(cls_, id_, args);
    clearException(e, method_);
    // True means the call was made, even when the Java side threw.
    return true;
}

void callStaticVoid(const char* className, const char* method) {
    StaticMethod m(className, method, "()V");
    if (!m) return;
    m.env()->CallStaticVoidMethod(m.cls(), m.id());
    clearException(m.env(), method);
}

JavaString::JavaString(JNIEnv* e, jstring s) : env_(e), s_(s) {
    if (!env_ || !s_) return;
    chars_ = env_->GetStringUTFChars(s_, nullptr);
    if (!chars_) env_->ExceptionClear();  // out of memory: read as ""
}

JavaString::~JavaString() {
    // s_ is used again here, so the jstring must outlive this object.
    if (chars_) env_->ReleaseStringUTFChars(s_, chars_);
}

}  // namespace jnihelper
