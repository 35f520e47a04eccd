#pragma once
// Faults inside component calls, and the checked accessors that raise them.
//
// Game code never indexes a designer array or follows a designer reference
// unchecked: `Array<T>` and `Ref<T>` (Handle.h) throw a `Fault` that names the
// field, and the engine catches it at the call boundary (World::guard), logs it
// with the component and the call, and goes on with the next call.

#include <fmt/format.h>

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

namespace ih {

class Fault : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] void throwFault(std::string message);

/// A designer-filled array with checked indexing. The reflection registry gives
/// each field its name, so an out-of-range index reports e.g.
/// "index 5 outside Levels (3 elements)".
template <class T>
class Array {
public:
    using value_type = T;

    Array() = default;
    Array(std::initializer_list<T> items) : items_(items) {}
    explicit Array(std::vector<T> items) : items_(std::move(items)) {}
    Array(const Array& other) : items_(other.items_), name_(other.name_) {}
    Array& operator=(const Array& other) {
        items_ = other.items_;  // the field keeps its own name
        return *this;
    }
    Array(Array&&) noexcept = default;
    Array& operator=(Array&& other) noexcept {
        items_ = std::move(other.items_);
        return *this;
    }

    T& operator[](long index) { return items_[check(index)]; }
    const T& operator[](long index) const { return items_[check(index)]; }
    T& at(long index) { return (*this)[index]; }
    const T& at(long index) const { return (*this)[index]; }

    /// The element count as the game reads it (`Length`).
    int size() const { return static_cast<int>(items_.size()); }
    bool empty() const { return items_.empty(); }
    bool inRange(long index) const { return index >= 0 && index < size(); }

    void push_back(T item) { items_.push_back(std::move(item)); }
    void resize(int n) { items_.resize(static_cast<size_t>(n < 0 ? 0 : n)); }
    void clear() { items_.clear(); }

    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    std::vector<T>& items() { return items_; }
    const std::vector<T>& items() const { return items_; }

    void setName(const char* name) { name_ = name; }
    const char* name() const { return name_; }

private:
    size_t check(long index) const {
        if (index < 0 || index >= static_cast<long>(items_.size())) {
            throwFault(
                fmt::format("index {} outside {} ({} elements)", index, name_, items_.size()));
        }
        return static_cast<size_t>(index);
    }

    std::vector<T> items_;
    const char* name_ = "array";
};

}  // namespace ih
