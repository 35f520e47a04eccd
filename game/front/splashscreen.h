#pragma once
// A second loading screen: shows the busy indicator and loads "MainMenu" 4 s
// after it starts, adjusting the resolution first on every start (no memory
// rule, unlike the boot controller).

#include "engine/core/World.h"

namespace game {

class splashscreen : public ih::Component {
public:
    int screenwidth = 0;
    int screenHeight = 0;

    static void reflect(ih::TypeBuilder<splashscreen>& t);

protected:
    void onStart() override;

private:
    void loadmainMenu();
};

}  // namespace game
