/*
 * Tests the simulated consent and analytics services. Consent goes in steps: an update sets the
 * status and makes a form available, the form is loaded, shown and answered, and the answer is
 * kept in the world's preferences for the next update. Each step reports its error through its
 * callback, and the fixture's helpers turn that into plain return values by waiting for the
 * worker. Analytics is built directly, without a world, and reports errors as exception pointers.
 */
#include <gtest/gtest.h>

#include "engine/core/Prefs.h"
#include "engine/core/World.h"
#include "engine/services/ads/PlatformServices.h"
#include "tests/support/TestWorld.h"

namespace ih {
namespace {

class Consent : public test::TestWorld {
protected:
    void SetUp() override {
        s = installSimulatedServices(world(), SimulatedServicesConfig::immediate());
    }

    // Runs one update and returns its error, or nothing on success. The result starts as an error,
    // so a callback that never comes cannot pass for success.
    std::optional<FormError> update() {
        std::optional<FormError> out = FormError{-1, "no answer"};
        s.consent->requestConsentInfoUpdate({}, [&](std::optional<FormError> e) { out = e; });
        s.consent->waitIdle();
        return out;
    }
    // Loads the form and waits for it. Returns null when there is none; the reason goes to error
    // if the caller passed one.
    std::shared_ptr<ConsentForm> load(std::optional<FormError>* error = nullptr) {
        std::shared_ptr<ConsentForm> form;
        s.consent->loadConsentForm([&](std::shared_ptr<ConsentForm> f, std::optional<FormError> e) {
            form = f;
            if (error) *error = e;
        });
        // The callback writes to form by reference, so it has to be done before this returns.
        s.consent->waitIdle();
        return form;
    }

    SimulatedServices s;
};

TEST_F(Consent, StatusAfterAnUpdate) {
    struct Case {
        const char* name;
        bool required;
        int stored;
        int status;
    };
    // The status is 2 when an answer is needed, 1 when the region does not ask and 3 when an
    // answer is already stored. The last case stores 2, which is what a refusal leaves behind.
    for (Case c : {Case{"region asks", true, 0, 2}, Case{"region does not ask", false, 0, 1},
                   Case{"answered before", true, 2, 3}}) {
        SCOPED_TRACE(c.name);
        auto cfg = s.consent->config();
        cfg.consentRequired = c.required;
        s.consent->setConfig(cfg);
        // Written in every pass, 0 included, because the cases share one service and one set of
        // preferences.
        world().prefs().setInt(SimulatedConsentService::kAnswerKey, c.stored);
        EXPECT_EQ(update(), std::nullopt);
        EXPECT_EQ(s.consent->consentStatus(), c.status);
        // The form is on offer after every successful update, even where no consent is needed.
        EXPECT_TRUE(s.consent->isConsentFormAvailable());
    }
}

TEST_F(Consent, TheFormIsShownAnsweredAndRemembered) {
    // The update has to come first, since without it there is no form to load.
    ASSERT_EQ(update(), std::nullopt);
    auto form = load();
    ASSERT_TRUE(form);
    bool dismissed = false;
    // Starts as an error, so the check below proves that the callback cleared it.
    std::optional<FormError> dismissError = FormError{-1, ""};
    form->show([&](std::optional<FormError> e) {
        dismissed = true;
        dismissError = e;
    });
    EXPECT_TRUE(s.consent->formView().visible);
    EXPECT_TRUE(s.consent->answer(false));
    s.consent->waitIdle();
    EXPECT_TRUE(dismissed);
    EXPECT_EQ(dismissError, std::nullopt);
    EXPECT_FALSE(s.consent->formView().visible);
    // A refusal counts as an answer too: the status becomes 3, and the stored 2 records what was
    // chosen.
    EXPECT_EQ(s.consent->consentStatus(), 3);
    EXPECT_EQ(world().prefs().getInt("ih.consent"), 2);
    EXPECT_FALSE(s.consent->answer(true));  // nothing on screen

    // Clears both the status and the stored answer. If the answer stayed, the update below would
    // give 3 instead of 2.
    s.consent->reset();
    EXPECT_EQ(s.consent->consentStatus(), 0);
    EXPECT_EQ(world().prefs().getInt("ih.consent"), 0);
    ASSERT_EQ(update(), std::nullopt);
    EXPECT_EQ(s.consent->consentStatus(), 2);  // asked again after a reset
}

TEST_F(Consent, EachStepCanFail) {
    struct Case {
        const char* name;
        void (*configure)(SimulatedConsentConfig&);
        bool online;
        const char* updateError;
        const char* loadError;
    };
    // Each entry gives the error expected from the update and from the load, or null where that
    // step succeeds.
    const Case cases[] = {
        // A failed update leaves no form to load.
        {"update", [](SimulatedConsentConfig& c) { c.updateError = "Bad app id."; }, true,
         "Bad app id.", "No consent form is available."},
        {"load", [](SimulatedConsentConfig& c) { c.loadError = "Form missing."; }, true, nullptr,
         "Form missing."},
        {"no form", [](SimulatedConsentConfig& c) { c.formAvailable = false; }, true, nullptr,
         "No consent form is available."},
        {"offline", [](SimulatedConsentConfig&) {}, false, "Network unavailable.",
         "Network unavailable."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so one fault does not run on into the next.
        SimulatedConsentConfig cfg = SimulatedServicesConfig::immediate().consent;
        c.configure(cfg);
        s.consent->setConfig(cfg);
        s.network->setReachable(c.online);
        auto u = update();
        EXPECT_EQ(u ? u->message : std::string(), c.updateError ? c.updateError : "");
        std::optional<FormError> le;
        auto form = load(&le);
        EXPECT_EQ(le ? le->message : std::string(), c.loadError ? c.loadError : "");
        EXPECT_EQ(form != nullptr, c.loadError == nullptr);
        // The network is shared by all cases, so it is switched back on.
        s.network->setReachable(true);
    }
}

TEST_F(Consent, AShowErrorComesBackThroughTheDismissal) {
    update();
    auto form = load();
    ASSERT_TRUE(form);
    auto cfg = s.consent->config();
    // Set after the form was loaded: the error is looked up when the form is shown, so a form that
    // is already loaded can still fail.
    cfg.showError = "Cannot show.";
    s.consent->setConfig(cfg);
    std::string error;
    form->show([&](std::optional<FormError> e) { error = e ? e->message : ""; });
    s.consent->waitIdle();
    EXPECT_EQ(error, "Cannot show.");
    EXPECT_FALSE(s.consent->formView().visible);
}

TEST(Analytics, RequiredConsentsOrTheirErrors) {
    struct Case {
        const char* name;
        SimulatedAnalyticsConfig::Failure failure;
        bool consentCheck;  // the error is a ConsentCheckError
        bool other;
    };
    for (Case c :
         {Case{"ok", SimulatedAnalyticsConfig::Failure::None, false, false},
          Case{"consent check", SimulatedAnalyticsConfig::Failure::ConsentCheck, true, false},
          Case{"other", SimulatedAnalyticsConfig::Failure::Other, false, true}}) {
        SCOPED_TRACE(c.name);
        SimulatedAnalyticsConfig cfg;
        cfg.delaySeconds = 0;
        cfg.requiredConsents = {"pipl", "gdpr"};
        cfg.failure = c.failure;
        // Works without a network object; the consent check then answers as if online.
        SimulatedAnalytics analytics(nullptr, cfg);
        bool initialised = false;
        analytics.initialize([&] { initialised = true; });
        std::vector<std::string> got;
        std::exception_ptr error;
        analytics.requiredConsents([&](std::vector<std::string> ids, std::exception_ptr e) {
            got = std::move(ids);
            error = e;
        });
        analytics.waitIdle();
        EXPECT_TRUE(initialised);
        bool sawCheck = false, sawOther = false;
        // An exception pointer cannot be inspected directly, so it is thrown again here and sorted
        // by type. The specific type is caught first, because the general handler would also take
        // it if it derives from std::exception.
        if (error) {
            try {
                std::rethrow_exception(error);
            } catch (const ConsentCheckError&) {
                sawCheck = true;
            } catch (const std::exception&) {
                sawOther = true;
            }
        }
        EXPECT_EQ(sawCheck, c.consentCheck);
        EXPECT_EQ(sawOther, c.other);
        // When there is an error the list must be empty; a partial list would be a failure.
        const std::vector<std::string> expected =
            error ? std::vector<std::string>{} : cfg.requiredConsents;
        EXPECT_EQ(got, expected);
    }
}

TEST(Analytics, OfflineTheConsentCheckWaitsAndConsentsAreKept) {
    auto network = std::make_shared<SimulatedNetwork>();
    network->setReachable(false);
    SimulatedAnalyticsConfig cfg;
    cfg.delaySeconds = 0;
    SimulatedAnalytics analytics(network, cfg);
    bool answered = false;
    analytics.requiredConsents([&](auto, auto) { answered = true; });
    // The unanswered question does not count as work, so this returns although the callback is
    // still outstanding.
    analytics.waitIdle();
    EXPECT_FALSE(answered);
    analytics.setConsent("pipl", true);
    // Consents are kept as "name=1" for yes, even while offline.
    EXPECT_EQ(analytics.consentsSet(), std::vector<std::string>{"pipl=1"});
}

}  // namespace
}  // namespace ih
