"""The line-side prefabs (prefabs/Track*.json): boarding platform, the three line signals,
the junction and the walking driver with his goal. docs/prefabs-track.md lists the
overrides each instance takes. build.py runs this."""
from kit import comp, node, rail
from world import animator, clip, swing


def shape(name, mesh, material, pos, scale, active=True, rotation=None, shadows=True, extra=(), after=()):
    """A visible object: one mesh, one material; `extra` components before the renderer,
    `after` ones behind it."""
    fields = {"mesh": mesh, "sharedMaterial": material}
    if not shadows:
        fields["castShadows"] = False
    keys = {"position": pos}
    if rotation:
        keys["rotation"] = rotation
    keys["scale"] = scale
    return node(name, list(extra) + [comp("Renderer", **fields)] + list(after), active=active, **keys)


def trigger(center, size):
    return comp("BoxCollider", isTrigger=True, center=center, size=size)


# --- boarding -------------------------------------------------------------------------------

def boarding():
    liveries = ["Livery0", "Livery1", "Livery2", "Livery3", "Livery2", "Livery3", "Livery0", "Livery1"]
    passengers = [node(f"Passenger{k}", [comp("CivilainMovement", Targetcivi="Targets" if k <= 4 else "Targets2",
                                               targets=[]),
                                          comp("Renderer", mesh="capsule", sharedMaterial=liveries[k - 1])],
                       tag="Civi", scale=[0.5, 0.9, 0.5]) for k in range(1, 9)]
    spots_in = [node(f"In{k}", position=[6, 1.3, -12 + 3 * k], rotation=[0, -90, 0]) for k in range(1, 5)]
    spots_out = [node(f"Out{k}", position=[8, 1.3, -15 + 6 * k], rotation=[0, -90, 0]) for k in range(1, 5)]
    ways = []
    for door, chain, first, z in ((1, "Targets", [4, 1.3, -4], -2), (2, "Targets2", [5, 1.3, 6], 4)):
        ways += [node(f"Door{door}Way1", tag=chain, position=first),
                 node(f"Door{door}Way2", tag=chain, position=[2.5, 1.3, z]),
                 node(f"Door{door}Way3", tag=chain, position=[1.5, 1.3, z])]
    # The doors slide apart along the coach side, each away from the other.
    doors = [shape(f"Door{d}", "box", "Default", [1.6, 1.2, z], [0.1, 2.2, 1.2],
                   extra=[animator("Door", [f"Door{d}Open", f"Door{d}Close"], [
                       clip(f"Door{d}Open", position=[(0.8, (1.6, 1.2, z + away))]),
                       clip(f"Door{d}Close", position=[(0.8, (1.6, 1.2, z))])])])
             for d, z, away in ((1, -2, -1.2), (2, 4, 1.2))]
    fields = {"door1": "Doors/Door1", "door2": "Doors/Door2",
              "door1open": "Door1Open", "door1close": "Door1Close", "door2open": "Door2Open",
              "door2close": "Door2Close",
              # The driven train's camera pivot, its two markers and its cab: every instance sets them.
              "camepos": None, "Startpos": None, "frontpos": None, "interioronff": None}
    for s in (1, 2):
        for k in range(1, 5):
            fields[f"set{s}civilianprefabe{k}"] = f"Templates/Passenger{(s - 1) * 4 + k}"
    fields.update(civilianposin1="SpawnIn", civilianposout1="SpawnOut")
    return node("TrackBoarding", [comp("Trainmanagers", **fields)], [
        node("Templates", children=passengers, active=False),
        node("SpawnIn", children=spots_in),
        node("SpawnOut", children=spots_out),
        node("Waypoints", children=ways),
        node("Doors", children=doors),
        shape("Platform", "box", "Platform", [7, 0.5, 0], [8, 1, 40])])


# --- signals --------------------------------------------------------------------------------

# An arm 6 long turned by a degrees about its end at (6, 1, 8): its centre sits 3 from there.
def _arm(a):
    import math
    r = math.radians(a)
    return ([round(6 - 3 * math.cos(r), 3), round(1 + 3 * math.sin(r), 3), 8], (0, 0, -a))


BARRIER_UP, BARRIER_MID, BARRIER_DOWN = _arm(80), _arm(40), _arm(0)


# The lifting bridge: a deck 12 long turned by a degrees about its near end (z 24, y 0.5).
def _deck(a):
    import math
    r = math.radians(a)
    return ([-14, round(0.5 + 6 * math.sin(r), 3), round(24 + 6 * math.cos(r), 3)], (-a, 0, 0))


def mast_and_barrier():
    """The lamp mast (red off, green on) and the barrier every line signal has."""
    return [
        node("Mast", [comp("Renderer", mesh="cylinder", sharedMaterial="Default")], [
            shape("Red", "sphere", "SignalRed", [0, 4.2, 0], [0.5, 0.5, 0.5], active=False),
            shape("Green", "sphere", "SignalGreen", [0, 3.5, 0], [0.5, 0.5, 0.5])], position=[3.5, 0, 4]),
        # The arm turns about its outer end (x 6): up it stands at 80 degrees, down it lies
        # across the line. It starts up, as the signal starts green.
        shape("Barrier", "box", "Sign", BARRIER_UP[0], [6, 0.2, 0.2], rotation=list(BARRIER_UP[1]),
              extra=[animator("Barrier", ["Barrierdown", "Barrierup"], [
                  swing("Barrierdown", [BARRIER_MID, BARRIER_DOWN], 1.2),
                  swing("Barrierup", [BARRIER_MID, BARRIER_UP], 1.2)])]),
    ]


def signal_fields(**more):
    # The HUD's notices are the scene's: every instance sets them.
    fields = {"Singnalanim": "Barrier", "redlight": "Mast/Red", "greenlight": "Mast/Green",
              "RedSignalUI": None, "GreenSignalUI": None, "busypanel": None}
    fields.update(more)
    return fields


def road_surface():
    return shape("Surface", "box", "Road", [0, 0.02, 0], [60, 0.05, 7])


def car(name, pos, material, yaw, speed):
    return [node(name, [comp("Movement", enabled=False, target=f"../{name}End", speed=speed),
                        comp("Renderer", mesh="box", sharedMaterial=material)],
                 position=pos, scale=[2, 1.5, 4], rotation=[0, yaw, 0])]


def signal_crossing():
    road = node("Road", children=[
        road_surface(),
        *car("Car1", [-30, 0.8, -1.8], "Livery1", 90, 6), node("Car1End", position=[30, 0.8, -1.8]),
        *car("Car2", [34, 0.8, 1.8], "Livery3", -90, 5), node("Car2End", position=[-30, 0.8, 1.8]),
        shape("PathOn", "box", "Sign", [-6, 0.06, 0], [1, 0.02, 7], shadows=False),
        shape("PathOff", "box", "Sign", [6, 0.06, 0], [1, 0.02, 7], shadows=False)], position=[0, 0, 12])
    return node("TrackSignalCrossing", [
        trigger([0, 1.5, 0], [8, 5, 6]),
        comp("Pullsignal", **signal_fields(shipanim="Bridge", car1="Road/Car1", car2="Road/Car2",
                                           pathon="Road/PathOn", pathoff="Road/PathOff"))], [
        *mast_and_barrier(),
        # While the signal is red the road over the water is shut ("Shippullclose") and the
        # deck stands raised for the boats; green ("Shippullopen") lays it down again.
        shape("Bridge", "box", "Road", [-14, 0.5, 30], [6, 0.5, 12],
              extra=[animator("Bridge", ["Shippullopen", "Shippullclose"], [
                  swing("Shippullclose", [_deck(35), _deck(70)], 4),
                  swing("Shippullopen", [_deck(35), _deck(0)], 4)])]),
        road])


def signal_road():
    road = node("Road", children=[
        road_surface(),
        shape("Truck", "box", "Livery0", [-6, 1.2, -1.8], [2.4, 2.4, 7], active=False, rotation=[0, 90, 0]),
        shape("Bus", "box", "Livery3", [7, 1.4, 1.8], [2.5, 2.8, 10], active=False, rotation=[0, -90, 0])],
        position=[0, 0, 12])
    return node("TrackSignalRoad", [
        trigger([0, 1.5, 0], [8, 5, 6]),
        comp("Signalcont", **signal_fields(vehicle1="Road/Truck", vehicle2="Road/Bus"))], [
        *mast_and_barrier(), road])


def signal_train():
    other = node("OtherTrain", [comp("Movement", target="../OtherTrainEnd", speed=14)], [
        shape("Engine", "box", "Livery2", [0, 1.8, 0], [3, 3.4, 14]),
        shape("Coach1", "box", "Livery2", [0, 1.8, -15], [3, 3.2, 14]),
        shape("Coach2", "box", "Livery2", [0, 1.8, -30], [3, 3.2, 14])],
        active=False, position=[-70, 0, 24], rotation=[0, 90, 0])
    return node("TrackSignalTrain", [
        trigger([0, 1.5, 0], [8, 5, 6]),
        # Scriptacs12: the scene's GameManager, set by the instance in the passenger scene.
        comp("Trainsignal", **signal_fields(trainai="OtherTrain", left2="Routes/Left2", center="Routes/Center",
                                            Delaytime=12, Scriptacs12=None))], [
        *mast_and_barrier(),
        node("Routes", children=[
            shape("Left2", "box", "SignalRed", [-3, 0.05, 20], [1, 0.05, 30], active=False, shadows=False),
            shape("Center", "box", "SignalGreen", [0, 0.05, 20], [1, 0.05, 30], shadows=False)]),
        shape("CrossingLine", "box", "Ballast", [20, 0.02, 24], [4, 0.04, 180], rotation=[0, 90, 0]),
        # The other train's line drawn as track over its bed: a spline only, so nothing
        # runs on it (the other train is moved, not railed).
        node("CrossingRails", [comp("Spline", points=[[-70, 0, 24], [20, 0, 24], [110, 0, 24]]),
                               comp("Renderer", mesh="track", sharedMaterial="Rail")]),
        other,
        node("OtherTrainEnd", position=[110, 0, 24])])


# --- junction -------------------------------------------------------------------------------

def junction():
    paths = {"LeftPath": "../Paths/Left", "RightPath": "../Paths/Right", "CenterPath": "../Paths/Center",
             "Trainbutton": "..", "leftrightimageonff": None}
    return node("TrackJunction", [
        comp("Leftrightbuttontrain", greenleft="Markers/GreenLeft", greenright="Markers/GreenRight",
             leftbtnmat=None, rightbtnmat=None)], [
        node("Approach", [comp("BoxCollider", isTrigger=True, size=[8, 5, 50]),
                          comp("Canvindi", leftrightimage=None, handimage=None)], position=[0, 1.5, -70]),
        node("Zone", [comp("BoxCollider", isTrigger=True, size=[8, 5, 40]), comp("Pathcontrollers", **paths)],
             position=[0, 1.5, -20]),
        node("ReverseZone", [comp("BoxCollider", isTrigger=True, size=[8, 5, 40]), comp("Reversepath", **paths)],
             position=[0, 1.5, 20]),
        node("Paths", children=[
            rail("Center", [[0, 0, 0], [0, 0, 60], [0, 0, 120]]),
            rail("Left", [[0, 0, 0], [0, 0, 30], [-10, 0, 80], [-30, 0, 120]], active=False),
            rail("Right", [[0, 0, 0], [0, 0, 30], [10, 0, 80], [30, 0, 120]], active=False)]),
        node("Markers", children=[
            shape("GreenLeft", "sphere", "SignalGreen", [-4, 3, 10], [0.6, 0.6, 0.6], active=False),
            shape("GreenRight", "sphere", "SignalGreen", [4, 3, 10], [0.6, 0.6, 0.6], active=False)]),
        shape("PointsLamp", "sphere", "SignalYellow", [3, 2.5, -2], [0.4, 0.4, 0.4],
              after=[comp("Indicator", color1=[0.95, 0.8, 0.1, 1], color2=[0.3, 0.25, 0.05, 1])]),
    ])


# --- the walking driver -----------------------------------------------------------------------

def walking_driver():
    return node("TrackWalkingDriver", [
        comp("Rigidbody", mass=70, constraints=56),
        comp("CapsuleCollider", center=[0, 0.9, 0], radius=0.35, height=1.8),
        comp("WalkerInput"),
        comp("ThirdPersonWalker", camera=None, walkSpeed=2.5, walkParameter="Walk"),
        comp("Thirdpersontracker", firstcollider=[], Secondcollider=[], Thirdcollider=[])], [
        # A step every 0.3 s: the body bobs and sways from foot to foot.
        shape("Body", "capsule", "Livery1", [0, 0.9, 0], [0.7, 0.9, 0.7],
              extra=[animator("Driver", ["Walk"], [
                  clip("Walk", seconds=0.6, loop=True,
                       position=[(0, (0, 0.9, 0)), (0.15, (0, 1.0, 0)), (0.3, (0, 0.9, 0)),
                                 (0.45, (0, 1.0, 0)), (0.6, (0, 0.9, 0))],
                       rotation=[(0, (0, 0, 0)), (0.15, (0, 0, 4)), (0.3, (0, 0, 0)),
                                 (0.45, (0, 0, -4)), (0.6, (0, 0, 0))])])]),
        shape("Cap", "box", "Livery0", [0, 1.85, 0.05], [0.45, 0.15, 0.5])])


def driver_goal():
    return node("TrackDriverGoal", [trigger([0, 1, 0], [2, 2, 2])], [
        shape("Ring", "cylinder", "Zone", [0, 0.05, 0], [2, 0.1, 2], shadows=False),
        shape("Beacon", "sphere", "SignalYellow", [0, 2.5, 0], [0.5, 0.5, 0.5])], tag="Firstcollider")


def write(out):
    out.prefab("TrackBoarding", boarding())
    out.prefab("TrackDriverGoal", driver_goal())
    out.prefab("TrackJunction", junction())
    out.prefab("TrackSignalCrossing", signal_crossing())
    out.prefab("TrackSignalRoad", signal_road())
    out.prefab("TrackSignalTrain", signal_train())
    out.prefab("TrackWalkingDriver", walking_driver())
