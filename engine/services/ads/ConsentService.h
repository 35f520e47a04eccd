#pragma once
// The advertising kit's consent part: asks whether the player's region needs a
// consent form, loads the form and shows it, and remembers the answer.
//
// THREADS. Every callback arrives on the service's worker thread (as a real
// kit's may); a component hands its work to the main thread (World::post).
// Calls into the service are made on the main thread.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "engine/services/ads/NetworkStatus.h"
#include "engine/services/ads/ServiceWorker.h"

namespace ih {

class World;

/// The consent status the service reports (its integer values are fixed).
enum class ConsentStatus { Unknown = 0, NotRequired = 1, Required = 2, Obtained = 3 };

struct ConsentRequestParameters {
    bool tagForUnderAgeOfConsent = false;
};

struct FormError {
    int code = 0;
    std::string message;
};

using FormResult = std::function<void(std::optional<FormError>)>;

class ConsentForm {
public:
    virtual ~ConsentForm() = default;
    /// Puts the form on screen; `dismissed` fires once the player has answered.
    virtual void show(FormResult dismissed) = 0;
};

using FormLoaded = std::function<void(std::shared_ptr<ConsentForm>, std::optional<FormError>)>;

class ConsentService {
public:
    virtual ~ConsentService() = default;
    /// Refreshes what the service knows about the player's consent.
    virtual void requestConsentInfoUpdate(const ConsentRequestParameters& params,
                                          FormResult done) = 0;
    /// Known after an update: whether a form can be loaded.
    virtual bool isConsentFormAvailable() const = 0;
    virtual void loadConsentForm(FormLoaded done) = 0;
    /// 0 unknown, 1 not required, 2 required, 3 obtained.
    virtual int consentStatus() const = 0;
    /// Forgets the answer and everything the last update learned.
    virtual void reset() = 0;
};

struct SimulatedConsentConfig {
    /// Whether the player's region asks for consent.
    bool consentRequired = true;
    bool formAvailable = true;
    /// Non-empty: that step fails with this message.
    std::string updateError, loadError, showError;
    double delaySeconds = 0.2;
    std::string offlineError = "Network unavailable.";
};

/// What a front end draws while the form is up; the player answers with answer().
struct ConsentFormView {
    bool visible = false;
    // Fixed texts: the overlay asks for the view every frame, and a view holds no heap.
    const char* title = "Your privacy";
    const char* text =
        "We show ads to keep the game free. Choose whether they may be personalised "
        "for you. You can change this later from the settings.";
    const char* acceptLabel = "Personalised ads";
    const char* declineLabel = "Non-personalised ads";
};

/// The desktop and test consent service. The answer is stored in the world's
/// preferences under "ih.consent" (0 none, 1 personalised, 2 non-personalised),
/// a key of the platform's own that the game never reads.
class SimulatedConsentService : public ConsentService {
public:
    static constexpr const char* kAnswerKey = "ih.consent";

    explicit SimulatedConsentService(World& world, std::shared_ptr<NetworkStatus> network = nullptr,
                                     SimulatedConsentConfig config = {});
    ~SimulatedConsentService() override;

    void requestConsentInfoUpdate(const ConsentRequestParameters& params, FormResult done) override;
    bool isConsentFormAvailable() const override;
    void loadConsentForm(FormLoaded done) override;
    int consentStatus() const override;
    void reset() override;

    // --- steering and the front end (main thread) ------------------------------------
    SimulatedConsentConfig config() const;
    void setConfig(SimulatedConsentConfig config);
    ConsentFormView formView() const;
    /// The player's answer to the form on screen; false when none is shown.
    bool answer(bool personalised);
    /// 0 none, 1 personalised, 2 non-personalised (what the store holds).
    int storedAnswer() const;
    void waitIdle() { worker_.waitIdle(); }

private:
    class Form;
    World& world_;
    std::shared_ptr<NetworkStatus> network_;
    mutable std::mutex mutex_;
    SimulatedConsentConfig config_;
    ConsentStatus status_ = ConsentStatus::Unknown;
    bool formAvailable_ = false;
    bool formShowing_ = false;
    FormResult dismissed_;
    ServiceWorker worker_;  // last: stopped first
};

}  // namespace ih
