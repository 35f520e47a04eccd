#pragma once
// Which optional layers this build of the console talks to. A layer counts when
// CMake found its library (IRONHORSE_HAS_*) and its headers are there.

#if defined(IRONHORSE_HAS_UI) &&                                                    \
    __has_include("engine/ui/Button.h") &&                                          \
                  __has_include("engine/ui/Slider.h") &&                            \
                                __has_include("engine/ui/Label.h") &&               \
                                              __has_include("engine/ui/Image.h") && \
                                                            __has_include("engine/ui/Input.h")
#define IH_CONSOLE_UI 1
#else
#define IH_CONSOLE_UI 0
#endif

#if defined(IRONHORSE_HAS_SERVICES) && __has_include("engine/services/Device.h")
#define IH_CONSOLE_DEVICE 1
#else
#define IH_CONSOLE_DEVICE 0
#endif

#if defined(IRONHORSE_HAS_AUDIO) && __has_include("engine/audio/AudioListener.h")
#define IH_CONSOLE_AUDIO 1
#else
#define IH_CONSOLE_AUDIO 0
#endif

#if defined(IRONHORSE_HAS_ADSERVICES) && __has_include("engine/services/ads/NetworkStatus.h")
#define IH_CONSOLE_NETWORK 1
#else
#define IH_CONSOLE_NETWORK 0
#endif
