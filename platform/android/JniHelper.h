// Static Java calls from the game's thread.
//
// Every call follows one pattern: look the class and method up; when either
// is missing, log it, clear the Java exception the lookup raised and do
// nothing; otherwise make the call, clear whatever the Java side threw (the
// game never sees it) and release the local references made for it. No JNI
// exception is ever left pending when control goes back to Java.
#pragma once

#include <jni.h>

namespace jnihelper {

// The calling thread's environment (attached on first use), or null.
JNIEnv* env();

// A looked-up static method. The class is a local reference, released by the
// destructor.
class StaticMethod {
public:
    StaticMethod(const char* className, const char* method, const char* signature);
    ~StaticMethod();
    StaticMethod(const StaticMethod&) = delete;
    StaticMethod& operator=(const StaticMethod&) = delete;

    explicit operator bool() const { return id_ != nullptr; }
    JNIEnv* env() const { return env_; }
    jclass cls() const { return cls_; }
    jmethodID id() const { return id_; }

private:
    JNIEnv* env_ = nullptr;
    jclass cls_ = nullptr;
    jmethodID id_ = nullptr;
};

// A static method looked up once and kept for the process (its class as a
// global reference), for calls made many times a second. A missing class or
// method is logged once; every later call finds it missing at no cost.
class CachedStaticMethod {
public:
    CachedStaticMethod(const char* className, const char* method, const char* signature)
        : className_(className), method_(method), signature_(signature) {}
    // This thread's environment when the method exists, else null.
    JNIEnv* resolve();
    // Calls it with these arguments if it exists; a Java exception is
    // cleared and logged. False when nothing was called.
    bool callVoid(const jvalue* args);

private:
    const char* className_;
    const char* method_;
    const char* signature_;
    enum class State { Unknown, Found, Missing } state_ = State::Unknown;
    jclass cls_ = nullptr;  // global reference
    jmethodID id_ = nullptr;
};

// Clears (and logs) a pending exception; true when there was one.
bool clearException(JNIEnv* env, const char* where);

// Calls a static void method with no arguments, if it exists.
void callStaticVoid(const char* className, const char* method);

// A Java string's UTF-8 characters for the length of a scope ("" for null).
class JavaString {
public:
    JavaString(JNIEnv* env, jstring s);
    ~JavaString();
    JavaString(const JavaString&) = delete;
    JavaString& operator=(const JavaString&) = delete;
    const char* c_str() const { return chars_ ? chars_ : ""; }

private:
    JNIEnv* env_;
    jstring s_;
    const char* chars_ = nullptr;
};

}  // namespace jnihelper
