#pragma once
// The advertising service as the game sees it: initialisation, requests, and the
// four formats (interstitial, banner in two sizes, app-open ad).
//
// THREADS. Load results and ad events may arrive on a thread of the service, not
// on the game's main thread (the simulated service delivers every one of them
// from its worker). A handler must not touch components, the world or the store
// directly: it hands that work to the main thread with runOnMainThread, which
// runs it at step 1 of the next frame. Logging is safe from any thread.
//
// Calls into the service and into ads (load, show, hide, destroy, connect) are
// made on the main thread.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/services/ads/AdEvent.h"

namespace ih {

/// Why a load or a show failed.
struct AdError {
    std::string message;
    const std::string& getMessage() const { return message; }
};

/// A paid event: the revenue of one impression.
struct AdValue {
    std::string currencyCode;
    int64_t value = 0;  // micros of the currency
};

/// What initialisation reports.
struct InitStatus {
    bool ready = true;
    std::string description;
};

/// One ad request: keywords and named text extras (e.g. "npa" = "0").
class AdRequest {
public:
    class Builder;

    const std::vector<std::string>& keywords() const { return keywords_; }
    const std::map<std::string, std::string>& extras() const { return extras_; }
    /// The value of an extra, or none.
    std::optional<std::string> extra(const std::string& name) const {
        auto it = extras_.find(name);
        if (it == extras_.end()) return std::nullopt;
        return it->second;
    }

private:
    std::vector<std::string> keywords_;
    std::map<std::string, std::string> extras_;
};

class AdRequest::Builder {
public:
    Builder& addKeyword(std::string keyword) {
        request_.keywords_.push_back(std::move(keyword));
        return *this;
    }
    Builder& addExtra(std::string name, std::string value) {
        request_.extras_[std::move(name)] = std::move(value);
        return *this;
    }
    AdRequest build() const { return request_; }

private:
    AdRequest request_;
};

enum class BannerSize {
    AdaptiveFullWidth,  // anchored adaptive banner, current orientation, full screen width
    MediumRectangle,    // 300 x 250
};

enum class AdPosition { Top, BottomLeft };

enum class ScreenOrientation { LandscapeLeft, LandscapeRight, Portrait };

/// A full-screen ad (interstitial or app-open). After destroy() it cannot be
/// shown and fires nothing more.
class FullScreenAd {
public:
    virtual ~FullScreenAd() = default;
    virtual bool canShowAd() const = 0;
    virtual void show() = 0;
    virtual void destroy() = 0;

    /// Fires when the ad covers the screen.
    AdEvent<> onAdFullScreenContentOpened;
    /// Fires when the player has closed it.
    AdEvent<> onAdFullScreenContentClosed;
    /// Fires once per show, after opened.
    AdEvent<> onAdImpressionRecorded;
    /// Fires when the player clicks the ad.
    AdEvent<> onAdClicked;
    /// Fires instead of opened when show() cannot present the ad.
    AdEvent<AdError> onAdFullScreenContentFailed;
    /// Fires when the impression earned revenue.
    AdEvent<AdValue> onAdPaid;
};

class InterstitialAd : public FullScreenAd {};
class AppOpenAd : public FullScreenAd {};

/// A banner placed on screen. It shows itself when an ad has loaded, unless it
/// has been hidden; show() and hide() change that at once.
class BannerView {
public:
    virtual ~BannerView() = default;
    virtual void load(const AdRequest& request) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void destroy() = 0;

    /// Fires after each successful load (the first and every refresh).
    AdEvent<> onBannerAdLoaded;
    /// Fires when a load failed.
    AdEvent<AdError> onBannerAdLoadFailed;
    AdEvent<AdValue> onAdPaid;
};

/// Load results: the ad, or an error, or (rarely, and to be handled) neither.
using InterstitialLoaded =
    std::function<void(std::shared_ptr<InterstitialAd>, std::optional<AdError>)>;
using AppOpenLoaded = std::function<void(std::shared_ptr<AppOpenAd>, std::optional<AdError>)>;

class AdService {
public:
    virtual ~AdService() = default;
    /// Initialises once; `done` fires (on a service thread) when ready.
    virtual void initialize(std::function<void(InitStatus)> done) = 0;
    /// Runs `work` on the main thread at the next frame; callable from any thread.
    virtual void runOnMainThread(std::function<void()> work) = 0;
    virtual void loadInterstitial(const std::string& unitId, const AdRequest& request,
                                  InterstitialLoaded done) = 0;
    virtual std::shared_ptr<BannerView> createBanner(const std::string& unitId, BannerSize size,
                                                     AdPosition position) = 0;
    virtual void loadAppOpenAd(const std::string& unitId, ScreenOrientation orientation,
                               const AdRequest& request, AppOpenLoaded done) = 0;
};

}  // namespace ih
