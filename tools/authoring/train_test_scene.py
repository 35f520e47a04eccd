"""The test line (scenes/TrainTest.json): the driven train on a straight, a curve and a
siding, with the driving HUD. build.py runs this."""
from kit import comp, keys, label, rail, rect, stretch
from world import train_test_world
from passenger_scene import cab_buttons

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
            *cab_buttons(HUD),
        ]},
    ]}


def write(out):
    out.scene("TrainTest", scene())
