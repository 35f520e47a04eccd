#!/usr/bin/env python3
"""Writes assets/scenes/TrainTest.json from the description below; run it after changing the layout.

The JSON it writes is committed: the game reads the JSON, not this script.
"""
import json
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", "..", "assets"))

def comp(t, **fields):
    c = {"type": t}
    if fields: c["fields"] = fields
    return c

def rect(anchor, pos, size, pivot=(0.5, 0.5)):
    return comp("UiRect", anchorMin=list(anchor), anchorMax=list(anchor), pivot=list(pivot),
                anchoredPosition=list(pos), size=list(size))

def bind(target, component, method, kind="none", **value):
    arg = {"kind": kind}
    arg.update(value)
    return {"target": target, "component": component, "method": method, "argument": arg}

def button(name, anchor, pos, size, sprite, label=None, active=True, **bindings):
    fields = {"sprite": sprite}
    fields.update(bindings)
    node = {"name": name, "active": active,
            "components": [rect(anchor, pos, size), comp("Image", sprite="button", color=[0.15, 0.18, 0.24, 0.9]),
                           comp("Button", **fields)]}
    if label:
        node["children"] = [{"name": "Label", "components": [rect((0.5, 0.5), (0, 0), size),
                                                              comp("Label", text=label, fontSize=36, alignment=1)]}]
    return node

def track(name, points, active=True):
    return {"name": name, "tag": "Rails", "active": active,
            "components": [comp("TrackPiece", points=points, smooth=True),
                           comp("RailCollider"),
                           comp("Renderer", mesh="track", sharedMaterial="Rail")]}

S = [0, 0, 300]
scene = {"name": "TrainTest", "children": [
    {"name": "Sun", "rotation": [50, 30, 0], "components": [comp("Light", type=0, intensity=1.1)]},
    {"name": "Ground", "position": [0, -0.6, 200], "scale": [800, 1, 1200],
     "components": [comp("Renderer", mesh="plane", sharedMaterial="Ground")]},
    {"name": "Track", "children": [
        track("Main", [[0, 0, -90], [0, 0, 0], [0, 0, 150], S]),
        track("Curve", [S, [0, 0, 340], [12, 0, 400], [50, 1.5, 455], [110, 4, 485], [190, 7, 495], [320, 10, 495]]),
        track("Siding", [S, [0, 0, 360], [-6, 0, 420], [-10, 0, 520]], active=False),
    ]},
    {"prefab": "DrivenTrain", "name": "Train", "position": [0, 0, 0]},
    {"name": "TrainCamera", "position": [0, 8, -20],
     "components": [comp("Camera", farClipPlane=1500, fieldOfView=60),
                    comp("SmoothFollowCamera", target="/TrainTest/Train/Locomotive/CameraTarget", distance=22, height=8),
                    comp("CameraFar")]},
    {"name": "Screenshots", "components": [comp("TakeScreenshot")]},
    {"name": "HUD", "components": [comp("Canvas"), comp("UiRect", anchorMin=[0, 0], anchorMax=[1, 1]),
        comp("DemoUI_v3", maxSpeedSlider="SpeedSlider", Forwardbtn="Forward", backwordbtn="Reverse")],
     "children": [
        {"name": "SpeedSlider", "components": [rect((1, 0.5), (-120, 0), (90, 600)),
            comp("Slider", minValue=0, maxValue=120, value=0, direction=2)]},
        button("Brake", (1, 0), (-330, 130), (200, 200), "pause", "BRAKE",
               onPress=[bind("/TrainTest/HUD", "DemoUI_v3", "Breakup", "bool", boolValue=True)],
               onRelease=[bind("/TrainTest/HUD", "DemoUI_v3", "Breakup", "bool", boolValue=False)]),
        button("Forward", (0, 0), (140, 130), (180, 180), "forward", "FWD", active=False,
               onClick=[bind("/TrainTest/HUD", "DemoUI_v3", "Forward")]),
        button("Reverse", (0, 0), (140, 130), (180, 180), "reverse", "REV",
               onClick=[bind("/TrainTest/HUD", "DemoUI_v3", "Backword")]),
        button("Horn", (0, 0), (360, 130), (180, 180), "horn", "HORN",
               onPress=[bind("/TrainTest/HUD", "DemoUI_v3", "Honk", "bool", boolValue=True)],
               onRelease=[bind("/TrainTest/HUD", "DemoUI_v3", "Honk", "bool", boolValue=False)]),
        button("Lamps", (0, 0), (580, 130), (180, 180), "star", "LAMPS",
               onClick=[bind("/TrainTest/HUD", "DemoUI_v3", "ToggleLights")]),
    ]},
]}
json.dump(scene, open(ROOT + "/scenes/TrainTest.json", "w"), indent=1)
