"""The boot scene (scenes/Boot.json): the splash with its consent form, the ad manager and
the loading caption. build.py runs this."""
from kit import bind, fill, rect


def step(method):
    return bind("/Canvas/Caption", "LoadingTextScript", method)


def scene():
    roots = [
        {"name": "Splash", "components": [
            {"type": "splash", "fields": {"consentFormManager": "/Splash"}},
            {"type": "ConsentFormManager"},
            {"type": "CrashReporterInit"}]},
        {"name": "AdsManager", "components": [{"type": "AdsCallerManager", "fields": {
            "Android_AdaptiveBannerAdId": "house-adaptive-banner",
            "Android_RectangularBannerAdId": "house-rectangular-banner",
            "Android_InterstitialAdId": "house-interstitial",
            "Android_OpenAdId": "house-app-open"}}]},
        {"name": "Camera", "position": [0, 1, -10], "components": [
            {"type": "Camera", "fields": {"clearColor": [0.03, 0.05, 0.1, 1]}}, {"type": "AudioListener"}]},
        {"name": "Canvas", "components": [{"type": "Canvas"}, fill()], "children": [
            {"name": "Backdrop", "components": [fill(), {"type": "Image", "fields": {
                "sprite": "panel", "color": [0.04, 0.07, 0.14, 1], "raycastTarget": False}}]},
            {"name": "Title", "components": [rect((0, 120), (1400, 160)), {"type": "Label", "fields": {
                "text": "IRONHORSE", "fontSize": 110, "alignment": 1}}]},
            {"name": "Tagline", "components": [rect((0, 10), (1400, 70)), {"type": "Label", "fields": {
                "text": "Train driving", "fontSize": 40, "alignment": 1, "color": [0.85, 0.85, 0.85, 1]}}]},
            {"name": "Caption", "components": [rect((0, -380), (600, 80)),
                {"type": "Label", "fields": {"text": "Loading", "fontSize": 44, "alignment": 1}},
                {"type": "LoadingTextScript"},
                {"type": "CaptionSteps", "fields": {"interval": 0.4, "steps": [
                    step("OneDot"), step("TwoDot"), step("ThreeDot"), step("FourDot")]}}]}]},
        # F9 saves a screenshot in every scene.
        {"name": "Screenshots", "components": [{"type": "TakeScreenshot"}]},
    ]
    return {"roots": roots}


def write(out):
    out.scene("Boot", scene())
