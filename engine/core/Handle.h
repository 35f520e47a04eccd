#pragma once
// Checked references that survive destruction.
//
// Every scene object and component is `Trackable`: it owns a small shared token
// that points back at it and is cleared in its destructor. A `Ref<T>` holds the
// token, so a reference to something destroyed reads as empty instead of
// dangling. Dereferencing an empty Ref throws a Fault naming the field.

#include <memory>
#include <type_traits>

#include "engine/core/Fault.h"

namespace ih {

class Trackable;

struct LifeToken {
    Trackable* target = nullptr;
};

class Trackable {
public:
    Trackable() : token_(std::make_shared<LifeToken>(LifeToken{this})) {}
    // A copy is a different thing with its own token.
    Trackable(const Trackable&) : token_(std::make_shared<LifeToken>(LifeToken{this})) {}
    Trackable& operator=(const Trackable&) { return *this; }
    virtual ~Trackable() { token_->target = nullptr; }

    const std::shared_ptr<LifeToken>& lifeToken() const { return token_; }

private:
    std::shared_ptr<LifeToken> token_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {  // NOLINT: implicit, as plain pointers would be
        if (target) token_ = static_cast<const Trackable*>(target)->lifeToken();
    }
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& other) : Ref(other.get()) {}
    Ref(const Ref& other) : token_(other.token_), name_(other.name_) {}
    Ref& operator=(const Ref& other) {
        token_ = other.token_;  // the field keeps its own name
        return *this;
    }
    Ref& operator=(T* target) { return *this = Ref(target); }
    Ref& operator=(std::nullptr_t) {
        token_.reset();
        return *this;
    }

    /// The target, or nullptr when never set or already destroyed.
    T* get() const {
        if (!token_ || !token_->target) return nullptr;
        return static_cast<T*>(token_->target);
    }
    explicit operator bool() const { return get() != nullptr; }

    /// The target; throws a Fault naming the field when it is missing.
    T& operator*() const { return require(); }
    T* operator->() const { return &require(); }
    T& require() const {
        T* t = get();
        if (!t) throwFault(std::string("missing reference ") + name_);
        return *t;
    }

    bool operator==(const Ref& other) const { return get() == other.get(); }
    bool operator==(const T* other) const { return get() == other; }

    void setName(const char* name) { name_ = name; }
    const char* name() const { return name_; }

private:
    std::shared_ptr<LifeToken> token_;
    const char* name_ = "reference";
};

}  // namespace ih
