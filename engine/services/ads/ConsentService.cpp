/*
 * Simulates the consent flow in steps that build on each other: an update sets the status and
 * whether a form exists, a load hands out a Form, show() parks the caller's callback in the
 * service, and answer() stores the choice and releases that callback. Outcomes are decided on the
 * calling thread and delivered through worker_. The mutex guards the state both threads touch,
 * while the preferences are used only from the calling side, never inside a worker task.
 */
#include "engine/services/ads/ConsentService.h"

#include "engine/core/Prefs.h"
#include "engine/core/World.h"

namespace ih {

class SimulatedConsentService::Form : public ConsentForm {
public:
    explicit Form(SimulatedConsentService& service) : service_(service) {}
    void show(FormResult dismissed) override {
        std::string error;
        {
            std::lock_guard lock(service_.mutex_);
            error = service_.config_.showError;
            if (error.empty()) {
                service_.formShowing_ = true;
                // The callback waits here until answer() takes it. A form that fails to show never
                // gets this far, so its callback is still intact for the post below.
                service_.dismissed_ = std::move(dismissed);
                return;
            }
        }
        // Posted with no delay instead of being called inline, so a failure arrives on the worker
        // thread like every other result.
        service_.worker_.post(0, [dismissed = std::move(dismissed), error] {
            if (dismissed) dismissed(FormError{3, error});
        });
    }

private:
    // Forms are handed out by the service and die with the game's session; the
    // service outlives every component that holds one.
    SimulatedConsentService& service_;
};

SimulatedConsentService::SimulatedConsentService(World& world,
                                                 std::shared_ptr<NetworkStatus> network,
                                                 SimulatedConsentConfig config)
    : world_(world), network_(std::move(network)), config_(std::move(config)) {}

SimulatedConsentService::~SimulatedConsentService() { worker_.stop(); }

void SimulatedConsentService::requestConsentInfoUpdate(const ConsentRequestParameters& /*params*/,
                                                       FormResult done) {
    const int stored = storedAnswer();  // the store is read here, on the main thread
    SimulatedConsentConfig cfg = config();
    std::optional<FormError> error;
    // Being offline wins over a configured updateError. The network is tested at the time of the
    // call, not after the delay.
    if (network_ && !network_->reachable()) {
        error = FormError{1, cfg.offlineError};
    } else if (!cfg.updateError.empty()) {
        error = FormError{2, cfg.updateError};
    }
    worker_.post(cfg.delaySeconds, [this, stored, cfg, error, done = std::move(done)] {
        // After an error the status and form availability keep what the last successful update
        // set.
        if (!error) {
            std::lock_guard lock(mutex_);
            // A stored answer wins over the region setting: with 2 stored the status is Obtained
            // even when consentRequired is false. Only with 0 stored does the setting choose
            // between Required and NotRequired.
            status_ = stored != 0           ? ConsentStatus::Obtained
                      : cfg.consentRequired ? ConsentStatus::Required
                                            : ConsentStatus::NotRequired;
            formAvailable_ = cfg.formAvailable;
        }
        if (done) done(error);
    });
}

bool SimulatedConsentService::isConsentFormAvailable() const {
    std::lock_guard lock(mutex_);
    return formAvailable_;
}

void SimulatedConsentService::loadConsentForm(FormLoaded done) {
    SimulatedConsentConfig cfg = config();
    std::shared_ptr<ConsentForm> form;
    std::optional<FormError> error;
    if (network_ && !network_->reachable()) {
        error = FormError{1, cfg.offlineError};
    } else if (!cfg.loadError.empty()) {
        // formAvailable_ starts false and is set by a successful update, so loading a form before
        // any update ends in this error.
        error = FormError{4, cfg.loadError};
    } else if (!isConsentFormAvailable()) {
        error = FormError{5, "No consent form is available."};
    } else {
        form = std::make_shared<Form>(*this);
    }
    // Exactly one of form and error is set.
    worker_.post(cfg.delaySeconds, [form, error, done = std::move(done)] {
        if (done) done(form, error);
    });
}

int SimulatedConsentService::consentStatus() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(status_);
}

void SimulatedConsentService::reset() {
    world_.prefs().setInt(kAnswerKey, 0);
    std::lock_guard lock(mutex_);
    status_ = ConsentStatus::Unknown;
    formAvailable_ = false;
    formShowing_ = false;
    // A form still on screen is dropped without its callback being fired.
    dismissed_ = nullptr;
}

SimulatedConsentConfig SimulatedConsentService::config() const {
    std::lock_guard lock(mutex_);
    return config_;
}

void SimulatedConsentService::setConfig(SimulatedConsentConfig config) {
    std::lock_guard lock(mutex_);
    config_ = std::move(config);
}

ConsentFormView SimulatedConsentService::formView() const {
    // Only `visible` is filled in; the texts are the view's fixed defaults.
    ConsentFormView view;
    std::lock_guard lock(mutex_);
    view.visible = formShowing_;
    return view;
}

bool SimulatedConsentService::answer(bool personalised) {
    FormResult dismissed;
    {
        std::lock_guard lock(mutex_);
        // A second answer to the same form stops here, so one show() releases its callback at most
        // once.
        if (!formShowing_) return false;
        formShowing_ = false;
        status_ = ConsentStatus::Obtained;
        dismissed = std::move(dismissed_);
        // A moved-from std::function is left in an unspecified state, so it is cleared explicitly.
        dismissed_ = nullptr;
    }
    // Uses 1 and 2 because 0 means no answer. Written before the callback is posted, so whatever
    // reacts to the dismissal finds the choice already set.
    world_.prefs().setInt(kAnswerKey, personalised ? 1 : 2);
    worker_.post(0, [dismissed = std::move(dismissed)] {
        if (dismissed) dismissed(std::nullopt);
    });
    return true;
}

int SimulatedConsentService::storedAnswer() const { return world_.prefs().getInt(kAnswerKey); }

}  // namespace ih
