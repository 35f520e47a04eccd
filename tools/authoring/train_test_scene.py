"""The test line (scenes/TrainTest.json): the driven train on a straight, a curve and a
siding, with the driving HUD. build.py runs this."""
from kit import bind, comp, hud_button, keys, label, rail, rect, stretch
from world import train_test_world

HUD = "/TrainTest/HUD"


def scene():
    S = [0, 0, 300]
    return {"name": "TrainTest", "children": [
        {"name": "Sun", "rotation": [50, 30, 0], "components": [comp("Light", type=0, intensity=1.1)]},
        {"name": "Ground", "position": [0, -0.6, 200], "scale": [800, 1, 1200],
         "components": [comp("Renderer", mesh="plane", sharedMaterial="Ground")]},
        {"name": "Track", "children": [
            rail("Main", [[0, 0, -90], [0, 0, 0], [0, 0, 150], S]),
            rail("Curve", [S, [0, 0, 340], [12, 0, 400], [50, 1.5, 455], [110, 4, 485], [190, 7, 495],
                           [320, 10, 495]]),
            rail("Siding", [S, [0, 0, 360], [-6, 0, 420], [-10, 0, 520]], active=False),
        ]},
        {"prefab": "DrivenTrain", "name": "Train", "position": [0, 0, 0]},
        {"name": "TrainCamera", "position": [0, 8, -20],
         "components": [comp("Camera", farClipPlane=1500, fieldOfView=60),
                        comp("SmoothFollowCamera", target="/TrainTest/Train/Locomotive/CameraTarget", distance=22,
                             height=8),
                        comp("CameraFar")]},
        {"name": "Screenshots", "components": [comp("TakeScreenshot")]},
        *train_test_world(),
        {"name": "HUD", "components": [comp("Canvas"), stretch(),
            comp("DemoUI_v3", maxSpeedSlider="SpeedSlider", Forwardbtn="Forward", backwordbtn="Reverse"),
            # The line has no stop: only the speed readout.
            comp("DrivingReadout", speedText="SpeedReadout")],
         "children": [
            {"name": "SpeedSlider", "components": [rect((-120, 0), (90, 600), (1, 0.5)),
                comp("Slider", minValue=0, maxValue=120, value=0, direction=2), keys("speed")]},
            label("SpeedReadout", "0 km/h", (1, 0.5), (-120, 350), (260, 70), font=40),
            hud_button("Brake", (1, 0), (-330, 130), (200, 200), "pause", "BRAKE", key="brake",
                       onPress=[bind(HUD, "DemoUI_v3", "Breakup", "bool", boolValue=True)],
                       onRelease=[bind(HUD, "DemoUI_v3", "Breakup", "bool", boolValue=False)]),
            hud_button("Forward", (0, 0), (140, 130), (180, 180), "forward", "FWD", key="forward", active=False,
                       onClick=[bind(HUD, "DemoUI_v3", "Forward")]),
            hud_button("Reverse", (0, 0), (140, 130), (180, 180), "reverse", "REV", key="reverse",
                       onClick=[bind(HUD, "DemoUI_v3", "Backword")]),
            hud_button("Horn", (0, 0), (360, 130), (180, 180), "horn", "HORN", key="horn",
                       onPress=[bind(HUD, "DemoUI_v3", "Honk", "bool", boolValue=True)],
                       onRelease=[bind(HUD, "DemoUI_v3", "Honk", "bool", boolValue=False)]),
            hud_button("Lamps", (0, 0), (580, 130), (180, 180), "star", "LAMPS", key="lamps",
                       onClick=[bind(HUD, "DemoUI_v3", "ToggleLights")]),
        ]},
    ]}


def write(out):
    out.scene("TrainTest", scene())
