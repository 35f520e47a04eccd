"""The passenger career (scenes/SampleScene.json) and its prefabs PassengerTrain and
PassengerWalker. build.py runs this.

Every level starts at the shared boarding platform at the origin, heading +z; only
the chosen level's root is active, so the levels may overlap in space.
"""
import copy

import driven_train
import world
from career import CAREER, levels_table
from kit import bind, comp, fill, hud_button, keys, label, rail, rect, stretch

S = "/SampleScene"
M = S + "/Manager"
LOCO = S + "/Trains/Train0/Locomotive"
def cmd(text):
    return bind(M, "GameManager", "GameplayController", "string", stringValue=text)


def call(method, kind="none", **value):
    return bind(M, "GameManager", method, kind, **value)


def panel(name, title, buttons, active=False, extra=()):
    children = [label("Title", title, pos=(0, 180), size=(900, 120), font=64)] + list(extra)
    x = -(len(buttons) - 1) * 150
    for i, (bname, text, bindings) in enumerate(buttons):
        children.append(hud_button(bname, (0.5, 0.5), (x + 300 * i, -160), (260, 110), "button", text, **bindings))
    return {"name": name, "active": active,
            # Opaque: nothing beneath a panel shows through it.
            "components": [stretch(), comp("Image", sprite="white", color=[0.05, 0.07, 0.1, 1.0])],
            "children": children}


def box(name, pos, size, material, rot=(0, 0, 0), active=True, tag=None, components=(), children=()):
    node = {"name": name, "position": list(pos), "rotation": list(rot), "scale": list(size), "active": active,
            "components": [comp("Renderer", mesh="box", sharedMaterial=material)] + list(components)}
    if tag: node["tag"] = tag
    if children: node["children"] = list(children)
    return node


def modelled(name, pos, model, fallback="box", material="Default", rot=(0, 0, 0), active=True):
    """A model from assets/models/ at its own size, its origin on the ground at pos."""
    return {"name": name, "position": list(pos), "rotation": list(rot), "active": active,
            "components": [comp("Renderer", mesh=fallback, sharedMaterial=material, model=model)]}


def undrawn(node):
    """Turns the drawing of an object off (its Renderer), keeping it and its children;
    a model drawn by a child stands in for it."""
    for c in node["components"]:
        if c["type"] == "Renderer":
            c["enabled"] = False
    return node


def model_child(model, material="Default", pos=(0, 0, 0), yaw=0, parent_scale=(1, 1, 1), name="Model",
                active=True, fit=(1, 1, 1)):
    """A child drawing a model at its own size (or stretched by `fit`, in the model's
    axes) under an object that may be scaled (a box drawn to its size): the child
    undoes the parent's scale. `pos` is in metres from the parent's origin, `yaw` a
    quarter turn or a half (the scale is undone along the turned axes)."""
    sx, sy, sz = parent_scale
    if yaw % 180:
        sx, sz = sz, sx
    n = {"name": name, "position": [round(v / k, 4) for v, k in zip(pos, parent_scale)],
         "components": [comp("Renderer", mesh="box", sharedMaterial=material, model=model)]}
    if yaw:
        n["rotation"] = [0, yaw, 0]
    scale = [round(f / k, 5) for f, k in zip(fit, (sx, sy, sz))]
    if scale != [1, 1, 1]:
        n["scale"] = scale
    if not active:
        n["active"] = False
    return n


def wheelsets(pos=(0, 0, 0), parent_scale=(1, 1, 1), name="Wheelsets"):
    """The four wheelsets under a car model whose origin (the rail top) is at `pos`,
    where its bogies hold them (trains.py's axles), under an object that may be scaled."""
    group = model_child(None, pos=pos, parent_scale=parent_scale, name=name)
    group.pop("components")
    group["children"] = [{"name": f"Wheel{i + 1}", "position": [0, 0.45, z], "rotation": [0, 0, 90],
                          "scale": [0.9, 1.5, 0.9],
                          "components": [comp("Renderer", mesh="cylinder", sharedMaterial="Rail",
                                              model="trains/wheelset.glb")]}
                         for i, z in enumerate((5.0, 3.0, -3.0, -5.0))]
    return group


def zone(name, kind, pos, size, rot=(0, 0, 0), fields=None, visible=None, children=()):
    """A trigger under its own parent (the platform stop and the barrier remove the parent)."""
    z = {"name": "Zone", "components": [comp("BoxCollider", isTrigger=True, size=list(size)),
                                        comp(kind, **(fields or {}))]}
    kids = [z] + list(children)
    if visible:
        kids.append(visible)
    return {"name": name, "position": list(pos), "rotation": list(rot), "children": kids}


def coin(name, pos):
    badge = label("Badge", "+100", size=(200, 80))
    return zone(name, "Score", pos, (6, 6, 4), fields={"score": "../Badge"},
                visible=box("Coin", (0, 2.5, 0), (1.2, 1.2, 0.2), "SignalYellow"),
                children=[{"name": "Badge", "active": False, "position": [0, 4, 0],
                           "components": [comp("Renderer", mesh="sphere", sharedMaterial="SignalYellow")]}])


PLATFORM_MODELS = (80,)  # the lengths tools/art/scenery.py models


def platform(name, centre, length):
    """The platform, modelled with its canopy where a model of its length exists."""
    if length not in PLATFORM_MODELS:
        return box(name, centre, (4, 1, length), "Platform")
    x, y, z = centre
    return modelled(name, (x, y - 0.5, z), f"station/platform_{length}.glb", material="Platform")


def platform_stop(pos, length=70):
    x, y, z = pos
    return [
        platform("Platform", (x + 5.5, y + 0.5, z), length + 10),
        # the station building behind the platform, its front to the line
        modelled("StationBuilding", (x + 11.2, y, z - 12), "buildings/station.glb", material="Sign"),
        zone("PlatformStop", "Levelcom", (x, y + 1.5, z), (6, 4, length),
             visible=box("Marker", (0, 3.5, length / 2), (6, 0.3, 0.3), "Zone")),
    ]


OV = S + "/UI/Overlay"


def arm(name, pos, size):
    """A barrier arm, drawn from the banded arm model made in the unit box."""
    a = box(name, pos, size, "SignalRed")
    a["components"][0]["fields"]["model"] = "signals/barrier_arm.glb"
    return a


def signal_post(pos, name="Signal"):
    """Post, barrier and the two lamps, beside the line at pos."""
    x, y, z = pos
    return {"name": name, "position": [x - 4, y, z], "children": [
        modelled("Post", (0, 0, 0), "signals/signal.glb", material="Sign"),
        {"name": "Barrier", "position": [2, 1.2, 0],
         "components": [comp("Animator", parameters=["Barrierdown", "Barrierup"])],
         "children": [arm("Arm", (0, 0, 0), (6, 0.3, 0.3))]},
        # the arm turns about its end over this post
        modelled("BarrierPost", (-1, 0, 0.35), "signals/barrier_post.glb", material="Sign"),
        modelled("Red", (0, 6.4, 0), "signals/lamp_red.glb", material="SignalRed", active=False),
        modelled("Green", (0, 5.6, 0), "signals/lamp_green.glb", material="SignalGreen"),
    ]}


def signal_zone(name, kind, pos, length, fields, post):
    sig = {"Singnalanim": f"../{post}/Barrier", "redlight": f"../{post}/Red", "greenlight": f"../{post}/Green",
           "busypanel": OV + "/LineBusy", "RedSignalUI": OV + "/RedNotice", "GreenSignalUI": OV + "/GreenNotice"}
    sig.update(fields)
    return zone(name, kind, pos, (10, 6, length), fields=sig)


def vehicle(name, start, end, speed, material="Livery2", model="vehicles/car.glb"):
    """Something driven straight from start to end (Movement does not turn it): the
    model faces the way it goes, its wheels 0.5 under the object's origin."""
    heading = 90 if end[0] > start[0] else -90 if end[0] < start[0] else 0 if end[2] >= start[2] else 180
    return {"name": name, "position": list(start), "active": False,
            "components": [comp("Renderer", enabled=False, mesh="box", sharedMaterial=material),
                           comp("Movement", target=f"../{name}End", speed=speed)],
            "children": [model_child(model, material, (0, -0.5, 0), heading)] if model else []}, \
           {"name": f"{name}End", "position": list(end)}


EXPRESS = ("trains/express_loco.glb", "trains/express_coach.glb", "trains/express_coach.glb")
FREIGHT = ("trains/freight_loco.glb", "wagons/van.glb", "wagons/tank.glb")


def passing_cars(scale, material, rail_below=0.75, models=EXPRESS):
    """A passing train drawn over its box (`scale`, 40 m long): a locomotive and two
    cars, their origins on the rail `rail_below` under the box's centre."""
    out = []
    for i, (model, z) in enumerate(zip(models, (13.0, -1.6, -16.2))):
        out.append(model_child(model, material, (0, -rail_below, z), parent_scale=scale, name=f"Car{i}"))
        out.append(wheelsets((0, -rail_below, z), scale, name=f"Wheels{i}"))
    return out


def scenery(n, children):
    """Houses and trees beside the level's first line, away from the rails."""
    line = next((c for c in children if c.get("tag") == "Rails"), None)
    if not line:
        return []
    pts = line["components"][0]["fields"]["points"]
    out = []
    for i, (a, b) in enumerate(zip(pts, pts[1:])):
        for t in (0.25, 0.75):
            x = a[0] + (b[0] - a[0]) * t
            y = a[1] + (b[1] - a[1]) * t
            z = a[2] + (b[2] - a[2]) * t
            side = 1 if (i + n) % 2 else -1
            if (i + int(t * 4)) % 2:
                # its front (-x in the model) towards the line
                out.append(modelled(f"House{i}_{int(t * 4)}", (x + side * 28, y, z), "buildings/house.glb",
                                    material="Sign", rot=(0, 0 if side > 0 else 180, 0)))
            else:
                out.append(modelled(f"Tree{i}_{int(t * 4)}", (x - side * 22, y, z), "nature/tree.glb",
                                    fallback="capsule", material="Ground"))
                # a boulder or two at the trees' feet
                out.append(modelled(f"Rock{i}_{int(t * 4)}", (x - side * 17, y, z + 6),
                                    "nature/rock_a.glb" if i % 2 else "nature/rock_b.glb", fallback="sphere",
                                    material="Ballast", rot=(0, 47 * i, 0)))
    return [{"name": "Scenery", "children": out}]


def boat(name, start, end, speed):
    """A boat that crosses only while its signal is red (the signal enables its mover)."""
    # the hull's waterline at the canal's surface, its bow the way it goes
    heading = 90 if end[0] > start[0] else -90
    return {"name": name, "position": list(start),
            "components": [comp("Renderer", enabled=False, mesh="box", sharedMaterial="Livery0"),
                           comp("Movement", enabled=False, target=f"../{name}End", speed=speed)],
            "children": [model_child("boats/boat.glb", "Livery0", (0, -0.5, 0), heading)]}, \
        {"name": f"{name}End", "position": list(end)}


def level_root(n, children):
    return {"name": f"Level{n}", "active": False,
            "children": children + scenery(n, children) + world.passenger_level(n, children)}


# --- the levels -------------------------------------------------------------------------
LEAD_IN = [[0, 0, -90], [0, 0, 0], [0, 0, 120]]


def level1():
    line = LEAD_IN + [[6, 0.5, 200], [22, 1.5, 270], [30, 2, 330], [30, 2, 620]]
    return level_root(1, [rail("Line", line)] + platform_stop((30, 2, 470)) + [
        zone("SpeedSign", "Slowdown", (30, 3, 380), (8, 6, 4), fields={"score": "../Sign"},
             children=[box("Sign", (-5, 3, 0), (0.3, 2.5, 2.5), "Sign", active=False)]),
    ])


def level2():
    line = LEAD_IN + [[-8, 1, 220], [-30, 3, 320], [-40, 3.5, 400], [-40, 3.5, 760]]
    car1, end1 = vehicle("Car1", (-70, 4, 470), (-10, 4, 470), 8)
    car2, end2 = vehicle("Car2", (-10, 4, 476), (-70, 4, 476), 6, "Livery3")
    return level_root(2, [rail("Line", line)] + platform_stop((-40, 3.5, 600)) + [
        box("Road", (-40, 3.45, 473), (80, 0.1, 12), "Road"),
        signal_post((-40, 3.5, 455)),
        signal_zone("CrossingSignal", "Signalcont", (-40, 4.5, 420), 20,
                    {"vehicle1": "../../Car1", "vehicle2": "../../Car2"}, "../Signal"),
        car1, end1, car2, end2,
        zone("BrakeHint", "Barkeindicatore", (-40, 4.5, 540), (8, 6, 4)),
    ])


COMMON = [[0, 0, -90], [0, 0, 0], [0, 0, 100]]
JB = S + "/UI/HUD/JunctionButtons"


def junction_zone(left, center, right):
    """The choice is read while the locomotive runs through this zone, before the points at z = 100."""
    return zone("Junction", "Pathcontrollers", (0, 1, 70), (10, 6, 56),
                fields={"LeftPath": left, "CenterPath": center, "RightPath": right, "Trainbutton": JB,
                        "leftrightimageonff": S + "/UI/HUD/ChooseNow"})


def level4():
    left = [[0, 0, 100], [-6, 0.5, 200], [-24, 2, 300], [-40, 3, 400], [-40, 3, 700]]
    center = [[0, 0, 100], [0, 0, 250], [0, 0, 340]]
    right = [[0, 0, 100], [6, 0, 200], [14, 0, 260]]
    return level_root(4, [
        rail("Common", COMMON), rail("Left", left, active=False), rail("Center", center),
        rail("Right", right, active=False),
        junction_zone("../../Left", "../../Center", "../../Right"),
        coin("Coin1", (0, 1, 20)), coin("Coin2", (-40, 4, 450)), coin("Coin3", (-40, 4, 520)),
        zone("DeadEnd", "Singledect", (0, 1, 320), (8, 6, 4),
             visible=box("Buffer", (0, 1, 3), (6, 2, 1), "SignalRed")),
        zone("DeadEnd2", "Singledect", (14, 1, 255), (8, 6, 4)),
        zone("FinishBarrier", "Levupbarrier", (-40, 4, 620), (8, 6, 4),
             visible=box("Bar", (0, 1.5, 0), (8, 0.4, 0.4), "SignalRed")),
    ])


def driver(n, pos, yaw, first=None, second=None, third=None, input_on=True, cam_parent="../WalkCamera"):
    """The walking driver of level n with its goal arrays (only entry n - 1 is read)."""
    def per_level(ref):
        return [ref if k == n else None for k in range(1, CAREER + 1)]
    return {"name": "Driver", "position": list(pos), "rotation": [0, yaw, 0],
            # drawn by the figure, its feet at the capsule's foot
            "children": [model_child("people/walking.glb", "Livery1", (0, -1, 0), name="Figure")],
            "components": [comp("Renderer", enabled=False, mesh="capsule", sharedMaterial="Livery1"),
                           comp("Rigidbody", useGravity=False, constraints=56),
                           comp("CapsuleCollider"),
                           comp("ThirdPersonWalker", camera=cam_parent),
                           comp("WalkerInput", enabled=input_on),
                           comp("Thirdpersontracker", firstcollider=per_level(first),
                                Secondcollider=per_level(second), Thirdcollider=per_level(third))]}


def goal(name, tag, pos, active=True, children=()):
    return {"name": name, "tag": tag, "position": list(pos), "active": active,
            "components": [comp("BoxCollider", isTrigger=True, size=[2.5, 3, 2.5]),
                           comp("Renderer", mesh="cylinder", sharedMaterial="Zone")],
            "children": list(children)}


def walk_pad():
    """The on-screen walking controls: four arrows that hold the walker's axes (W A S D
    find the same buttons). Its own canvas, in front of the fade panel."""
    def arrow(name, sprite, pos, axis, value):
        return {"name": name, "components": [rect(pos, (150, 150), (0, 0)),
                                             comp("Image", sprite=sprite, color=[1, 1, 1, 0.85]),
                                             comp("AxisButton", axisName=axis, axisValue=value),
                                             keys(axis=(axis, value))]}
    return {"name": "WalkPad", "components": [comp("Canvas", sortOrder=2), stretch()], "children": [
        arrow("Forward", "forward", (330, 400), "Vertical", 1),
        arrow("Back", "reverse", (330, 150), "Vertical", -1),
        arrow("Left", "arrow_left", (170, 275), "Horizontal", -1),
        arrow("Right", "arrow_right", (490, 275), "Horizontal", 1),
        label("Hint", "Walk with the arrows or W A S D", (0, 0), (330, 560), (640, 80), font=32)]}


def walk_camera(name, target):
    return {"name": name, "components": [comp("Camera", depth=1, farClipPlane=800),
                                         comp("WalkerCamera", target=target)]}


def level7():
    line = LEAD_IN + [[10, 1, 220], [30, 2, 320], [30, 2, 640]]
    L = f"{S}/Levels/Level7"
    return level_root(7, [rail("Line", line)] + platform_stop((30, 2, 480)) + [
        zone("CameraHint", "Cameraswit", (0, 1, 100), (8, 6, 4)),
        # The driver fetches the ticket at the booth, then walks back to the cab door.
        # He and his controls are the scene manager's walking group: it shows them when
        # the instructions close and hides them once he is back in the cab.
        {"name": "Walk", "active": False, "children": [
            driver(7, (9, 1.5, -30), 0, first=L + "/Ticket", second=L + "/Back",
                   cam_parent=L + "/Ticket/WalkCamera"),
            walk_pad()]},
        goal("Ticket", "Firstcollider", (9, 1.5, -18), children=[walk_camera("WalkCamera", L + "/Walk/Driver")]),
        goal("Back", "Secondcollider", (3.5, 1.5, 2), active=False,
             children=[walk_camera("WalkCamera2", L + "/Walk/Driver")]),
        {"name": "Pose", "position": [9, 1.5, -14], "rotation": [0, -19, 0]},
        undrawn(box("Booth", (11, 2, -18), (1.5, 3, 2), "Sign", children=[
            model_child("buildings/ticket_booth.glb", "Sign", (0, -1.5, 0), parent_scale=(1.5, 3, 2))])),
    ])


def level13():
    line = LEAD_IN + [[-6, 0.5, 220], [-18, 1.5, 300], [-18, 1.5, 620]]
    L = f"{S}/Levels/Level13"
    return level_root(13, [rail("Line", line),
        platform("Platform", (-12.5, 2, 480), 80),
        zone("BrakeHint", "Barkeindicatore", (-18, 2.5, 420), (8, 6, 4)),
        # A lifting bridge over the canal beside the line closes while the boats pass.
        signal_post((-18, 1.5, 330)),
        signal_zone("BridgeSignal", "Pullsignal", (-18, 2.5, 300), 16,
                    {"shipanim": "../../Bridge", "car1": "../../Boat1", "car2": "../../Boat2",
                     "pathon": "../../TowpathOn", "pathoff": "../../TowpathOff"}, "../Signal"),
        box("Canal", (-60, 0.2, 340), (80, 0.2, 14), "Water"),
        {"name": "Bridge", "position": [-60, 1.5, 340],
         "components": [comp("Animator", parameters=["Shippullopen", "Shippullclose"])],
         "children": [undrawn(box("Deck", (0, 0, 0), (4, 0.4, 16), "Sleeper", children=[
             model_child("bridges/bridge_deck.glb", "Sleeper", parent_scale=(4, 0.4, 16))])),
             modelled("Frame", (0, 0, 0), "bridges/bridge_frame.glb", material="Rail")]},
        *boat("Boat1", (-95, 0.8, 337), (-25, 0.8, 337), 4),
        *boat("Boat2", (-25, 0.8, 343), (-95, 0.8, 343), 3),
        box("TowpathOn", (-60, 0.35, 330), (80, 0.1, 2), "Road"),
        box("TowpathOff", (-60, 0.35, 350), (80, 0.1, 2), "Road"),
        # Standing at the station, the driver may get out; he, his camera and his
        # controls appear with the exit goal, and he walks into it.
        zone("Station", "StopReveal", (-18, 2.5, 480), (8, 6, 80), fields={"reveal": S + "/UI/HUD/GetOut"}),
        goal("Exit", "Thirdcollider", (-13, 3, 472), active=False, children=[
            driver(13, (0, 0, 8), 180, third=L + "/Exit", input_on=True, cam_parent=L + "/Exit/WalkCamera"),
            walk_camera("WalkCamera", L + "/Exit/Driver"),
            walk_pad()]),
    ])


def level9():
    line = LEAD_IN + [[-10, 1, 230], [-20, 2, 300], [-20, 2.5, 700]]
    passing = [[-30, 2, 200], [-30, 2.5, 700]]
    other, other_end = vehicle("OtherTrain", (-30, 3, 200), (-30, 3, 700), 25, "Livery1", model=None)
    other["scale"] = [3, 4, 40]
    other["children"] = passing_cars(other["scale"], "Livery1")
    return level_root(9, [rail("Line", line), rail("PassingLine", passing)] + platform_stop((-20, 2.5, 560)) + [
        signal_post((-20, 2.5, 330)),
        signal_zone("PassingSignal", "Trainsignal", (-20, 3.5, 300), 16,
                    {"trainai": "../../OtherTrain", "left2": "../../RouteLeft", "center": "../../RouteCenter",
                     "Delaytime": 10, "Scriptacs12": M}, "../Signal"),
        other, other_end,
        box("RouteLeft", (-25, 2.6, 330), (1, 0.2, 6), "SignalYellow", active=False),
        box("RouteCenter", (-20, 2.6, 340), (1, 0.2, 6), "SignalGreen"),
        zone("SpeedSign", "Slowdown", (-20, 3.5, 420), (8, 6, 4), fields={"score": "../Sign"},
             children=[box("Sign", (-5, 3, 0), (0.3, 2.5, 2.5), "Sign", active=False)]),
        zone("CameraHint", "Cameraswit", (0, 1, 60), (8, 6, 4)),
    ])


def level11():
    center = [[0, 0, 100], [0, 0, 220], [0, 0, 320]]
    left = [[0, 0, 100], [-6, 0, 200], [-14, 0, 260]]
    right = [[0, 0, 100], [6, 0.5, 200], [24, 2, 300], [24, 2, 680]]
    return level_root(11, [
        rail("Common", COMMON), rail("Left", left, active=False), rail("Center", center),
        rail("Right", right, active=False),
        junction_zone("../../Left", "../../Center", "../../Right"),
        undrawn(box("StandingWagon", (0, 2, 272), (3, 4, 14), "Livery3", children=[
            model_child("wagons/van.glb", "Livery3", (0, -2, 0), parent_scale=(3, 4, 14)),
            wheelsets((0, -2, 0), (3, 4, 14))])),
        zone("Crash1", "Singledect", (0, 1, 262), (8, 6, 4)),
        zone("Crash2", "Singledect", (-14, 1, 255), (8, 6, 4)),
        zone("Crash3", "Singledect", (24, 3, 665), (8, 6, 4),
             visible=box("Buffer", (0, 1, 2), (6, 2, 1), "SignalRed")),
    ] + platform_stop((24, 2, 540)))


BUILDERS = {1: level1, 2: level2, 4: level4, 7: level7, 9: level9, 11: level11, 13: level13}
REWARD = {1: 500, 2: 600, 4: 800, 7: 900, 9: 1000, 11: 1200, 13: 1500}


def train_prefab():
    """The lead's driven train with the camera pivot and its two markers on the locomotive."""
    src = copy.deepcopy(driven_train.prefab())
    src["name"] = "PassengerTrain"
    loco = next(c for c in src["children"] if c["name"] == "Locomotive")
    loco["children"] += [
        {"name": "CamPivot", "position": [0, 2.5, 0], "rotation": [0, 125, 0]},
        # The chase camera looks at a point ahead of the nose, so the line ahead and
        # the platform stay in the picture; the cab view sits at the windscreen.
        {"name": "StartPos", "position": [0, 2.5, 12]},
        {"name": "FrontPos", "position": [0, 3.0, 7.4]},
        {"name": "Interior", "active": False,
         "components": [comp("Renderer", mesh="box", sharedMaterial="Default")]},
    ]
    return src


def trains():
    out = []
    for i in range(4):
        order = [f"Livery{(i + k) % 4}" for k in range(4)]
        over = {"": {"active": False, "name": f"Train{i}"}}
        for part in ["Locomotive/Body"] + [f"Coach{c}/Body" for c in range(1, 5)]:
            over[part] = {"TrainModify.TrainMats": order}
        node = {"prefab": "PassengerTrain", "name": f"Train{i}", "overrides": over}
        out.append(node)
    return out


# The passengers' coats, one colour after another.
COATS = ["Livery0", "Livery1", "Livery2", "Livery3", "SignalYellow", "Sign"]


def passengers():
    """The platform at the origin, the eight walkers' templates, their two chains."""
    templates = []
    for s in (1, 2):
        for k in range(1, 5):
            templates.append({"prefab": "PassengerWalker", "name": f"Set{s}Walker{k}",
                              "overrides": {"": {"CivilainMovement.Targetcivi":
                                                 "Targets" if s == 1 else "Targets2"},
                                            "Figure": {"Renderer.sharedMaterial": COATS[(s + k) % len(COATS)]}}})
    chain1 = [{"name": f"A{k}", "tag": "Targets", "position": [7 - k * 0.9, 1.1, -16 + k * 3.5]} for k in range(1, 6)]
    chain2 = [{"name": f"B{k}", "tag": "Targets2", "position": [7 - k * 0.9, 1.1, 16 - k * 3.5]} for k in range(1, 6)]
    spots_in = [{"name": f"In{k}", "position": [8, 1.1, -22 + k * 1.5]} for k in range(4)]
    spots_out = [{"name": f"Out{k}", "position": [8, 1.1, 22 - k * 1.5]} for k in range(4)]
    return {"name": "Boarding", "children": [
        # the modelled platform drawn to the boarding platform's 5 by 70 m
        undrawn(box("Platform", (7, 0.5, 0), (5, 1, 70), "Platform", children=[
            model_child("station/platform_80.glb", "Platform", (0, -0.5, 0), parent_scale=(5, 1, 70),
                        fit=(5 / 4, 1, 70 / 80))])),
        {"name": "Templates", "active": False, "children": templates},
        {"name": "Waypoints", "children": chain1 + chain2},
        {"name": "SpotsIn", "children": spots_in},
        {"name": "SpotsOut", "children": spots_out},
        {"name": "Doors", "children": [
            {"name": "Door1", "components": [comp("Animator", parameters=["Open", "Close"])]},
            {"name": "Door2", "components": [comp("Animator", parameters=["Open", "Close"])]}]},
    ], "components": [comp("Trainmanagers",
        door1="./Doors/Door1", door2="./Doors/Door2",
        door1open="Open", door1close="Close", door2open="Open", door2close="Close",
        camepos=LOCO + "/CamPivot", Startpos=LOCO + "/StartPos", frontpos=LOCO + "/FrontPos",
        interioronff=LOCO + "/Interior",
        **{f"set{s}civilianprefabe{k}": f"./Templates/Set{s}Walker{k}" for s in (1, 2) for k in range(1, 5)},
        civilianposin1="./SpotsIn", civilianposout1="./SpotsOut")]}


def cab_buttons(H):
    """The driving panel's cab controls, bound to the DemoUI_v3 on the HUD `H`; every
    driving scene's panel has the same ones in the same places."""
    return [
        hud_button("Brake", (1, 0), (-330, 130), (200, 200), "pause", "BRAKE", key="brake",
                   onPress=[bind(H, "DemoUI_v3", "Breakup", "bool", boolValue=True)],
                   onRelease=[bind(H, "DemoUI_v3", "Breakup", "bool", boolValue=False)]),
        hud_button("Forward", (0, 0), (140, 130), (180, 180), "forward", "FWD", active=False,
                   key="forward", onClick=[bind(H, "DemoUI_v3", "Forward")]),
        hud_button("Reverse", (0, 0), (140, 130), (180, 180), "reverse", "REV", key="reverse",
                   onClick=[bind(H, "DemoUI_v3", "Backword")]),
        hud_button("Horn", (0, 0), (360, 130), (180, 180), "horn", "HORN", key="horn",
                   onPress=[bind(H, "DemoUI_v3", "Honk", "bool", boolValue=True)],
                   onRelease=[bind(H, "DemoUI_v3", "Honk", "bool", boolValue=False)]),
        hud_button("Lamps", (0, 0), (580, 130), (180, 180), "star", "LAMPS", key="lamps",
                   onClick=[bind(H, "DemoUI_v3", "ToggleLights")]),
    ]


def flow_buttons(H, call, cmd):
    """Pause, the camera button and the fast-forward pair of a driving scene's HUD `H`,
    bound through that scene's manager (`call`, `cmd`)."""
    speed2x = hud_button("Speed2x", (0, 1), (390, -90), (120, 120), "button", "2x",
                         onClick=[call("increaseSpeedfunc"), bind(H + "/Speed2x", "SpeedChangeBtn", "Speedincrease")])
    speed2x["components"].append(comp("SpeedChangeBtn", SpeedNormal="button", Speed2x="star"))
    return [
        hud_button("Pause", (0, 1), (90, -90), (120, 120), "pause", "II", key="pause", onClick=[cmd("Paused")]),
        hud_button("CameraButton", (0, 1), (240, -90), (120, 120), "camera", "CAM", key="camera",
                   onClick=[call("cameraswitchnew")]),
        speed2x,
        hud_button("Speed1x", (0, 1), (390, -90), (120, 120), "button", "1x", active=False,
                   onClick=[call("decreaseSpeedfunc")]),
    ]


def hud():
    H = S + "/UI/HUD"
    # The HUD covers the screen exactly, so controls anchored to its corners stay
    # inside the picture at every window shape.
    return {"name": "HUD", "active": False,
            "components": [fill(), comp("DemoUI_v3", maxSpeedSlider="SpeedSlider", Forwardbtn="Forward", Scriptacs1=M,
                                        backwordbtn="Reverse"),
                           comp("DrivingReadout", speedText="SpeedReadout", stopText="StopDistance",
                                stops=STOPS, marker=S + "/StopMarker", markerInside=S + "/StopMarker/Inside",
                                markerOutside=S + "/StopMarker/Outside", overshoot="PassedStop")],
            "children": [
                # The orbit camera's drag area lies behind every control, so the panel
                # still works while the player looks around.
                {"name": "OrbitTouch", "active": False, "components": [stretch(), comp("DragArea")]},
                {"name": "SpeedSlider", "components": [rect((-120, 0), (90, 600), (1, 0.5)),
                    comp("Slider", minValue=0, maxValue=120, value=0, direction=2,
                         onValueChanged=[call("SliderSpeedbtnfunc")]),
                    keys("speed")]},
                *cab_buttons(H),
                *flow_buttons(H, call, cmd),
                # Between the top-left buttons and the skip button at every shape from 4:3.
                label("LevelCaption", "LEVEL", (0.5, 1), (-170, -70), (140, 70), font=30),
                label("LevelText", "1", (0.5, 1), (-70, -70), (80, 70)),
                label("ScoreCaption", "COINS", (0.5, 1), (60, -70), (140, 70), font=30),
                label("ScoreText", "0", (0.5, 1), (190, -70), (140, 70)),
                # The driving readouts (DrivingReadout on this object).
                label("SpeedReadout", "0 km/h", (1, 0.5), (-120, 350), (260, 70), font=40),
                label("StopDistance", "", (0.5, 1), (0, -135), (800, 60), font=38),
                label("PassedStop", "Past the stop: stop, press REV and back into it", (0.5, 1), (0, -230),
                      (1200, 80), font=40, active=False),
                label("SpeedHint", "Slide up to drive", (1, 0.5), (-380, 0), (400, 100), active=False),
                label("BrakeHint", "Brake now", (1, 0), (-330, 300), (400, 100), active=False),
                label("CameraHint", "Try the camera button", (0, 1), (300, -220), (500, 100), active=False),
                {"name": "JunctionButtons",
                 "components": [stretch(), comp("Leftrightbuttontrain", greenleft="./GreenLeft", greenright="./GreenRight",
                                             leftbtnmat="./LeftButton", rightbtnmat="./RightButton")],
                 "children": [
                     hud_button("LeftButton", (0.5, 0), (-100, 330), (160, 120), "button", "LEFT",
                                key="junction_left",
                                onClick=[bind(JB, "Leftrightbuttontrain", "lefttraindir")]),
                     hud_button("RightButton", (0.5, 0), (100, 330), (160, 120), "button", "RIGHT",
                                key="junction_right",
                                onClick=[bind(JB, "Leftrightbuttontrain", "Righttraindir")]),
                     label("GreenLeft", "<", (0.5, 0), (-100, 440), (100, 80), active=False),
                     label("GreenRight", ">", (0.5, 0), (100, 440), (100, 80), active=False)]},
                label("ChooseNow", "Choose the route", (0.5, 0), (0, 530), (500, 80), active=False),
                # A walking-driver finish: shown by the level's station zone once the
                # train stands there; it goes with the panel when the driver gets out.
                # Above the junction buttons, which stay on the panel on every level.
                hud_button("GetOut", (0.5, 0), (0, 470), (260, 110), "button", "GET OUT", active=False,
                           onClick=[bind(S + "/Boarding", "Trainmanagers", "dooropenclose1", "int", intValue=2),
                           call("thirdcollideron")]),
            ]}


# What each level asks, on its instruction panel.
INSTRUCTIONS = {
    1: "Let the passengers board, then drive to the platform and stop",
    2: "Stop at the red signal while the cars cross, then stop at the platform",
    4: "Take the left line at the points and run through the finish barrier",
    7: "Walk to the ticket booth and back to the cab, then drive to the platform and stop",
    9: "Wait at the signal for the other train, then stop at the platform",
    11: "Take the right line at the points and stop at the platform",
    13: "Stop at the station, then get out and walk to the exit",
}

# Each level's stop: its platform zone, the station of the walking finish, the
# barrier at the end of the junction run.
STOPS = [S + f"/Levels/Level{n}/PlatformStop/Zone" for n in (1, 2, 7, 9, 11)] + [
    S + "/Levels/Level13/Station/Zone", S + "/Levels/Level4/FinishBarrier/Zone"]


def stop_marker():
    """Where the train would stand if braked now: green inside the stop, red outside."""
    def bar(name, material):
        return {"name": name, "children": [
            box("Bar", (0, 0.3, 0), (4.2, 0.3, 0.6), material),
            box("PostLeft", (-2.1, 1.2, 0), (0.25, 2.4, 0.25), material),
            box("PostRight", (2.1, 1.2, 0), (0.25, 2.4, 0.25), material)]}
    return {"name": "StopMarker", "active": False,
            "children": [bar("Inside", "SignalGreen"), bar("Outside", "SignalRed")]}


def overlay():
    return {"name": "Overlay", "components": [fill()], "children": [
        hud_button("Skip", (1, 1), (-140, -90), (220, 110), "button", "SKIP", onClick=[call("skip", "int", intValue=0)]),
        panel("Complete", "Level complete", [("Home", "HOME", {"onClick": [cmd("Home")]}),
                                             ("Restart", "RETRY", {"onClick": [cmd("Restart")]}),
                                             ("Next", "NEXT", {"onClick": [cmd("Next")]})],
              extra=[{"name": "CoinIcon", "components": [rect((-170, 70), (70, 70)),
                                                          comp("Image", sprite="coin")]},
                     label("RewardText", "+0", pos=(-40, 70), size=(200, 80), font=48),
                     label("RewardCaption", "COINS EARNED", pos=(170, 70), size=(260, 80), font=32),
                     label("BalanceCaption", "BALANCE", pos=(-110, -20), size=(220, 80), font=32),
                     label("TotalScore", "0", pos=(90, -20), size=(240, 80), font=44)]),
        # The passenger line fails only by a crash: a dead end, a buffer or a standing wagon.
        panel("Failed", "Level failed", [("Home", "HOME", {"onClick": [cmd("Home")]}),
                                         ("Restart", "RETRY", {"onClick": [cmd("Restart")]})],
              extra=[label("Reason", "The train crashed: take the other line at the points, "
                                     "or brake before the obstacle", pos=(0, 40), size=(1300, 90), font=40)]),
        panel("PausePanel", "Paused", [("Home", "HOME", {"onClick": [cmd("Home")]}),
                                       ("Restart", "RETRY", {"onClick": [cmd("Restart")]}),
                                       ("Resume", "RESUME", {"onClick": [cmd("Resume")], "key": "pause"})]),
        panel("Loading", "Loading...", []),
        panel("RateUs", "Enjoying the ride?", [("Rate", "RATE", {"onClick": [cmd("Rateus")]}),
                                               ("Later", "LATER", {"onClick": [cmd("Laternow")]})]),
        panel("TrafficNotice", "Traffic manager mode is open", [
            ("Play", "PLAY", {"onClick": [call("TMfunc", "int", intValue=0)]}),
            ("Close", "LATER", {"onClick": [call("TMplaybackbtn")]})]),
        panel("Instructions", "Let the passengers board, then drive to the platform and stop",
              [("Ok", "OK", {"onClick": [call("skipins")]})], active=True),
        panel("LevelInstructions", "Stop with the whole train on the platform",
              [("Ok", "OK", {"onClick": [call("skipins2")]})], active=False),
        label("LineBusy", "Line busy - stop!", (0.5, 1), (0, -215), (700, 100), 48, active=False),
        label("RedNotice", "RED SIGNAL", (0.5, 1), (0, -320), (500, 90), 48, active=False),
        label("GreenNotice", "GREEN - go on", (0.5, 1), (0, -320), (500, 90), 48, active=False),
        # Opaque: the camera changes it covers (the ticket point's) are never seen.
        {"name": "Fade", "active": False,
         "components": [stretch(), comp("Image", sprite="white", color=[0, 0, 0, 1])]},
        label("Ticket", "Ticket received", active=False, size=(600, 120), font=56),
        {"name": "Effects", "children": [
            {"name": "Confetti1", "active": False, "components": [comp("ParticleEffect")]},
            {"name": "Confetti2", "active": False, "components": [comp("ParticleEffect")]}]},
    ]}


def manager():
    O = S + "/UI/Overlay"
    H = S + "/UI/HUD"
    T = [f"{S}/Trains/Train{i}" for i in range(4)]
    return {"name": "Manager", "components": [comp("GameManager",
        levels=S + "/Levels", Trainpos=S + "/Trainpos",
        levelwisescroe=[REWARD.get(n, 0) for n in range(1, CAREER + 1)],
        Levels=levels_table(),
        Thirdcollider=[f"{S}/Levels/Level13/Exit" if n == 13 else None for n in range(1, CAREER + 1)],
        Thirdpersoneyes=[f"{S}/Levels/Level7/Pose" if n == 7 else None for n in range(1, CAREER + 1)],
        trainsimplayer=T,
        EngineMat=[t + "/Locomotive/Body" for t in T],
        BuggieMat1=[t + "/Coach1/Body" for t in T], BuggieMat2=[t + "/Coach2/Body" for t in T],
        BuggieMat3=[t + "/Coach3/Body" for t in T], BuggieMat4=[t + "/Coach4/Body" for t in T],
        gameplaypanel=[O + "/Complete", O + "/Failed", O + "/PausePanel", O + "/Loading"],
        cameraaon=S + "/TrainCamera", inputtouchcampanel=H + "/OrbitTouch",
        Canvasnew=H, canvasb=S + "/Levels/Level7/Walk", traincame=S + "/TrainCamera",
        Skipsbtn=O + "/Skip", fadeinfadeout=O + "/Fade", ticketrecevid=O + "/Ticket",
        instructionpanel=O + "/Instructions", instructionpanellevel=O + "/LevelInstructions",
        Tutpanel1=H + "/SpeedHint", Tutpanel2=H + "/BrakeHint", Tutpanel4=H + "/CameraHint",
        lvlcmpEffect1=O + "/Effects/Confetti1", lvlcmpEffect2=O + "/Effects/Confetti2",
        rateuspanel=O + "/RateUs", TrafficManagerPlayNotification=O + "/TrafficNotice",
        speed1xbtn=H + "/Speed1x", speed2xbtn=H + "/Speed2x", Raceslide=H + "/SpeedSlider",
        leveltext=H + "/LevelText", scoretext=H + "/ScoreText", totalscore=O + "/Complete/TotalScore",
        rewardtext=O + "/Complete/RewardText",
        instructiontext=O + "/Instructions/Title",
        instructiontexts=[INSTRUCTIONS.get(n, "") for n in range(1, CAREER + 1)],
        levelfinishaudio=S + "/Audio/Finish", finish="finish",
        Trainannouncementaudio=S + "/Audio/Announcement", Trainannouncment="announcement",
        Musicaudio=S + "/Audio/Music")]}


def walk():
    goals, poses = [], []
    for n in range(1, CAREER + 1):
        goals.append({"name": f"Finish{n}", "tag": "Thirdcollider", "active": False, "position": [12, 1, 30],
                      "components": [comp("BoxCollider", isTrigger=True, size=[3, 3, 3])]})
        poses.append({"name": f"Pose{n}", "position": [10, 1.1, 5]})
    return {"name": "Walk", "children": [{"name": "Goals", "children": goals},
                                         {"name": "Poses", "children": poses}]}


def scene():
    levels = [BUILDERS[n]() if n in BUILDERS else level_root(n, []) for n in range(1, CAREER + 1)]
    starts = [{"name": f"Start{n}", "position": [0, 0, 0]} for n in range(1, CAREER + 1)]
    return {"name": "SampleScene", "children": [
        {"name": "Sun", "rotation": [50, 30, 0], "components": [comp("Light", type=0, intensity=1.1)]},
        {"name": "Ground", "position": [0, -0.6, 300], "scale": [1200, 1, 1600],
         "components": [comp("Renderer", mesh="plane", sharedMaterial="Ground")]},
        {"name": "Levels", "children": levels},
        {"name": "Trainpos", "children": starts},
        {"name": "Trains", "children": trains()},
        stop_marker(),
        passengers(),
        {"name": "TrainCamera", "position": [20, 8, -20],
         "components": [comp("Camera", farClipPlane=1500, fieldOfView=60),
                        comp("SmoothFollowCamera", target=LOCO + "/CamPivot", targetTag="Trainnum", distance=26, height=9),
                        # The orbit stays outside the train and above the ground.
                        comp("Came", enabled=False, distance=20, yMinLimit=5),
                        comp("CameraFar"), comp("AudioListener")]},
        {"name": "Audio", "children": [
            {"name": "Music", "components": [comp("AudioSource", clip="music_passenger", loop=True)]},
            {"name": "Announcement", "components": [comp("AudioSource", playOnAwake=False)]},
            {"name": "Finish", "components": [comp("AudioSource", playOnAwake=False)]}]},
        {"name": "UI", "components": [comp("Canvas"), stretch()], "children": [hud(), overlay()]},
        manager(),
        # F9 saves a screenshot.
        {"name": "Screenshots", "components": [{"type": "TakeScreenshot"}]},
    ]}


def walker_prefab():
    # drawn by the figure, its feet on the platform (the walkers' points are 1.1 over it)
    return {"name": "PassengerWalker", "tag": "Civi",
            "components": [comp("Renderer", enabled=False, mesh="capsule", sharedMaterial="Default"),
                           comp("CivilainMovement", Targetcivi="Targets")],
            "children": [model_child("people/walking.glb", "Default", (0, -0.1, 0), name="Figure")]}


def write(out):
    out.prefab("PassengerTrain", train_prefab())
    out.prefab("PassengerWalker", walker_prefab())
    out.scene("SampleScene", scene())
