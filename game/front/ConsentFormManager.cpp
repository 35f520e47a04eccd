/*
 * Runs the consent flow as a chain of requests and answers. ConsentCall asks for an update, its
 * answer loads a form if one is available, the loaded form is shown while the status is Required,
 * and the answer to showing it loads another. Each answer goes through onMain, and an error is
 * logged and ends the chain at that step.
 */
#include "game/front/ConsentFormManager.h"

#include "engine/core/ReflectionCodec.h"
#include "engine/services/Device.h"
#include "engine/services/ads/NetworkStatus.h"

namespace game {

void ConsentFormManager::reflect(ih::TypeBuilder<ConsentFormManager>& t) {
    t.method("ConsentCall", &ConsentFormManager::ConsentCall);
    t.method("ResetConsentCaller", &ConsentFormManager::ResetConsentCaller);
    t.method("LoadConsentForm", &ConsentFormManager::LoadConsentForm);
}

ih::ConsentService* ConsentFormManager::consent() const {
    auto* service = world().findService<ih::ConsentService>();
    if (!service) ih::logWarning("ConsentFormManager: no consent service");
    return service;
}

template <class... A>
auto ConsentFormManager::onMain(void (ConsentFormManager::*handler)(A...)) {
    ih::World* w = &world();
    ih::Ref<ConsentFormManager> self(this);
    // The service runs this outer lambda on its own thread, so it only copies the answer and posts
    // it; the Ref is first read in the posted lambda. That one is mutable because the captured
    // copies are moved into the handler.
    return [w, self, handler](A... args) {
        w->post([w, self, handler, args...]() mutable {
            // The boot's manager is gone with its scene when the answer comes
            // after the menu has loaded (a slow network); the menu's manager
            // carries the flow on, so the form still shows.
            ConsentFormManager* m = self.get();
            if (!m) m = w->findObjectOfType<ConsentFormManager>();
            if (m) (m->*handler)(std::move(args)...);
        });
    };
}

void ConsentFormManager::ConsentCall() {
    // NetworkStatus is asked first and Device only in its absence; with neither, the network
    // counts as reachable.
    bool reachable = true;
    if (auto* network = world().findService<ih::NetworkStatus>()) reachable = network->reachable();
    else if (auto* device = world().findService<ih::Device>())
        reachable = device->networkReachable();
    if (!reachable) return;
    ih::ConsentService* service = consent();
    if (!service) return;
    ih::ConsentRequestParameters params;
    params.tagForUnderAgeOfConsent = false;
    service->requestConsentInfoUpdate(params, onMain(&ConsentFormManager::OnConsentInfoUpdated));
}

void ConsentFormManager::OnConsentInfoUpdated(std::optional<ih::FormError> error) {
    if (error) {
        ih::logError("Consent information update failed: {} ({})", error->message, error->code);
        return;
    }
    ih::ConsentService* service = consent();
    if (service && service->isConsentFormAvailable()) LoadConsentForm();
}

void ConsentFormManager::LoadConsentForm() {
    if (ih::ConsentService* service = consent())
        service->loadConsentForm(onMain(&ConsentFormManager::OnLoadConsentForm));
}

void ConsentFormManager::OnLoadConsentForm(std::shared_ptr<ih::ConsentForm> form,
                                           std::optional<ih::FormError> error) {
    if (error) {
        ih::logError("Consent form could not be loaded: {} ({})", error->message, error->code);
        return;
    }
    // Kept even when nothing has to be shown. A failed load returns earlier and leaves the former
    // form in place.
    _consentForm = std::move(form);
    ih::ConsentService* service = consent();
    if (service && _consentForm &&
        service->consentStatus() == static_cast<int>(ih::ConsentStatus::Required))
        _consentForm->show(onMain(&ConsentFormManager::OnShowForm));
}

void ConsentFormManager::OnShowForm(std::optional<ih::FormError> error) {
    if (error) {
        ih::logError("Consent form could not be shown: {} ({})", error->message, error->code);
        return;
    }
    // The new form is only stored once consent is settled; while the status is still Required, it
    // is shown again at once.
    LoadConsentForm();
}

void ConsentFormManager::ResetConsentCaller() {
    if (ih::ConsentService* service = consent()) service->reset();
}

}  // namespace game
