#pragma once
// The boot scene's controller. On the first start it picks a resolution, a
// quality level and a frame rate from the device; 1.5 s in it starts the
// analytics consent checks and the consent form; it hides both banners every
// fifth frame; 8 s in it loads "MainMenu", whatever the consent steps are
// doing by then.
//
// THREADS. The analytics service answers on its worker thread. Each answer is
// posted to the main thread, where it fills a small answer record that the
// routine waiting for it polls once per frame.

#include "engine/core/World.h"

namespace game {

class ConsentFormManager;

class splash : public ih::Component {
public:
    ih::Ref<ConsentFormManager> consentFormManager;
    /// The screen size read at first start, scaled by 0.8 on devices with at
    /// most 4000 MB.
    double screenwidth = 0;
    double screenHeight = 0;
    /// The first consent the analytics service asks for, if any.
    std::string consentIdentifier;
    bool isOptInConsentRequired = false;

    static void reflect(ih::TypeBuilder<splash>& t);

protected:
    void onStart() override;
    void onUpdate() override;

private:
    /// First start only ("QualitySetting" absent): resolution, frame rate and
    /// the stored quality from memory and screen size.
    void qualityAndResolution();
    void SetGDPR();
    void loadmainMenu();
    ih::Routine AnalyticsConsentCheck();
    ih::Routine AnalyticsPiplCheck();
};

}  // namespace game
