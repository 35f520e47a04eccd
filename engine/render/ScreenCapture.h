#pragma once
// Pictures of what the player sees, for the game's screenshot key. The front
// end that draws the window sets one as a World service
// (world.setService<ih::ScreenCapture>(...)); a headless world has none.

#include <string>

namespace ih {

class ScreenCapture {
public:
    virtual ~ScreenCapture() = default;
    /// Writes the screen as a PNG file at `path`. A front end may write it once
    /// the current frame has been drawn; false when it cannot take the picture.
    virtual bool capture(const std::string& path) = 0;
};

}  // namespace ih
