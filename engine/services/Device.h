#pragma once
// The device the game runs on: memory, screen, frame rate, quality level,
// network reachability, store links and quitting. The world holds one:
//
//   world.setService<ih::Device>(std::make_shared<ih::HeadlessDevice>());
//   world.service<ih::Device>().memoryMB();
//
// (Name the interface in setService<ih::Device>: the world finds services by the
// type they were set under.)
//
// Requests the game makes (resolution, frame rate, quality, a URL, quitting) are
// recorded here; the front end reads them once per frame and applies them.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace ih {

enum class Platform { Desktop, Android };

/// "desktop" or "android".
const char* platformName(Platform platform);

/// A resolution the game asked for; `serial` grows with every request so that a
/// front end can tell a new request from one it has applied.
struct ResolutionRequest {
    int width = 0;
    int height = 0;
    bool fullScreen = false;
    uint64_t serial = 0;
};

class Device {
public:
    static constexpr int kMinQuality = 0;
    static constexpr int kMaxQuality = 5;
    static constexpr int kDefaultQuality = 3;

    virtual ~Device() = default;

    /// Physical memory in megabytes; 0 or less when it cannot be told.
    virtual int memoryMB() const = 0;
    /// Safe to ask from any thread (the ad and consent services do).
    virtual bool networkReachable() const = 0;
    virtual Platform platform() const = 0;

    /// The drawable size in pixels, as the front end last reported it.
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    /// The front end (or a test) reports the drawable size.
    void setScreen(int width, int height);

    /// Asks for a resolution; takes effect when the front end applies it (a
    /// headless device applies it at once). Sizes below 1 are refused.
    virtual void setResolution(int width, int height, bool fullScreen);
    const ResolutionRequest& resolutionRequest() const { return request_; }
    bool fullScreen() const { return fullScreen_; }
    /// The front end reports the full-screen state it is in.
    void setFullScreen(bool fullScreen) { fullScreen_ = fullScreen; }

    /// Frames per second the front end aims for; 0 or less means the platform's
    /// default (-1 until set).
    int targetFrameRate() const { return targetFrameRate_; }
    void setTargetFrameRate(int fps) { targetFrameRate_ = fps <= 0 ? -1 : fps; }

    /// Graphics quality, 0 (lowest) to 5; other levels are clamped and logged.
    int qualityLevel() const { return quality_; }
    void setQualityLevel(int level);

    /// Opens a web address (a store page) outside the game. Every call is
    /// recorded; only http and https addresses are handed on (isOpenableUrl).
    void openUrl(std::string url);
    const std::string& lastUrl() const { return lastUrl_; }
    /// Addresses handed on to the platform so far.
    int urlsOpened() const { return urlsOpened_; }
    /// An absolute http:// or https:// address with no control characters. A
    /// URL opener sees nothing else: no local files, no options, no other
    /// schemes that could start a program.
    static bool isOpenableUrl(std::string_view url);

    /// Asks the application to end; the handler (the app wires World::quit)
    /// runs at once.
    void quit();
    bool quitRequested() const { return quitRequested_; }
    void setQuitHandler(std::function<void()> handler) { onQuit_ = std::move(handler); }

protected:
    /// Hands an address that passed isOpenableUrl to the platform.
    virtual void launchUrl(const std::string& url) = 0;

private:
    int screenWidth_ = 0;
    int screenHeight_ = 0;
    bool fullScreen_ = false;
    ResolutionRequest request_;
    int targetFrameRate_ = -1;
    int quality_ = kDefaultQuality;
    std::string lastUrl_;
    int urlsOpened_ = 0;
    bool quitRequested_ = false;
    std::function<void()> onQuit_;
};

/// A device with no platform behind it: tests and the console set what it reports.
class HeadlessDevice : public Device {
public:
    HeadlessDevice();

    int memoryMB() const override { return memoryMB_; }
    bool networkReachable() const override { return network_.load(); }
    Platform platform() const override { return platform_; }
    /// Recorded, and applied to the screen size at once.
    void setResolution(int width, int height, bool fullScreen) override;

    void setMemoryMB(int mb) { memoryMB_ = mb; }
    void setNetwork(bool reachable) { network_.store(reachable); }
    void setPlatform(Platform platform) { platform_ = platform; }

protected:
    void launchUrl(const std::string&) override {}

private:
    int memoryMB_ = 4096;
    std::atomic<bool> network_{true};
    Platform platform_ = Platform::Desktop;
};

}  // namespace ih
