#pragma once
// Runs the advertising kit's consent flow: refresh the consent information,
// load a form when one is available, show it while consent is required, and
// keep a fresh form ready after each answer. Started by the boot controller.
//
// THREADS. The consent service answers on its worker thread; every answer is
// handed to the main thread (World::post) and handled there, in the frame
// after it arrived. An answer for a manager that is gone by then (its scene was
// unloaded) goes to a live manager of the scene now running, and is dropped
// only when there is none.

#include <memory>
#include <optional>

#include "engine/core/World.h"
#include "engine/services/ads/ConsentService.h"

namespace game {

class ConsentFormManager : public ih::Component {
public:
    /// The last form the consent service loaded, or none.
    std::shared_ptr<ih::ConsentForm> _consentForm;

    void ConsentCall();
    void ResetConsentCaller();
    void LoadConsentForm();

    /// The service's answers, on the main thread.
    void OnConsentInfoUpdated(std::optional<ih::FormError> error);
    void OnLoadConsentForm(std::shared_ptr<ih::ConsentForm> form,
                           std::optional<ih::FormError> error);
    void OnShowForm(std::optional<ih::FormError> error);

    static void reflect(ih::TypeBuilder<ConsentFormManager>& t);

private:
    ih::ConsentService* consent() const;
    /// Wraps `handler` so that it runs on the main thread for this manager.
    template <class... A>
    auto onMain(void (ConsentFormManager::*handler)(A...));
};

}  // namespace game
