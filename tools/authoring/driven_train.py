"""The driven train prefab (prefabs/DrivenTrain.json): a locomotive and four coaches.

build.py runs this; the passenger scene's train (passenger_scene.py) starts from it.
"""
from kit import comp

def box(name, pos, scale, material, extra=None):
    n = {"name": name, "position": pos, "scale": scale,
         "components": [comp("Renderer", mesh="box", sharedMaterial=material)]}
    if extra: n.update(extra)
    return n

def wheel(name, z):
    # The wheelset model fits this turn and scale (tools/art/trains.py).
    return {"name": name, "position": [0, -0.05, z], "rotation": [0, 0, 90], "scale": [0.9, 1.5, 0.9],
            "components": [comp("Rigidbody", mass=200, angularDrag=0.1), comp("TrainWheel_v3"),
                           comp("Renderer", mesh="cylinder", sharedMaterial="Rail",
                                model="trains/wheelset.glb")]}

def sensor(name, z):
    return {"name": name, "position": [0, -0.25, z], "components": [comp("RailSensor")]}

def sound(name, clip, loop, on_start=True):
    return {"name": name, "components": [comp("AudioSource", clip=clip, loop=loop, volume=0.8,
                                              playOnAwake=on_start)]}

def coupling(name, z):
    return {"name": name, "position": [0, 0.4, z], "components": [comp("Rigidbody", mass=50)]}

LIVERIES = ["Livery0", "Livery1", "Livery2", "Livery3"]
# The garage's four trains in its order, by the names of their models
# (assets/models/trains/<style>_loco.glb and <style>_coach.glb).
STYLES = ["shunter", "express", "freight", "bullet"]


def car_body(material, length, cab, style="express"):
    """The drawn car: the train model (14 m, its origin on the rail top, 0.5 m under
    the car's origin), stretched to `length`; a box of the car's size where the
    model cannot be drawn."""
    body = {"name": "Body", "position": [0, -0.5, 0], "scale": [1, 1, length / 14.0],
            "components": [comp("Renderer", mesh="box", sharedMaterial=material,
                                model=f"trains/{style}_{'loco' if cab else 'coach'}.glb")]}
    # The paintable shell: the garage and the driving scenes pick its livery.
    body["components"].append(comp("TrainModify", TrainMats=LIVERIES, Mesh="."))
    return [body]

locomotive = {
    "name": "Locomotive", "tag": "Locomotive", "position": [0, 0.5, 0],
    "components": [
        comp("Rigidbody", mass=20000, angularDrag=0.1, maxAngularVelocity=7),
        comp("RailCar"),
        comp("BoxCollider", center=[0, 1.6, 0], size=[3, 3.2, 14]),
        comp("TrainController_v3", enginesOn=True, wagononfff=True,
             wheelsScripts=["Wheels/W1", "Wheels/W2", "Wheels/W3", "Wheels/W4"],
             sensors={"leftSensor": "SensorFront", "rightSensor": "SensorRear"},
             wagons=["../Coach1", "../Coach2", "../Coach3", "../Coach4"],
             lights=["LampLeft", "LampRight"],
             sfx={"hornSFX": "Sounds/HornLoop", "engineSFX": "Sounds/Engine", "wheelsSFX": "Sounds/Wheels",
                  "brakesSFX": "Sounds/Brakes"},
             backJoint="RearCoupling", Hornaudio="Horn", Hornn="horn"),
    ],
    "children": [
        # Child 0: the crash effect; its child 1 is the second effect.
        {"name": "CrashEffect", "active": False, "components": [comp("ParticleEffect", duration=2.0)],
         "children": [{"name": "Smoke", "components": [comp("ParticleEffect", duration=3.0)]},
                      {"name": "SecondEffect", "components": [comp("ParticleEffect", duration=2.0)]}]},
        {"name": "CameraTarget", "tag": "Trainnum", "position": [0, 2.5, 0]},
        sensor("SensorFront", 5.0), sensor("SensorRear", -5.0),
        {"name": "Wheels", "children": [wheel("W1", 5), wheel("W2", 3), wheel("W3", -3), wheel("W4", -5)]},
        {"name": "LampLeft", "position": [-0.9, 1.2, 7.05],
         "components": [comp("Light", type=2, range=60, spotAngle=40, intensity=2),
                        comp("Renderer", mesh="sphere", sharedMaterial="SignalYellow")], "scale": [0.35, 0.35, 0.2]},
        {"name": "LampRight", "position": [0.9, 1.2, 7.05],
         "components": [comp("Light", type=2, range=60, spotAngle=40, intensity=2),
                        comp("Renderer", mesh="sphere", sharedMaterial="SignalYellow")], "scale": [0.35, 0.35, 0.2]},
        {"name": "Sounds", "children": [sound("Engine", "engine", True), sound("Wheels", "wheels", True),
                                        sound("Brakes", "brakes", True), sound("HornLoop", "horn", False, on_start=False)]},
        # The horn sounds only while its button is held.
        sound("Horn", "horn", False, on_start=False),
        coupling("RearCoupling", -7.5),
        {"name": "ReverseDetector", "tag": "Reversedetec", "position": [0, 1.5, -7.2],
         "components": [comp("BoxCollider", isTrigger=True, size=[2.5, 2.5, 0.6])]},
    ] + car_body("Livery0", 14, True),
}

def coach(i):
    return {
        "name": f"Coach{i}", "position": [0, 0.5, -15.0 * i],
        "components": [
            comp("Rigidbody", mass=12000, angularDrag=0.1),
            comp("RailCar"),
            comp("BoxCollider", center=[0, 1.6, 0], size=[3, 3.2, 14]),
            comp("Wagon_v3", wheelsScripts=["Wheels/W1", "Wheels/W2", "Wheels/W3", "Wheels/W4"],
                 sensors={"leftSensor": "SensorFront", "rightSensor": "SensorRear"},
                 lights=["Lamp"], sfx={"wheelsSFX": "Sounds/Wheels", "brakesSFX": "Sounds/Brakes"},
                 backJoint="RearCoupling", frontJoint="FrontCoupling"),
            comp("Joint"),
        ],
        "children": [
            sensor("SensorFront", 5.0), sensor("SensorRear", -5.0),
            {"name": "Wheels", "children": [wheel("W1", 5), wheel("W2", 3), wheel("W3", -3), wheel("W4", -5)]},
            {"name": "Lamp", "position": [0, 3.0, 0], "components": [comp("Light", type=1, range=8, intensity=0.8)]},
            {"name": "Sounds", "children": [sound("Wheels", "wheels", True), sound("Brakes", "brakes", True)]},
            coupling("FrontCoupling", 7.5), coupling("RearCoupling", -7.5),
        ] + car_body("Livery0", 14, False),
    }

def prefab():
    return {"name": "DrivenTrain", "children": [locomotive] + [coach(i) for i in range(1, 5)]}


def write(out):
    out.prefab("DrivenTrain", prefab())
