#!/usr/bin/env python3
"""Writes the boot scene (assets/scenes/Boot.json) from the description below; run it after changing the layout.

The JSON it writes is committed: the game reads the JSON, not this script.
"""
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", "..", "assets"))
import json, sys
sys.path.insert(0, "/tmp/front_gen")
def rect(x=0, y=0, w=100, h=100, amin=(0.5, 0.5), amax=None):
    return {"type": "UiRect", "fields": {"anchorMin": list(amin), "anchorMax": list(amax or amin),
            "pivot": [0.5, 0.5], "anchoredPosition": [x, y], "size": [w, h]}}
def full(): return rect(0, 0, 0, 0, (0, 0), (1, 1))
def step(m): return {"target": "/Canvas/Caption", "component": "LoadingTextScript", "method": m,
                     "argument": {"kind": "none"}}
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
    {"name": "Canvas", "components": [{"type": "Canvas"}, full()], "children": [
        {"name": "Backdrop", "components": [full(), {"type": "Image", "fields": {
            "sprite": "panel", "color": [0.04, 0.07, 0.14, 1], "raycastTarget": False}}]},
        {"name": "Title", "components": [rect(0, 120, 1400, 160), {"type": "Label", "fields": {
            "text": "IRONHORSE", "fontSize": 110, "alignment": 1}}]},
        {"name": "Tagline", "components": [rect(0, 10, 1400, 70), {"type": "Label", "fields": {
            "text": "Train driving", "fontSize": 40, "alignment": 1, "color": [0.85, 0.85, 0.85, 1]}}]},
        {"name": "Caption", "components": [rect(0, -380, 600, 80),
            {"type": "Label", "fields": {"text": "Loading", "fontSize": 44, "alignment": 1}},
            {"type": "LoadingTextScript"},
            {"type": "CaptionSteps", "fields": {"interval": 0.4, "steps": [
                step("OneDot"), step("TwoDot"), step("ThreeDot"), step("FourDot")]}}]}]},
]
# F9 saves a screenshot in every scene.
roots.append({"name": "Screenshots", "components": [{"type": "TakeScreenshot"}]})
json.dump({"roots": roots}, open(ROOT + "/scenes/Boot.json", "w"), indent=1)
