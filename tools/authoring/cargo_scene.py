"""The cargo career (scenes/Secondscene.json) and its prefab CargoTrain. build.py runs this.

The scene holds an entry for every career level (L = 1..15, as the menu numbers them);
the levels the passenger scene plays are empty, inactive roots with empty entries in
the manager's per-level arrays. Only the chosen level's root is active, so the levels
may overlap in space. Each level places the locomotive at its LocoStart marker and
the wagon at its WagonStart marker.

The train levels (3, 5) and the vehicle levels (6, 8) run near the origin heading +z;
the vehicle levels' lorries and bays stand in the yard east of the line. The crane
levels (10, 12, 14, 15) start under the one gantry crane at x -2740 (yard.py), the
train heading +x along the loading track, and then run out of the yard.
"""
import copy

import driven_train
from career import CAREER, levels_table
import yard
from kit import bind, comp, fill, hud_button, keys, label, rail, rect, stretch
from passenger_scene import (FREIGHT, box, cab_buttons, flow_buttons, panel, passing_cars, scenery, signal_post,
                             stop_marker, zone)

S = "/Secondscene"
M = S + "/Manager"
TRAIN = S + "/Trains/CargoTrain"
LOCO = TRAIN + "/Locomotive"
H = S + "/UI/HUD"
O = S + "/UI/Overlay"
TRAIN_HUD = H + "/TrainButtons"  # the train controls and readouts (hud())
JB = TRAIN_HUD + "/JunctionButtons"
BUILT = (3, 5, 6, 8, 10, 12, 14, 15)
VEHICLE_LEVELS = (6, 8)
CRANE_LEVELS = (10, 12, 14, 15)

REWARD = {3: 700, 5: 900, 6: 1000, 8: 1200, 10: 1300, 12: 1500, 14: 1600, 15: 2000}


def cmd(text):
    return bind(M, "Gamemanagers", "GameplayController", "string", stringValue=text)


def call(method, kind="none", **value):
    return bind(M, "Gamemanagers", method, kind, **value)


def per_level(values):
    """A per-level array from {level: value}; the other levels' entries stay empty."""
    return [values.get(n) for n in range(1, CAREER + 1)]


# --- the cargo train -----------------------------------------------------------------------

def train_prefab():
    """The driven locomotive with one freight wagon. The locomotive carries the four
    garage trains' bodies (only the chosen one is shown), the camera pivot with its two
    poses and the cab interior; the wagon carries its four loads, hidden until a level
    shows the ones it uses."""
    src = driven_train.prefab()
    loco = copy.deepcopy(next(c for c in src["children"] if c["name"] == "Locomotive"))
    # The bodies come with the train models below; the controller starts uncoupled,
    # and the manager couples the wagon where a level starts with it behind.
    loco["children"] = [c for c in loco["children"] if c["name"] not in ("Body", "Roof", "Skirt", "CabWindow")]
    # The rear detector is solid here, part of the locomotive's body: the coupling
    # and crash volumes are triggers, and two triggers without a moving body between
    # them never meet. It stands 0.5 m out of the locomotive's box, where the wagon's
    # coupling would be.
    rear = next(c for c in loco["children"] if c["name"] == "ReverseDetector")
    rear["components"] = [comp("BoxCollider", size=[2.5, 2.5, 0.6])]
    # Child 1 is the crash effect a crash zone shows when the train backs into it.
    rear["children"] = [{"name": "Lamp", "position": [0, 0.5, -0.3]},
                        {"name": "CrashEffect", "active": False, "components": [comp("ParticleEffect")]}]
    ctrl = next(c for c in loco["components"] if c["type"] == "TrainController_v3")
    ctrl["fields"]["wagons"] = ["../Wagon"]
    ctrl["fields"]["wagononfff"] = False
    models = []
    for i in range(4):
        # Each train choice drives its own garage model (the models tell them apart).
        parts = driven_train.car_body(f"Livery{i}", 14 - i * 0.5, True, style=driven_train.STYLES[i])
        for p in parts:
            p["components"] = [c for c in p["components"] if c["type"] != "TrainModify"]
        models.append({"name": f"Model{i}", "active": False, "children": parts})
    loco["children"] += [
        {"name": "Models", "children": models},
        {"name": "CamPivot", "position": [0, 2.5, 0]},
        {"name": "StartPos", "position": [0, 2.5, 0]},
        {"name": "FrontPos", "position": [0, 2.9, 4.5]},
        {"name": "Interior", "active": False,
         "components": [comp("Renderer", mesh="box", sharedMaterial="Default")], "scale": [2.6, 0.2, 3],
         "position": [0, 1.6, 4.5]},
    ]
    wagon = copy.deepcopy(driven_train.coach(1))
    wagon["name"] = "Wagon"
    wagon["position"] = [0, 0.5, -15]
    wagon["children"] = [c for c in wagon["children"] if c["name"] not in ("Body", "Roof", "Windows")]
    wagon["children"] += [
        # The flat wagon's deck top is where the loads and the crane's container sit.
        {"name": "Bed", "position": [0, -0.5, 0],
         "components": [comp("Renderer", mesh="box", sharedMaterial="Livery2", model="wagons/flat.glb")]},
        {"name": "Loads", "children": [
            load_box(f"Load{k}", (0, 2.45, -4.5 + 3 * k), (2.6, 2.4, 2.8), f"Livery{k % 4}", active=False)
            for k in range(4)]},
        yard.wagon_slot(),
    ]
    return {"name": "CargoTrain", "children": [loco, wagon]}


def load_box(name, pos, size, material, active=True):
    """A tarpaulined load, the load model (made in the unit box) drawn at the box's size."""
    b = box(name, pos, size, material, active=active)
    b["components"][0]["fields"]["model"] = "cargo/load.glb"
    return b


def loads(level, count):
    return {f"Cargo{k + 1}": f"{TRAIN}/Wagon/Loads/Load{k}" for k in range(count)}


# --- pieces of the line ------------------------------------------------------------------------

def coin(name, pos):
    return zone(name, "Scorecoll", pos, (6, 6, 4), fields={"score1": "../Badge"},
                visible=box("Coin", (0, 2.5, 0), (1.2, 1.2, 0.2), "SignalYellow"),
                children=[{"name": "Badge", "active": False, "position": [0, 4, 0],
                           "components": [comp("Renderer", mesh="sphere", sharedMaterial="SignalYellow")]}])


def crash(name, pos, buffer=True):
    return zone(name, "Sencondfail", pos, (8, 6, 4),
                visible=box("Buffer", (0, 1, 2), (6, 2, 1), "SignalRed") if buffer else None)


def finish_stop(pos, length=70):
    x, y, z = pos
    return [
        box("Dock", (x + 5.5, y + 0.5, z), (4, 1, length + 10), "Platform"),
        load_box("Crates", (x + 6, y + 2, z + 8), (3, 2, 6), "Livery2"),
        zone("FinishStop", "Levelup", (x, y + 1.5, z), (6, 4, length),
             visible=box("Marker", (0, 3.5, length / 2), (6, 0.3, 0.3), "Zone")),
    ]


def signal_zone(name, pos, length, fields, post):
    sig = {"Singnalanim": f"../{post}/Barrier", "redlight": f"../{post}/Red", "greenlight": f"../{post}/Green",
           "busypanel": O + "/LineBusy", "RedSignalUI": O + "/RedNotice", "GreenSignalUI": O + "/GreenNotice",
           "Scriptacs22": M}
    sig.update(fields)
    return zone(name, "Trainsignal", pos, (10, 6, length), fields=sig)


def passing_train(name, start, end, speed):
    """A train running past on the loop: its box (40 m) drawn by train models."""
    return {"name": name, "position": list(start), "active": False, "scale": [3, 4, 40],
            "components": [comp("Renderer", enabled=False, mesh="box", sharedMaterial="Livery1"),
                           comp("Movement", target=f"../{name}End", speed=speed)],
            "children": passing_cars([3, 4, 40], "Livery1", rail_below=1.0, models=FREIGHT)}, \
           {"name": f"{name}End", "position": list(end)}


def level_root(n, children):
    return {"name": f"Level{n}", "active": False, "children": children + scenery(n, children)}


# --- level 3: the freight run -----------------------------------------------------------------

def level3():
    """Out of the yard, past the points (the right-hand siding ends at a buffer), up a
    long curve, a signal held red while a freight train crosses the loop, then the
    brake hint and the stop at the goods dock; a buffer stands beyond it."""
    common = [[0, 0, -90], [0, 0, 0], [0, 0, 100]]
    main = [[0, 0, 100], [3, 0.3, 180], [15, 1.5, 260], [35, 3, 340], [45, 4, 420], [45, 4, 800]]
    siding = [[0, 0, 100], [-6, 0, 200], [-14, 0, 260]]
    other, other_end = passing_train("FreightTrain", (55, 5, 380), (55, 5, 760), 22)
    return level_root(3, [
        rail("Common", common), rail("Main", main), rail("Siding", siding, active=False),
        zone("Junction", "Pathcontrollers", (0, 1, 70), (10, 6, 56),
             fields={"LeftPath": "../../Siding", "CenterPath": "../../Main", "RightPath": "../../Siding",
                     "Trainbutton": JB, "leftrightimageonff": TRAIN_HUD + "/ChooseNow"}),
        crash("SidingEnd", (-14, 1, 255)),
        zone("CameraHint", "Secamera", (0, 1, 20), (8, 6, 4)),
        coin("Coin1", (0, 1, 40)), coin("Coin2", (45, 5, 440)),
        rail("Loop", [[55, 4, 360], [55, 4, 800]]),
        signal_post((45, 4, 500)),
        signal_zone("LoopSignal", (45, 5, 470), 16,
                    {"trainai": "../../FreightTrain", "left2": "../../RouteLoop", "center": "../../RouteMain",
                     "Delaytime": 6}, "../Signal"),
        other, other_end,
        box("RouteLoop", (50, 4.1, 500), (1, 0.2, 6), "SignalYellow", active=False),
        box("RouteMain", (45, 4.1, 510), (1, 0.2, 6), "SignalGreen"),
        zone("BrakeHint", "Scebrake", (45, 5, 560), (8, 6, 4)),
        crash("EndBuffer", (45, 5, 700)),
    ] + finish_stop((45, 4, 620)))


# --- level 5: couple, then run -------------------------------------------------------------------

L5 = S + "/Levels/Level5"


def level5():
    """The locomotive stands at the yard's head, its wagon 25 m behind it. The player
    reverses: the brake hint comes up, the wagon-reached trigger shows the guide
    marker, and the rear detector meeting the wagon couples them (2 s of fade). The GO
    button arms the run's zones: a coin, a grade, a crash buffer on the branch, and
    the finish barrier."""
    common = [[0, 0, -120], [0, 0, 0], [0, 0, 140]]
    main = [[0, 0, 140], [-4, 0.4, 220], [-20, 2, 300], [-40, 3.5, 380], [-48, 4, 460], [-48, 4, 760]]
    branch = [[0, 0, 140], [6, 0, 230], [16, 0, 300]]
    run = {"name": "Run", "active": False, "children": [
        coin("Coin", (-40, 4.5, 400)),
        crash("BranchEnd", (16, 1, 295)),
        zone("FinishBarrier", "Levelcombarrier", (-48, 5, 620), (8, 6, 4),
             fields={"lvlcmpEffect1": O + "/Effects/Confetti1", "lvlcmpEffect2": O + "/Effects/Confetti2",
                     "levelfinishaudio": S + "/Audio/Finish", "finish": "finish"},
             visible=box("Bar", (0, 1.5, 0), (8, 0.4, 0.4), "SignalRed")),
        crash("EndBuffer", (-48, 5, 720)),
    ]}
    return level_root(5, [
        rail("Common", common), rail("Main", main), rail("Branch", branch, active=False),
        zone("Junction", "Pathcontrollers", (0, 1, 110), (10, 6, 56),
             fields={"LeftPath": "../../Main", "CenterPath": "../../Main", "RightPath": "../../Branch",
                     "Trainbutton": JB, "leftrightimageonff": TRAIN_HUD + "/ChooseNow"}),
        # Behind the train: the buffer at the yard's end, and the coupling's triggers.
        crash("YardEnd", (0, 1, -60)),
        {"name": "BackBlock", "children": [box("Block", (0, 1, -55), (6, 2, 1), "Sign")]},
        zone("SlowDown", "Scebrake", (0, 1, -14), (8, 6, 4)),
        {"name": "WagonReached", "children": [zone("Trigger", "Bokinew", (0, 1, -20), (8, 6, 2))]},
        {"name": "Coupling", "position": [0, 1, -31.6], "children": [
            {"name": "Zone", "components": [comp("BoxCollider", isTrigger=True, size=[6, 6, 1.2]),
                                            comp("Attachdetach", locmotoive=".", bokiyan="../Bogies")]},
            {"name": "Bogies", "components": [comp("BoxCollider", enabled=False, isTrigger=True, size=[3, 2, 1])]},
        ]},
        {"name": "Guide", "active": False, "children": [
            box("Arrow", (-48, 9, 620), (1.5, 4, 1.5), "SignalGreen")]},
        run,
        # The level's own briefing, closed by OK (the manager's `ok`).
        {"name": "Briefing", "components": [comp("Canvas", sortOrder=3), stretch()], "children": [
            panel("Tut", "Your wagon stands behind you: press REV, slide up and back onto it",
                  [("Ok", "OK", {"onClick": [call("ok")]})], active=True)]},
    ])


# --- the vehicle levels: park two lorries, then the run --------------------------------------------

CAR_LANE = (36, 44)   # x of the two lorries' lanes in the yard east of the line


def finish_barrier(name, pos, rot=(0, 0, 0)):
    return zone(name, "Levelcombarrier", pos, (8, 6, 4), rot=rot,
                fields={"lvlcmpEffect1": O + "/Effects/Confetti1", "lvlcmpEffect2": O + "/Effects/Confetti2",
                        "levelfinishaudio": S + "/Audio/Finish", "finish": "finish"},
                visible=box("Bar", (0, 1.5, 0), (8, 0.4, 0.4), "SignalRed"))


def lorry_yard(n, routes):
    """Newcargolevels entry of vehicle level n: the two lorries at the yard's gate,
    their bays 40 m up the yard and, where `routes` gives them, the checkpoints of
    each lorry's route (the first lorry's shown from the start, the second's once the
    first is parked)."""
    y = f"{S}/Yards/Yard{n}"
    x1, x2 = CAR_LANE
    guides = []
    for car, (x, zs) in enumerate(zip(CAR_LANE, routes)):
        marks = [yard.checkpoint(f"Check{k}", (x, 0, z), active=(k == 0)) for k, z in enumerate(zs)]
        guides.append({"name": f"Guide{car + 1}", "active": car == 0, "children": marks})
    has_route = any(routes)
    first = {"secondparkingon": y + "/Bay2", "checkpoint": [f"{y}/Guide1/Check{k}" for k in range(len(routes[0]))]}
    if has_route:
        first.update(level1=y + "/Guide1", level2=y + "/Guide2")
    second = {"checkpoint": [f"{y}/Guide2/Check{k}" for k in range(len(routes[1]))]}
    return {"name": f"Yard{n}", "active": False, "children": [
        yard.road_vehicle("Lorry1", "Cargocarone", (x1, 0, -12), 0, "Livery1", True, first),
        yard.road_vehicle("Lorry2", "Cargocartwo", (x2, 0, -12), 0, "Livery0", False, second),
        yard.parking_bay("Bay1", "Firstparking", (x1, 0, 40)),
        yard.parking_bay("Bay2", "Secondparking", (x2, 0, 40), active=False),
    ] + guides}


def yard_environment():
    """`envirom`: the lorry yard's surroundings, shown for the vehicle part only."""
    return {"name": "YardEnvironment", "active": False, "children": [
        box("Road", (40, 0.01, 14), (20, 0.02, 70), "Road"),
        box("Shed", (58, 4, 30), (12, 8, 30), "Rail"),
        box("ShedDoor", (51.9, 3, 24), (0.2, 5.5, 8), "Sleeper"),
        box("ShedRoof", (58, 8.3, 30), (13, 0.6, 31), "Sleeper"),
        box("FenceW", (29, 1, 14), (0.2, 2, 70), "Rail"),
        box("FenceN", (40, 1, 50), (22, 2, 0.2), "Rail"),
        box("Pallets", (52, 0.6, 2), (3, 1.2, 3), "Sleeper"),
        box("Pallets2", (52, 0.6, 7), (3, 1.2, 3), "Sleeper"),
    ]}


def vehicle_run(extra):
    common = [[0, 0, -90], [0, 0, 0], [0, 0, 150], [8, 0.4, 250], [26, 1.5, 330], [36, 2, 420], [36, 2, 760]]
    return [rail("Main", common), zone("CameraHint", "Secamera", (0, 1, 30), (8, 6, 4)),
            coin("Coin1", (0, 1, 110))] + extra


def level6():
    """Two lorries, each into its bay straight up the yard; then the freight run
    round the curve to the goods dock (stop inside the dock's zone)."""
    return level_root(6, vehicle_run([
        zone("BrakeHint", "Scebrake", (36, 3, 478), (8, 6, 4)),
        crash("EndBuffer", (36, 3, 660)),
    ] + finish_stop((36, 2, 530))))


def level8():
    """The lorries pass their checkpoints on the way to the bays. On the run a closed
    yard gate stands across the line: stop in front of it, open it, drive through to
    the finish barrier."""
    return level_root(8, vehicle_run([
        zone("GateZone", "Gateon", (5, 1.5, 215), (10, 6, 50), fields={"gateanim": "../../Gate"}),
        yard.gate("Gate", (7.8, 0.4, 246), yaw=5),
        box("GateFenceL", (-1.4, 1.6, 245.2), (11, 2.4, 0.3), "Rail", rot=(0, 5, 0)),
        box("GateFenceR", (16.6, 1.6, 246.8), (11, 2.4, 0.3), "Rail", rot=(0, 5, 0)),
        finish_barrier("FinishBarrier", (36, 3, 560)),
        crash("EndBuffer", (36, 3, 680)),
    ]))


# --- the crane levels: load the container, then the run ------------------------------------------

CRANE_START = (-2713, 0.5, 0)   # the locomotive, heading +x; the wagon 15 m behind
YARD_LINE = [[-2900, 0, 0], [-2713, 0, 0], [-2620, 0, 0]]


def crane_level(n, line, zones, branches=()):
    """A crane level's root: the yard (the crane and its container), the line out of
    it and the run's zones. Houses and trees follow the part of the line past the
    yard (`line` from its third point on)."""
    rails = [rail("Main", line)] + list(branches)
    out = yard.crane_yard() + rails + zones
    return {"name": f"Level{n}", "active": False,
            "children": out + scenery(n, [rail("Out", line[2:])])}


def level10():
    """Load the container; then out of the yard, round the bend, over a coin and
    through the finish barrier."""
    line = YARD_LINE + [[-2570, 0.3, 20], [-2550, 1, 80], [-2550, 1, 600]]
    return crane_level(10, line, [
        crash("YardEnd", (-2890, 1, 0), buffer=True) | {"rotation": [0, 90, 0]},
        coin("Coin1", (-2550, 2, 200)),
        zone("BrakeHint", "Scebrake", (-2550, 2, 330), (8, 6, 4)),
        finish_barrier("FinishBarrier", (-2550, 2, 420)),
        crash("EndBuffer", (-2550, 2, 560)),
    ])


def level12():
    """Load the container; the run takes the points (the left branch ends at a buffer)
    and waits at a signal while a freight train crosses; the goods dock is the finish."""
    line = YARD_LINE + [[-2570, 0.3, 20], [-2550, 1, 80], [-2550, 1, 140]]
    main = [[-2550, 1, 140], [-2545, 1.3, 220], [-2530, 2, 300], [-2530, 2, 700]]
    branch = [[-2550, 1, 140], [-2560, 1, 220], [-2575, 1, 280]]
    other, other_end = passing_train("FreightTrain", (-2520, 3, 300), (-2520, 3, 640), 22)
    return crane_level(12, line, [
        crash("YardEnd", (-2890, 1, 0)) | {"rotation": [0, 90, 0]},
        zone("Junction", "Pathcontrollers", (-2550, 2, 112), (10, 6, 50),
             fields={"LeftPath": "../../Branch", "CenterPath": "../../Through", "RightPath": "../../Through",
                     "Trainbutton": JB, "leftrightimageonff": TRAIN_HUD + "/ChooseNow"}),
        crash("BranchEnd", (-2575, 2, 276)),
        rail("Loop", [[-2520, 2, 280], [-2520, 2, 700]]),
        signal_post((-2530, 2, 400)),
        signal_zone("LoopSignal", (-2530, 3, 372), 16,
                    {"trainai": "../../FreightTrain", "left2": "../../RouteLoop", "center": "../../RouteMain",
                     "Delaytime": 6}, "../Signal"),
        other, other_end,
        box("RouteLoop", (-2525, 2.1, 400), (1, 0.2, 6), "SignalYellow", active=False),
        box("RouteMain", (-2530, 2.1, 410), (1, 0.2, 6), "SignalGreen"),
        zone("BrakeHint", "Scebrake", (-2530, 3, 470), (8, 6, 4)),
        crash("EndBuffer", (-2530, 3, 660)),
    ] + finish_stop((-2530, 2, 520)), branches=[rail("Through", main), rail("Branch", branch, active=False)])


def level14():
    """Load the container; ahead on the yard's long siding wait three coins and a
    buffer; the finish is the goods dock behind the crane, which the train reaches in
    reverse (stop with the locomotive inside its zone)."""
    line = [[-2900, 0, 0], [-2713, 0, 0], [-2500, 0, 0], [-2440, 0, 0]]
    dock = [box("Dock", (-2812, 0.5, -5.5), (40, 1, 4), "Platform"),
            box("DockCrates", (-2812, 2, -6), (6, 2, 3), "Livery2"),
            zone("FinishStop", "Levelup", (-2812, 1.5, 0), (6, 4, 30), rot=(0, 90, 0),
                 visible=box("Marker", (0, 3.5, -15), (6, 0.3, 0.3), "Zone"))]
    return crane_level(14, line, [
        coin("Coin1", (-2680, 1, 0)) | {"rotation": [0, 90, 0]},
        coin("Coin2", (-2640, 1, 0)) | {"rotation": [0, 90, 0]},
        coin("Coin3", (-2600, 1, 0)) | {"rotation": [0, 90, 0]},
        zone("BrakeHint", "Scebrake", (-2570, 1, 0), (8, 6, 4), rot=(0, 90, 0)),
        crash("EndBuffer", (-2480, 1, 0)) | {"rotation": [0, 90, 0]},
        crash("YardEnd", (-2880, 1, 0)) | {"rotation": [0, 90, 0]},
    ] + dock)


def level15():
    """The finale: load the container, then the long run: a coin, the points, the
    loop signal with the crossing freight train, a second coin and the finish
    barrier."""
    line = YARD_LINE + [[-2570, 0.3, 20], [-2550, 1, 80], [-2550, 1, 140]]
    main = [[-2550, 1, 140], [-2540, 1.5, 240], [-2515, 3, 330], [-2500, 4, 420], [-2500, 4, 900]]
    branch = [[-2550, 1, 140], [-2562, 1, 230], [-2580, 1, 290]]
    other, other_end = passing_train("FreightTrain", (-2490, 5, 420), (-2490, 5, 820), 22)
    return crane_level(15, line, [
        crash("YardEnd", (-2890, 1, 0)) | {"rotation": [0, 90, 0]},
        coin("Coin1", (-2550, 2, 60)),
        zone("Junction", "Pathcontrollers", (-2550, 2, 112), (10, 6, 50),
             fields={"LeftPath": "../../Branch", "CenterPath": "../../Through", "RightPath": "../../Through",
                     "Trainbutton": JB, "leftrightimageonff": TRAIN_HUD + "/ChooseNow"}),
        crash("BranchEnd", (-2580, 2, 286)),
        rail("Loop", [[-2490, 4, 400], [-2490, 4, 900]]),
        signal_post((-2500, 4, 520)),
        signal_zone("LoopSignal", (-2500, 5, 492), 16,
                    {"trainai": "../../FreightTrain", "left2": "../../RouteLoop", "center": "../../RouteMain",
                     "Delaytime": 6}, "../Signal"),
        other, other_end,
        box("RouteLoop", (-2495, 4.1, 520), (1, 0.2, 6), "SignalYellow", active=False),
        box("RouteMain", (-2500, 4.1, 530), (1, 0.2, 6), "SignalGreen"),
        coin("Coin2", (-2500, 5, 580)),
        finish_barrier("FinishBarrier", (-2500, 5, 680)),
        crash("EndBuffer", (-2500, 5, 820)),
    ], branches=[rail("Through", main), rail("Branch", branch, active=False)])


def crane_setup():
    """Newcargolevels entry of every crane level: the crane camera and two buffer
    stops on the loading track, one ahead of the locomotive and one behind the
    wagon. All go at the hand-over, when the train camera takes over: until the
    container is loaded the train's panel is on screen, and the stops keep the
    train under the crane (and off the run's finish) however the slider is moved."""
    x, y, z = CRANE_START
    stops = [box("StopAhead", (x + 8.6, 1.2, z), (3.2, 1.6, 0.8), "SignalRed",
                 components=[comp("BoxCollider", size=[1, 1, 1])]),
             box("StopBehind", (x - 34, 1.2, z), (3.2, 1.6, 0.8), "SignalRed",
                 components=[comp("BoxCollider", size=[1, 1, 1])])]
    return {"name": "CraneSetup", "active": False, "children": [yard.crane_camera()] + stops}


BUILDERS = {3: level3, 5: level5, 6: level6, 8: level8, 10: level10, 12: level12, 14: level14, 15: level15}


# --- HUD and panels ------------------------------------------------------------------------------

# Each level's end of the train run: the goods dock's stop zone or the finish barrier.
STOPS = [f"{S}/Levels/Level{n}/FinishStop/Zone" for n in (3, 6, 12, 14)] + [
    f"{S}/Levels/Level{n}/FinishBarrier/Zone" for n in (8, 10, 15)] + [L5 + "/Run/FinishBarrier/Zone"]


def hud():
    TB = "TrainButtons"
    # The HUD and its groups cover the screen exactly, so controls anchored to its
    # corners stay inside the picture at every window shape.
    return {"name": "HUD", "active": False,
            "components": [fill(), comp("DemoUI_v3", maxSpeedSlider=TB + "/SpeedSlider", Forwardbtn=TB + "/Forward",
                                        backwordbtn=TB + "/Reverse", Tanker=S + "/CabRig", Scriptacs2=M),
                           comp("DrivingReadout", speedText=TB + "/SpeedReadout", stopText=TB + "/StopDistance",
                                stops=STOPS, marker=S + "/StopMarker", markerInside=S + "/StopMarker/Inside",
                                markerOutside=S + "/StopMarker/Outside", overshoot=TB + "/PassedStop")],
            "children": [
                {"name": "OrbitTouch", "active": False, "components": [stretch(), comp("DragArea")]},
                # The train's own controls and readouts, hidden by the scene: the train
                # levels show them at start, the crane levels only once the container
                # is on the wagon, so the crane part shows no train controls.
                {"name": TB, "active": False, "components": [fill()], "children": [
                    *cab_buttons(H),
                    {"name": "SpeedSlider", "components": [rect((-120, 0), (90, 600), (1, 0.5)),
                        comp("Slider", minValue=0, maxValue=120, value=0, direction=2,
                             onValueChanged=[call("SliderSpeedbtnfunc")]),
                        keys("speed")]},
                    # The driving readouts (the HUD's DrivingReadout).
                    label("SpeedReadout", "0 km/h", (1, 0.5), (-120, 350), (260, 70), font=40),
                    label("StopDistance", "", (0.5, 1), (0, -150), (800, 60), font=38),
                    label("PassedStop", "Past the stop: stop, press REV and back into it", (0.5, 1), (0, -235),
                          (1200, 80), font=40, active=False),
                    label("SpeedHint", "Slide up to drive", (1, 0.5), (-380, 0), (400, 100), active=False),
                    {"name": "JunctionButtons",
                     "components": [fill(), comp("Leftrightbuttontrain", greenleft="./GreenLeft",
                                                    greenright="./GreenRight", leftbtnmat="./LeftButton",
                                                    rightbtnmat="./RightButton")],
                     "children": [
                         hud_button("LeftButton", (0.5, 0), (-100, 330), (160, 120), "button", "LEFT",
                                    key="junction_left", onClick=[bind(JB, "Leftrightbuttontrain", "lefttraindir")]),
                         hud_button("RightButton", (0.5, 0), (100, 330), (160, 120), "button", "RIGHT",
                                    key="junction_right", onClick=[bind(JB, "Leftrightbuttontrain", "Righttraindir")]),
                         label("GreenLeft", "<", (0.5, 0), (-100, 440), (100, 80), active=False),
                         label("GreenRight", ">", (0.5, 0), (100, 440), (100, 80), active=False)]},
                    label("ChooseNow", "Choose the route", (0.5, 0), (0, 530), (500, 80), active=False),
                ]},
                *flow_buttons(H, call, cmd),
                hud_button("Play", (0.5, 0), (0, 140), (300, 130), "button", "GO", active=False,
                           onClick=[call("Thirdpersonoff")]),
                hud_button("GateButton", (0.5, 0), (300, 140), (260, 110), "button", "OPEN GATE", active=False,
                           onClick=[call("btnopentraingate")]),
                label("LevelText", "3", (0.5, 1), (-120, -80), (200, 80), font=48),
                label("ScoreText", "0", (0.5, 1), (120, -80), (200, 80), font=48),
                label("BrakeHint", "Brake now", (1, 0), (-330, 300), (400, 100), active=False),
                label("CameraHint", "Try the camera button", (0, 1), (300, -220), (500, 100), active=False),
                label("CameraHint2", "Drag to look around", (0, 1), (300, -300), (500, 100), active=False),
                label("ReverseHint", "Press REV to back up", (0, 0), (140, 300), (420, 100), active=False),
                label("ReverseSpeedHint", "Slide up to back onto the wagon", (1, 0.5), (-420, 120), (480, 100),
                      active=False),
            ]}


def yard_controls():
    """The vehicle levels' pedals and steering and the crane levels' buttons."""
    return [yard.car_controls(M), yard.crane_buttons(M)]


def overlay():
    return {"name": "Overlay", "components": [stretch()], "children": [
        panel("Complete", "Level complete", [("Home", "HOME", {"onClick": [cmd("Home")]}),
                                             ("Restart", "RETRY", {"onClick": [cmd("Restart")]}),
                                             ("Next", "NEXT", {"onClick": [cmd("Next")]})]),
        panel("Failed", "Level failed", [("Home", "HOME", {"onClick": [cmd("Home")]}),
                                         ("Restart", "RETRY", {"onClick": [cmd("Restart")]})]),
        panel("PausePanel", "Paused", [("Home", "HOME", {"onClick": [cmd("Home")]}),
                                       ("Restart", "RETRY", {"onClick": [cmd("Restart")]}),
                                       ("Resume", "RESUME", {"onClick": [cmd("Resume")], "key": "pause"})]),
        panel("CarPause", "Paused", [("Home", "HOME", {"onClick": [cmd("Home")]}),
                                     ("Resume", "RESUME", {"onClick": [cmd("Resumecar")]})]),
        panel("Loading", "Loading...", []),
        panel("RateUs", "Enjoying the ride?", [("Rate", "RATE", {"onClick": [cmd("Rateus")]}),
                                               ("Later", "LATER", {"onClick": [cmd("Laternow")]})]),
        panel("TrafficNotice", "Traffic manager mode is open", [
            ("Play", "PLAY", {"onClick": [call("TMfunc", "int", intValue=0)]}),
            ("Close", "LATER", {"onClick": [call("TMplaybackbtn")]})]),
        panel("CarPanel", "Park both vehicles", [("Ok", "OK", {"onClick": [cmd("Carpanels")]})]),
        hud_button("CarButton", (1, 1), (-140, -90), (220, 110), "button", "HELP", active=False),
        label("LineBusy", "Line busy - stop!", (0.5, 1), (0, -235), (700, 100), 48, active=False),
        label("RedNotice", "RED SIGNAL", (0.5, 1), (0, -340), (500, 90), 48, active=False),
        label("GreenNotice", "GREEN - go on", (0.5, 1), (0, -340), (500, 90), 48, active=False),
        {"name": "Fade", "active": False,
         "components": [stretch(), comp("Image", sprite="white", color=[0, 0, 0, 0.6])]},
        {"name": "FadeCargo", "active": False,
         "components": [stretch(), comp("Image", sprite="white", color=[0, 0, 0, 0.6])]},
        {"name": "Effects", "children": [
            {"name": "Confetti1", "active": False, "components": [comp("ParticleEffect")]},
            {"name": "Confetti2", "active": False, "components": [comp("ParticleEffect")]}]},
    ]}


def manager():
    starts = {n: f"{S}/Starts/LocoStart{n}" for n in BUILT}
    wagons = {n: f"{S}/Starts/WagonStart{n}" for n in BUILT}
    # The crane levels' wagon keeps its front half free for the container.
    cargo = {3: loads(3, 3), 5: loads(5, 2), 6: loads(6, 4), 8: loads(8, 3)}
    cargo.update({n: loads(n, 2) for n in CRANE_LEVELS})
    yards = {n: f"{S}/Yards/Yard{n}" for n in VEHICLE_LEVELS}
    yards.update({n: f"{S}/CraneSetup" for n in CRANE_LEVELS})
    fields = {f"Cargo{k}": per_level({n: cargo[n].get(f"Cargo{k}") for n in BUILT}) for k in range(1, 5)}
    return {"name": "Manager", "components": [comp("Gamemanagers",
        levels=[f"{S}/Levels/Level{n}" for n in range(1, CAREER + 1)],
        Locopos=per_level(starts), wagonspos=per_level(wagons), **fields,
        Starttcolliderdetect=per_level({5: L5 + "/Run"}),
        Miniindicator=per_level({5: L5 + "/Guide"}),
        backcolliders=per_level({5: L5 + "/BackBlock"}),
        levelwisescroe=[REWARD.get(n, 0) for n in range(1, CAREER + 1)],
        wagonapart=[1 if n == 5 else 0 for n in range(1, CAREER + 1)],
        Newcargolevels=[yards.get(n) for n in range(6, CAREER + 1)],
        Levels=levels_table(),
        trainmodels=[f"{LOCO}/Models/Model{i}" for i in range(4)],
        gameplaypanel=[O + "/Complete", O + "/Failed", O + "/PausePanel", O + "/Loading"],
        rateuspanel=O + "/RateUs",
        Locomotive=LOCO, wagon=TRAIN + "/Wagon",
        cameraaon=S + "/TrainCamera", inputtouchcampanel=H + "/OrbitTouch",
        carcamera=S + "/CarCamera", carcanvas=S + "/UI/CarHUD", traincanvas=H, envirom=S + "/YardEnvironment",
        liftercam=S + "/CraneSetup/CraneCamera", containerlifterbtn=S + "/UI/CraneButtons", traincontainerbtn=H + "/TrainButtons",
        pausedpanel=O + "/CarPause", TrafficManagerPlayNotification=O + "/TrafficNotice", Nextbtn=O + "/Complete/Next",
        carpanel=O + "/CarPanel", carbutton=O + "/CarButton",
        fadeinfadeoutpanel=O + "/Fade", fadeinfadeoutpanelcargo=O + "/FadeCargo",
        Tut=L5 + "/Briefing/Tut",
        Tutpanel1=TRAIN_HUD + "/SpeedHint", Tutpanel2=H + "/BrakeHint", Tutpanel3=H + "/CameraHint",
        Tutpanel4=H + "/ReverseHint", Tutpanel5=H + "/CameraHint2", Tutpanel6=H + "/ReverseSpeedHint",
        Forwardbtn=H + "/TrainButtons/Forward", Gmplaybtn=H + "/Play", gateopenbtn=H + "/GateButton",
        pickupcontainblue=S + "/UI/CraneButtons/PickUp", pickupcontaingreen=S + "/UI/CraneButtons/SetDown",
        speed1xbtn=H + "/Speed1x", speed2xbtn=H + "/Speed2x", Raceslidenew=TRAIN_HUD + "/SpeedSlider",
        leveltext=H + "/LevelText", scoretext=H + "/ScoreText", Musicaudio=S + "/Audio/Music")]}


def scene():
    levels = [BUILDERS[n]() if n in BUILDERS else level_root(n, []) for n in range(1, CAREER + 1)]
    markers = [{"name": "LocoStart3", "position": [0, 0.5, 0]}, {"name": "WagonStart3", "position": [0, 0.5, -15]},
               {"name": "LocoStart5", "position": [0, 0.5, 0]}, {"name": "WagonStart5", "position": [0, 0.5, -40]}]
    for n in VEHICLE_LEVELS:
        markers += [{"name": f"LocoStart{n}", "position": [0, 0.5, 0]},
                    {"name": f"WagonStart{n}", "position": [0, 0.5, -15]}]
    x, y, z = CRANE_START
    for n in CRANE_LEVELS:
        markers += [{"name": f"LocoStart{n}", "position": [x, y, z], "rotation": [0, 90, 0]},
                    {"name": f"WagonStart{n}", "position": [x - 15, y, z], "rotation": [0, 90, 0]}]
    return {"name": "Secondscene", "children": [
        {"name": "Sun", "rotation": [50, 30, 0], "components": [comp("Light", type=0, intensity=1.1)]},
        {"name": "Ground", "position": [0, -0.6, 300], "scale": [1200, 1, 1600],
         "components": [comp("Renderer", mesh="plane", sharedMaterial="Ground")]},
        {"name": "Levels", "children": levels},
        {"name": "Starts", "children": markers},
        {"name": "Trains", "children": [{"prefab": "CargoTrain", "name": "CargoTrain"}]},
        {"name": "CabRig", "components": [comp("Tankertrainman", Campos=LOCO + "/CamPivot", Startpos=LOCO + "/StartPos",
                                               frontpos=LOCO + "/FrontPos", interioronff=LOCO + "/Interior")]},
        {"name": "TrainCamera", "position": [20, 8, -20],
         "components": [comp("Camera", farClipPlane=1500, fieldOfView=60),
                        comp("SmoothFollowCamera", target=LOCO + "/CamPivot", targetTag="Trainnum", distance=15,
                             height=5),
                        comp("Came", enabled=False),
                        comp("CameraFar"), comp("AudioListener")]},
        {"name": "CarCamera", "active": False, "position": [40, 5, -22],
         "components": [comp("Camera", farClipPlane=800, fieldOfView=60, depth=1),
                        comp("VehicleCamera", distance=9, height=4.5, lookHeight=1.2)]},
        # The yard set-ups stand outside the level roots: the manager shows a
        # level's set-up, and looks its lorries up, before it shows the level.
        {"name": "Yards", "children": [lorry_yard(6, ([], [])), lorry_yard(8, ([0, 14, 28], [4, 22]))]},
        crane_setup(),
        yard_environment(),
        stop_marker(),
        {"name": "Audio", "children": [
            {"name": "Music", "components": [comp("AudioSource", clip="music_cargo", loop=True)]},
            {"name": "Finish", "components": [comp("AudioSource", playOnAwake=False)]}]},
        {"name": "UI", "components": [comp("Canvas"), stretch()], "children": [hud()] + yard_controls() + [overlay()]},
        manager(),
        # F9 saves a screenshot.
        {"name": "Screenshots", "components": [{"type": "TakeScreenshot"}]},
    ]}


def write(out):
    out.prefab("CargoTrain", train_prefab())
    out.scene("Secondscene", scene())
