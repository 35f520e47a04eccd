/*
 * Records what the game asks of the device and filters it on the way in: resolutions below 1 are
 * dropped, quality levels are clamped, and an address must pass a scheme and character check
 * before launchUrl gets it. The headless variant plays the front end's part too, copying an
 * accepted resolution straight into the reported screen state.
 */
#include "engine/services/Device.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace ih {

const char* platformName(Platform platform) {
    switch (platform) {
        case Platform::Desktop: return "desktop";
        case Platform::Android: return "android";
    }
    return "desktop";
}

void Device::setScreen(int width, int height) {
    screenWidth_ = std::max(0, width);
    screenHeight_ = std::max(0, height);
}

void Device::setResolution(int width, int height, bool fullScreen) {
    if (width < 1 || height < 1) {
        logWarning("device: resolution {} x {} refused", width, height);
        return;
    }
    // The serial moves only when a request is accepted, and HeadlessDevice relies on that to
    // notice a refusal.
    request_ = {width, height, fullScreen, request_.serial + 1};
}

void Device::setQualityLevel(int level) {
    // Level 9 becomes 5 and -2 becomes 0.
    const int clamped = std::clamp(level, kMinQuality, kMaxQuality);
    if (clamped != level) {
        logWarning("device: quality level {} is outside {}..{}; using {}", level, kMinQuality,
                   kMaxQuality, clamped);
    }
    quality_ = clamped;
}

bool Device::isOpenableUrl(std::string_view url) {
    auto startsWithNoCase = [&](std::string_view prefix) {
        if (url.size() < prefix.size()) return false;
        for (size_t i = 0; i < prefix.size(); ++i) {
            char c = url[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != prefix[i]) return false;
        }
        return true;
    };
    size_t hostStart = 0;
    if (startsWithNoCase("https://")) {
        hostStart = 8;
    } else if (startsWithNoCase("http://")) {
        hostStart = 7;
    } else {
        return false;
    }
    if (url.size() == hostStart || url[hostStart] == '/') return false;  // no host
    return std::none_of(url.begin(), url.end(), [](char c) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and count as a control
        // character without this cast.
        const auto b = static_cast<unsigned char>(c);
        return b < 0x20 || b == 0x7f;
    });
}

namespace {

/// An address as it can go into a log line: one line, plain ASCII, bounded.
std::string shownUrl(std::string_view url) {
    // Counts input bytes; each may grow to four characters when escaped, so the text can reach 800
    // plus the dots.
    constexpr size_t kShown = 200;
    std::string out;
    for (size_t i = 0; i < url.size() && i < kShown; ++i) {
        const auto b = static_cast<unsigned char>(url[i]);
        if (b < 0x20 || b >= 0x7f) out += fmt::format("\\x{:02x}", b);
        else out += url[i];
    }
    if (url.size() > kShown) out += "...";
    return out;
}

}  // namespace

void Device::openUrl(std::string url) {
    // Stored before the check, so lastUrl() shows refused addresses too, while urlsOpened_ counts
    // only those handed on.
    lastUrl_ = std::move(url);
    if (!isOpenableUrl(lastUrl_)) {
        logWarning("device: not opening \"{}\": only http and https addresses are opened",
                   shownUrl(lastUrl_));
        return;
    }
    ++urlsOpened_;
    launchUrl(lastUrl_);
}

void Device::quit() {
    // Set before the handler runs, so the handler already sees quitRequested() as true.
    quitRequested_ = true;
    if (onQuit_) onQuit_();
}

HeadlessDevice::HeadlessDevice() { setScreen(1920, 1080); }

void HeadlessDevice::setResolution(int width, int height, bool fullScreen) {
    const uint64_t before = resolutionRequest().serial;
    Device::setResolution(width, height, fullScreen);
    if (resolutionRequest().serial == before) return;  // refused
    setScreen(width, height);
    setFullScreen(fullScreen);
}

}  // namespace ih
