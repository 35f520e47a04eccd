#pragma once
// The platform's spinning activity indicator: started before a scene load,
// stopped when the next scene's manager starts. The front end draws it while
// spinning() is true. Starting twice is one start; one stop ends it.

#include <cstdint>

namespace ih {

class BusyIndicator {
public:
    virtual ~BusyIndicator() = default;
    virtual void start() {
        if (!spinning_) ++starts_;
        spinning_ = true;
    }
    virtual void stop() { spinning_ = false; }
    bool spinning() const { return spinning_; }
    /// How often it went from still to spinning (tests, the console).
    int64_t starts() const { return starts_; }

private:
    bool spinning_ = false;
    int64_t starts_ = 0;
};

}  // namespace ih
