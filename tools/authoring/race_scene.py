"""The race mode (scenes/TrainRacescene.json): 11 stages, one per race level, index 0 to 10.
build.py runs this; `race_scene.py --scripts DIR` writes the console scripts that play
them (tests/scenarios/race) from the same plan.

Every stage is the same kind of line, laid out along +z: the player's line at x = 0 and
the rival's beside it at x = -10, the start signal a few metres ahead of both trains,
then the stage's junctions, booster zones and the finish. A junction is one of two kinds,
both leaving the main line at point a and rejoining it 160 m on at point b:

  short  the main line swings out in a wide loop to the right and the branch runs
         straight on: switching the points is the short way (prompt "TrackChangeLeft",
         the branch lies left of the loop).
  trap   the main line runs straight on and the branch is the loop: leaving the points
         alone is the short way (prompt "TrackChangeRight").

A player who drives flat out, boosts at every booster and takes the short way at every
junction beats the rival; one who takes the loops, or dawdles, loses to it. The player's
trains and the rival live outside the stages: the manager puts them on the chosen
stage's splines at its start positions.

Only the chosen stage is active (the manager shows it), so the stages overlap in space.
"""
import math
import sys

import driven_train
import kit
from passenger_scene import model_child, undrawn
from kit import bind, comp, fill, keys, label, panel, rect
# The predicted-stop marker: the same bars as the driving scenes' (RaceReadout colours it
# green once braking now still reaches the finish).
from passenger_scene import stop_marker

S = "/TrainRacescene"
M = S + "/Manager"
UI = S + "/UI"
H = UI + "/HUD"
OV = UI + "/Overlay"
TR = S + "/Trains"
STAGES = 11
TRAINS = 4
CARS = 5            # the locomotive and four coaches
CAR_PITCH = 12.0    # metres between car centres
AXLE = 3.5          # metres from a car's centre to each axle
LEAD = 62.0         # the locomotive's start, metres along the line
RIVAL_X = -10.0
JUNCTION_SPAN = 160.0
FINISH_DEPTH = 4.0  # metres along the line
LIVERIES = ["Livery0", "Livery1", "Livery2", "Livery3"]
REWARD = 500

# Per stage: the junction kinds in order, how many boosters, the stage signal's delay (how
# long the rival is held after the player's train starts) and what is special: `rival`
# gives its start `ahead` of the player's (metres) and the places along its line where it
# slows to 15 (`slow`) or speeds up to 30 for 10 s (`fast`); `curve` (start, radius),
# `grade` (from, to), `bridge` and `finish` are metres along the line. layout() turns the
# rest into metres.
PLAN = [
    dict(junctions=["short"], boosters=1, delay=2.0, rival=dict(slow=[150]), tutorial=True,
         idea="A straight sprint"),
    dict(junctions=["short"], boosters=1, delay=1.0, curve=(500, 180), finish=860, tutorial=True,
         rival=dict(ahead=20), idea="Round the long curve"),
    dict(junctions=["trap", "short"], boosters=1, delay=1.0, loop=200, rival=dict(ahead=20),
         idea="The wrong branch is longer"),
    dict(junctions=["short", "trap"], boosters=2, delay=1.0, rival=dict(ahead=30, slow=[480], fast=[100, 700]),
         idea="A slow-down zone for the rival"),
    dict(junctions=["trap", "short"], boosters=2, delay=1.0, grade=(780, 1320), finish=1350,
         rival=dict(ahead=30, fast=[100, 500, 900]), idea="Over the hill"),
    dict(junctions=["short", "trap"], boosters=2, delay=1.0, bridge=1000, finish=1150,
         rival=dict(ahead=30, fast=[100, 500, 900]), idea="The lifting bridge"),
    dict(junctions=["short", "trap", "short"], boosters=2, delay=1.0, crash=True,
         rival=dict(ahead=30, fast=[100, 500, 900]), idea="Obstacles on the loop"),
    dict(junctions=["trap", "short", "short"], boosters=2, delay=0.0,
         rival=dict(ahead=50, fast=[100, 500, 900]), idea="The rival starts early"),
    dict(junctions=["short", "trap", "short"], boosters=3, delay=1.0,
         rival=dict(ahead=30, fast=[100, 500, 900, 1300]), idea="A long race, two boosters in a row"),
    dict(junctions=["short", "short", "trap"], boosters=3, delay=1.0, night=True,
         rival=dict(ahead=30, fast=[100, 500, 900, 1300]), idea="Racing at night"),
    dict(junctions=["short", "trap", "short", "short"], boosters=3, delay=1.0,
         rival=dict(ahead=40, fast=[100, 400, 700, 1000, 1300, 1600]),
         idea="The finale: the fastest rival"),
]
FIRST_JUNCTION = 300.0
JUNCTION_PITCH = 280.0
FIRST_BOOSTER = 150.0
BOOSTER_GAP = 300.0   # a boost (6 s) is over before the next booster


def layout(plan):
    """(junction kinds with the point a where each leaves the main line, booster zones,
    the finish), metres along the line."""
    junctions = [(kind, FIRST_JUNCTION + JUNCTION_PITCH * k) for k, kind in enumerate(plan["junctions"])]
    last_b = junctions[-1][1] + JUNCTION_SPAN
    boosters = [FIRST_BOOSTER] + [last_b + 60 + BOOSTER_GAP * i for i in range(plan["boosters"] - 1)]
    finish = plan.get("finish", max(boosters[-1] + 330, last_b + 250))
    return junctions, boosters, finish


def stage_plan(n):
    """PLAN[n] with its junctions, boosters and finish in metres."""
    plan = dict(PLAN[n])
    plan["junctions"], plan["boosters"], plan["finish"] = layout(PLAN[n])
    return plan


LOOP = 120.0  # how far the loops swing out (stage 2's own loop is wider)

# Junction buttons of a stage's panel, by junction: their keys and pad buttons.
JUNCTION_KEYS = [("1", "leftshoulder"), ("2", "rightshoulder"), ("3", "x"), ("4", "leftstick")]


def cmd(text):
    return bind(M, "GamemanagerRace", "GameplayController", "string", stringValue=text)


def call(method, kind="none", **value):
    return bind(M, "GamemanagerRace", method, kind, **value)


def binding(key, pad):
    return comp("KeyBinding", keys=[key], padButtons=[pad])


def box(name, pos, size, material, active=True, **extra):
    n = {"name": name, "position": list(pos), "scale": list(size),
         "components": [comp("Renderer", mesh="box", sharedMaterial=material)]}
    if not active:
        n["active"] = False
    n.update(extra)
    return n


def image(name, anchor, pos, size, sprite, color, active=True, children=()):
    n = {"name": name, "components": [rect(pos, size, anchor), comp("Image", sprite=sprite, color=list(color))]}
    if not active:
        n["active"] = False
    if children:
        n["children"] = list(children)
    return n


def button(name, anchor, pos, size, caption, calls, key_comp, font=34, under=False, **style):
    """A button with its caption on its face, or (`under`, for a button whose picture says it
    already) in small letters just below it, clear of the picture."""
    words = label("Label", caption, pos=(0, -size[1] / 2 - 20), size=(size[0] + 60, 36), font=24) if under else \
        label("Label", caption, size=size, font=font)
    return kit.button(name, anchor, pos, size, calls, key_comp, caption=words, **style)


# --- the shape of a stage -----------------------------------------------------------------

class Shape:
    """Maps (u along the line, v to the right of it) to world positions and headings: a
    straight line along +z, on stage 1 bent into a quarter circle to the left from u0 on,
    on stage 4 over a hill."""

    def __init__(self, plan):
        self.curve = plan.get("curve")
        self.grade = plan.get("grade")

    def height(self, u):
        if self.grade and self.grade[0] < u < self.grade[1]:
            g0, g1 = self.grade
            return 18.0 * math.sin(math.pi * (u - g0) / (g1 - g0))
        return 0.0

    def at(self, u, v=0.0):
        """(x, y, z) of the point u along, v to the right (+x at the start)."""
        y = self.height(u) + 0.6
        if not self.curve or u <= self.curve[0]:
            return [round(v, 3), round(y, 3), round(u, 3)]
        u0, r = self.curve
        arc = math.pi / 2 * r
        # A left turn: the centre lies on the left (-x) of the line.
        t = min(u - u0, arc) / r
        cx, cz = -r, u0
        x = cx + (r + v) * math.cos(t)
        z = cz + (r + v) * math.sin(t)
        if u - u0 > arc:  # straight on along -x after the quarter circle
            x -= u - u0 - arc
        return [round(x, 3), round(y, 3), round(z, 3)]

    def heading(self, u):
        """Yaw in degrees of the line at u (0 along +z)."""
        if not self.curve or u <= self.curve[0]:
            return 0.0
        u0, r = self.curve
        t = min(u - u0, math.pi / 2 * r) / r
        return round(-math.degrees(t), 3)


# --- one stage -----------------------------------------------------------------------------

class Stage:
    def __init__(self, n):
        self.n = n
        self.plan = stage_plan(n)
        self.shape = Shape(self.plan)
        self.root = f"{S}/Stages/Stage{n}"
        self.tracks, self.joins, self.zones, self.scenery, self.props = [], [], [], [], []
        self.buttons = []
        self.loop = self.plan.get("loop", LOOP)

    def path(self, *parts):
        return "/".join([self.root] + list(parts))

    def spline(self, name, points):
        self.tracks.append({"name": name, "components": [comp("Spline", points=points),
                                                         comp("Renderer", mesh="track", sharedMaterial="Rail")]})
        return self.path("Tracks", name)

    def zone(self, name, tag, u, v=0.0, size=(6, 5, 3), components=(), children=(), collider=True, **extra):
        pos = self.shape.at(u, v)
        pos[1] += 1.5
        z = {"name": name, "tag": tag, "position": pos,
             "components": ([comp("BoxCollider", isTrigger=True, size=list(size))] if collider else []) +
             list(components)}
        yaw = self.shape.heading(u)
        if yaw:
            z["rotation"] = [0, yaw, 0]
        if children:
            z["children"] = list(children)
        z.update(extra)
        self.zones.append(z)
        return self.path("Zones", name)

    def line_points(self):
        """The main line's control points, the index of each junction's points a and b on
        it, and the branch splines' points."""
        plan, sh = self.plan, self.shape
        pts = [sh.at(0), sh.at(40)]
        at = []
        branches = []
        for k, (kind, a) in enumerate(plan["junctions"]):
            b = a + JUNCTION_SPAN
            pts.append(sh.at(a - 20))
            ia = len(pts)
            pts.append(sh.at(a))
            loop = [sh.at(a + 40, self.loop), sh.at(b - 40, self.loop)]
            straight = [sh.at(a + JUNCTION_SPAN / 2)]
            if kind == "short":
                pts += loop
                branch = [sh.at(a)] + straight + [sh.at(b)]
            else:
                pts += straight
                branch = [sh.at(a)] + loop + [sh.at(b)]
            ib = len(pts)
            pts.append(sh.at(b))
            pts.append(sh.at(b + 20))
            at.append((ia, ib))
            branches.append(branch)
        u = max([a + JUNCTION_SPAN + 20 for _, a in plan["junctions"]] + [40])
        end = plan["finish"] + 200
        step = 60 if (self.shape.curve or self.shape.grade) else 200
        while u + step < end:
            u += step
            pts.append(sh.at(u))
        pts.append(sh.at(end))
        return pts, at, branches

    def build_tracks(self):
        pts, at, branches = self.line_points()
        line = self.spline("Line", pts)
        for k, ((ia, ib), bpts) in enumerate(zip(at, branches)):
            br = self.spline(f"Branch{k}", bpts)
            self.joins.append({"name": f"Join{k}", "components": [
                comp("SplineConnection", points=[{"spline": line, "point": ia}, {"spline": br, "point": 0}]),
                comp("SplineJunction", label=f"J{k + 1}")]})
            self.joins.append({"name": f"Rejoin{k}", "components": [
                comp("SplineConnection", points=[{"spline": br, "point": len(bpts) - 1},
                                                 {"spline": line, "point": ib}])]})
        sh = self.shape
        rpts = []
        u = 0.0
        end = self.plan["finish"] + 200
        step = 60 if (sh.curve or sh.grade) else 200
        while u < end:
            rpts.append(sh.at(u, RIVAL_X))
            u += step
        rpts.append(sh.at(end, RIVAL_X))
        self.rival_line = self.spline("RivalLine", rpts)
        self.line = line

    def build_junctions(self):
        for k, (kind, a) in enumerate(self.plan["junctions"]):
            prompt = "TrackChangeLeft" if kind == "short" else "TrackChangeRight"
            self.zone(f"Prompt{k}", prompt, a - 100)
            join = self.path("Joins", f"Join{k}")
            zpath = self.zone(f"Junction{k}", "JunctionCollide", a - 35,
                              components=[comp("JunctionController", usejunction=False, junction=join)],
                              children=[box("Post", (5, 1.5, 0), (0.4, 5, 0.4), "Sign"),
                                        box("Straight", (5, 4.3, 0), (1.2, 1.2, 1.2), "SignalGreen"),
                                        box("Switched", (5, 4.3, 0), (1.2, 1.2, 1.2), "SignalYellow",
                                            active=False)])
            key, pad = JUNCTION_KEYS[k]
            side = "left" if kind == "short" else "right"
            on = zpath + "/Switched"
            off = zpath + "/Straight"
            x = -270 + 180 * k
            self.buttons.append(button(
                f"J{k + 1}", (0.5, 0), (x, 110), (160, 120), f"POINTS {k + 1}",
                {"onClick": [bind(zpath, "JunctionController", "Junction"),
                             bind(H + "/Route", "Leftrightbuttontrain",
                                  "lefttraindir" if side == "left" else "Righttraindir")]},
                binding(key, pad), color=(0.2, 0.35, 0.6, 1), font=26,
                extra=[comp("RouteIndicator", junction=zpath, onObjects=[on], offObjects=[off],
                            onColor=[1, 0.75, 0.1, 1], offColor=[0.2, 0.35, 0.6, 1])]))
            if kind == "trap" and self.plan.get("crash"):
                # Wagons lying across the loop: a train sent round it runs into them. The loop
                # swings a little wider than its control points, so they reach well to each side.
                for i, u in enumerate((a + 70, a + 90)):
                    p = self.shape.at(u, self.loop)
                    p[1] += 1.4
                    self.props.append({"name": f"Obstacle{i}", "tag": "Crash", "position": p,
                                       # Kinematic: a train moved by the game meets other
                                       # bodies, not static solids.
                                       "components": [comp("Rigidbody", isKinematic=True, useGravity=False),
                                                      comp("BoxCollider", size=[30, 3, 3.2])],
                                       "children": [box("Wagon", (-7, 0, 0), (14, 3, 3), "Livery2"),
                                                    box("Wagon2", (7.5, 0, 0.2), (14, 3, 3), "Livery1"),
                                                    box("Stripe", (0, 1.6, 0), (29, 0.3, 3.1), "SignalRed")]})

    def build_boosters(self):
        plan = self.plan
        for k, u in enumerate(plan["boosters"]):
            if k == 0 and plan.get("tutorial"):
                self.zone("BoostHint", "TuTCollider", u - 80)
            self.zone(f"Booster{k}", "BoasterON", u, children=[
                box("Arch", (0, 3.5, 0), (9, 0.5, 0.5), "SignalYellow"),
                # The pad the train runs over: touching it lights the train's booster flame.
                {"name": "Pad", "tag": "BoosterOn", "position": [0, -1.7, 0],
                 "components": [comp("Rigidbody", isKinematic=True, useGravity=False),
                                comp("BoxCollider", size=[4, 0.3, 3])],
                 "children": [box("Plate", (0, 0, 0), (4, 0.15, 3), "SignalYellow")]}])
            self.zone(f"BoosterEnd{k}", "BoasterOff", u + 150)

    def build_rival_zones(self):
        rival = self.plan.get("rival", {})
        # The rival's waiting place: it stands in it from the start, and the start
        # signal's release sets it going.
        self.zone("RivalWait", "detect", LEAD + rival.get("ahead", 0), RIVAL_X, size=(6, 5, 14),
                  components=[comp("TrackController", Stop=False)])
        for k, u in enumerate(rival.get("slow", [])):
            self.zone(f"RivalSlow{k}", "RivalSlow", u, RIVAL_X, children=[
                box("Sign", (-4, 1.5, 0), (0.3, 3, 2), "SignalYellow")])
        for k, u in enumerate(rival.get("fast", [])):
            self.zone(f"RivalSpeed{k}", "RivalSpeed", u, RIVAL_X)

    def build_signal(self):
        """The start gantry over both lines: a green and a red lamp over each, a barrier
        beside each, and the zone that closes it as the player's train starts."""
        u = 80.0
        p = self.shape.at(u, 0)
        self.zone("SignalStop", "SignalStop", 70)
        lamps = []
        for i, v in enumerate((0.0, RIVAL_X)):
            lamps.append({"name": f"Lamps{i}", "position": [v + 3.5, 0, 0], "children": [
                box("Post", (0, 3, 0), (0.4, 6, 0.4), "Sign"),
                box("Green", (0, 5.6, 0), (0.8, 0.8, 0.8), "SignalGreen"),
                box("Red", (0, 6.6, 0), (0.8, 0.8, 0.8), "SignalRed", active=False),
                {"name": "Barrier", "position": [-1.5, 1.2, 0],
                 "components": [comp("Animator", parameters=["Barrierdown", "Barrierup"])],
                 # the banded arm model, made in the unit box
                 "children": [box("Arm", (0, 0, 0), (3, 0.3, 0.3), "SignalRed",
                                  components=[comp("Renderer", mesh="box", sharedMaterial="SignalRed",
                                                   model="signals/barrier_arm.glb")])]}]})
        self.props.append({"name": "StartSignal", "position": [0, p[1] - 0.6, u], "children": lamps + [
            box("Beam", (-5, 7.4, 0), (16, 0.4, 0.4), "Sign")]})
        sig = self.path("Props", "StartSignal")
        self.green = [f"{sig}/Lamps{i}/Green" for i in range(2)]
        self.red = [f"{sig}/Lamps{i}/Red" for i in range(2)]
        self.anims = [f"{sig}/Lamps{i}/Barrier" for i in range(2)]

    def build_finish(self):
        f = self.plan["finish"]
        # 4 m deep: from the start, the front's distance to the line is whole metres.
        win = self.zone("Finish", "Win", f, size=(8, 6, FINISH_DEPTH))
        lose = self.zone("RivalFinish", "Lose", f, RIVAL_X, size=(8, 6, FINISH_DEPTH))
        p = self.shape.at(f, 0)
        yaw = self.shape.heading(f)
        banner = {"name": "FinishArch", "position": [p[0], p[1] - 0.6, p[2]], "children": [
            box("Left", (RIVAL_X - 5, 4, 0), (0.6, 8, 0.6), "Sign"),
            box("Right", (5, 4, 0), (0.6, 8, 0.6), "Sign"),
            box("Banner", (RIVAL_X / 2, 8, 0), (22, 1.6, 0.3), "Livery3"),
            box("Checker", (RIVAL_X / 2, 9.2, 0), (22, 0.6, 0.35), "Default")]}
        if yaw:
            banner["rotation"] = [0, yaw, 0]
        self.props.append(banner)
        return win, lose

    def build_specials(self):
        plan = self.plan
        if plan.get("curve"):
            u0 = plan["curve"][0]
            self.zone("BrakeSign", "Untagged", u0 - 90, collider=False, children=[
                box("Post", (6, 1.5, 0), (0.3, 4, 0.3), "Sign"),
                box("Board", (6, 4, 0), (2.5, 2.5, 0.2), "SignalYellow")])
            self.zone("CurveBrake", "Untagged", u0 - 60, components=[comp("ScebrakeRace")])
        if plan.get("grade"):
            # The bank the two lines climb over the hill on.
            g0, g1 = plan["grade"]
            for k, u in enumerate(range(int(g0), int(g1), 20)):
                h = self.shape.height(u + 10)
                if h > 0.5:
                    self.props.append(box(f"Bank{k}", (RIVAL_X / 2, h / 2, u + 10), (24, h, 20.5), "Ballast"))
        if plan.get("bridge"):
            u = plan["bridge"]
            p = self.shape.at(u, 0)
            y = p[1] - 0.6
            self.props += [
                box("Canal", (-40, y - 0.8, u), (220, 0.3, 16), "Water"),
                {"name": "Bridge", "position": [0, y, u], "components": [comp("BridgeRace",
                    shipanim=self.path("Props", "Ship"), path1=self.path("Props", "Bridge", "Deck1"),
                    path2=self.path("Props", "Bridge", "Deck2"))],
                 "children": [race_deck("Deck1", (0, 0, 0)), race_deck("Deck2", (RIVAL_X, 0, 0)),
                              box("TowerL", (RIVAL_X - 5, 5, 0), (1, 10, 1), "Sign"),
                              box("TowerR", (5, 5, 0), (1, 10, 1), "Sign")]},
                {"name": "Ship", "position": [-60, y - 0.2, u],
                 "components": [comp("Animator", parameters=["Shippullopen", "Shippullclose"])],
                 # drawn by the boat model at twice its size, its waterline at the canal's top
                 "children": [undrawn(box("Hull", (0, 0, 0), (14, 2, 5), "Livery0")),
                              undrawn(box("Cabin", (-3, 2, 0), (4, 2.5, 3.5), "Default")),
                              undrawn(box("Mast", (2, 4, 0), (0.3, 6, 0.3), "Sign")),
                              model_child("boats/boat.glb", "Livery0", (0, -0.45, 0), 90, fit=(2, 2, 2))]}]
        if plan.get("night"):
            for k in range(int(plan["finish"] / 120) + 1):
                u = 60 + 120 * k
                p = self.shape.at(u, 4.5)
                self.props.append({"name": f"Lamp{k}", "position": [p[0], p[1] - 0.6, p[2]], "children": [
                    box("Pole", (0, 3, 0), (0.25, 6, 0.25), "Sign"),
                    box("Head", (-1, 6, 0), (1.2, 0.4, 0.6), "SignalYellow"),
                    {"name": "Light", "position": [-1, 5.6, 0],
                     "components": [comp("Light", type=1, color=[1, 0.85, 0.55, 1], intensity=2.0, range=30)]}]})

    def build_scenery(self):
        """Trees and houses along both sides, clear of the rival's line and the loops."""
        out = []
        f = self.plan["finish"] + 150
        right = self.loop + 30
        for k in range(int(f / 50)):
            u = 25 + 50 * k
            if k % 3 == 0:
                p = self.shape.at(u, RIVAL_X - 30 - 8 * (k % 2))
                # drawn by the house model, its front (-x) to the line
                out.append(undrawn(box(f"House{k}", (p[0], p[1] + 2.4, p[2]), (8, 6, 10), "Sign",
                                       rotation=[0, self.shape.heading(u), 0],
                                       children=[model_child("buildings/house.glb", "Sign", (0, -3, 0),
                                                             parent_scale=(8, 6, 10))])))
                out.append(undrawn(box(f"Roof{k}", (p[0], p[1] + 5.8, p[2]), (9, 1, 11), "Livery1",
                                       rotation=[0, self.shape.heading(u), 0])))
            else:
                p = self.shape.at(u, RIVAL_X - 18 - 6 * (k % 3))
                out.append(tree(f"Tree{k}", p))
            if k % 2 == 0:
                q = self.shape.at(u, right + 10 * (k % 3))
                out.append(tree(f"TreeR{k}", q))
        self.scenery = out

    def build(self):
        self.build_tracks()
        self.build_signal()
        self.build_junctions()
        self.build_boosters()
        self.build_rival_zones()
        win, lose = self.build_finish()
        self.build_specials()
        self.build_scenery()
        night = self.plan.get("night", False)
        sun = {"name": "Sun", "rotation": [50, 30, 0],
               "components": [comp("Light", type=0, intensity=0.12 if night else 1.1,
                                   color=[0.5, 0.6, 1, 1] if night else [1, 1, 1, 1])]}
        positions = lambda lead: [lead - CAR_PITCH * c for c in range(CARS)]
        player = positions(LEAD)
        rival = positions(LEAD + self.plan.get("rival", {}).get("ahead", 0))
        record = "BridgelevelData" if self.plan.get("bridge") else "levelData"
        fields = dict(
            playerSpline=self.line, RivalSpline=self.rival_line,
            trainPositions=player, Playertrainaxilfront=[p + AXLE for p in player],
            Playertrainaxilback=[p - AXLE for p in player],
            RivalPositions=rival, Rivaltrainaxilfront=[p + AXLE for p in rival],
            Rivaltrainaxilback=[p - AXLE for p in rival],
            greenlight=self.green, redlight=self.red, Singnalanim=self.anims,
            Delaytime=self.plan["delay"], Stagedetect=win, Rivaldetect=lose)
        if record == "BridgelevelData":
            fields["BR"] = self.path("Props", "Bridge")
        root = {"name": f"Stage{self.n}", "active": False, "components": [comp(record, **fields)],
                "children": [sun,
                             {"name": "Tracks", "children": self.tracks},
                             {"name": "Joins", "children": self.joins},
                             {"name": "Zones", "children": self.zones},
                             {"name": "Props", "children": self.props},
                             {"name": "Scenery", "children": self.scenery}]}
        controls = {"name": f"Stage{self.n}", "active": False, "components": [fill()], "children": [
            label("Idea", self.plan["idea"], (0.5, 1), (0, -150), (1100, 50), 28)] + self.buttons}
        return root, controls


def tree(name, p):
    """A tree drawn by the tree model; the trunk and crown keep their places."""
    return {"name": name, "position": [p[0], p[1] - 0.6, p[2]], "children": [
        undrawn(box("Trunk", (0, 2, 0), (0.6, 4, 0.6), "Sleeper")),
        {"name": "Crown", "position": [0, 5, 0], "scale": [4, 4, 4],
         "components": [comp("Renderer", enabled=False, mesh="sphere", sharedMaterial="Ground")]},
        # at 0.8 of its size, as tall as the trees drawn before it
        model_child("nature/tree.glb", "Ground", fit=(0.8, 0.8, 0.8))]}


def race_deck(name, pos):
    """A lifting deck of the race's bridge (5 by 18 m), drawn by the bridge deck model
    stretched to it."""
    return undrawn(box(name, pos, (5, 0.5, 18), "Sleeper", children=[
        model_child("bridges/bridge_deck.glb", "Sleeper", parent_scale=(5, 0.5, 18), fit=(5 / 4, 1, 18 / 16))]))


# --- the trains ------------------------------------------------------------------------------

# Each train choice races its own garage model; the rival runs an express.
STYLES = driven_train.STYLES
RIVAL_STYLE = "express"
DRAWN_LENGTH = 11.0  # metres each car's model is drawn over: a metre between cars
DRAWN_WIDTH = 2.8    # as the cars' colliders


def car_model(style, lead, livery):
    """A car drawn from its train model (14 m by 3 m, its origin on the rail top like the
    car's own), squeezed to the race's shorter cars; the box stands in where the model
    cannot be drawn."""
    return {"name": "Body", "scale": [DRAWN_WIDTH / 3.0, 1, DRAWN_LENGTH / 14.0],
            "components": [comp("Renderer", mesh="box", sharedMaterial=livery,
                                model=f"trains/{style}_{'loco' if lead else 'coach'}.glb")]}


def wheelsets():
    """The four wheelsets under a car, where its squeezed model's bogies are. They ride on
    the car's follower: no physics turns them in a race."""
    k = DRAWN_LENGTH / 14.0
    return {"name": "Wheels", "children": [
        {"name": f"W{i + 1}", "position": [0, 0.45, z * k], "rotation": [0, 0, 90], "scale": [0.9, 1.5, 0.9],
         "components": [comp("Renderer", mesh="cylinder", sharedMaterial="Rail", model="trains/wheelset.glb")]}
        for i, z in enumerate((5, 3, -3, -5))]}


def train(name, tag, livery, style, extra_lead=(), root_components=(), visible=True, route=None):
    """A spline-driven train: per car a body follower and a front and a back axle follower,
    all children of the root (which stays at the origin), sharing one route."""
    base = f"{TR}/{name}" if name != "Rival" else f"{S}/Rival"
    route = route or base
    children = []
    for c in range(CARS):
        lead = c == 0
        body_children = [car_model(style, lead, livery), wheelsets()]
        body_children[0]["components"].append(comp("TrainModify", TrainMats=LIVERIES, Mesh=f"{base}/Car{c}/Body"))
        car = {"name": f"Car{c}", "components": [
            comp("SplineFollower", positionUnit=1, startPosition=LEAD - CAR_PITCH * c, speed=0, route=route)],
            "children": body_children}
        if lead:
            car["tag"] = tag
            car["components"] += [comp("Rigidbody", isKinematic=True, useGravity=False),
                                  comp("BoxCollider", size=[2.8, 3, 10])] + list(extra_lead)
        children.append(car)
        for side, off in (("F", AXLE), ("B", -AXLE)):
            children.append({"name": f"Axle{side}{c}", "components": [
                comp("SplineFollower", positionUnit=1, startPosition=LEAD - CAR_PITCH * c + off, speed=0,
                     route=route)]})
    parts = lambda what: [{"spline": f"{base}/{what}{c}"} for c in range(CARS)]
    data = comp("TrainData", trainpart=parts("Car"), axilfront=parts("AxleF"), axilback=parts("AxleB"),
                TrainSpeed=0, targetspeed=0, speedfactor=1)
    n = {"name": name, "components": [comp("SplineRoute"), data] + list(root_components), "children": children}
    if not visible:
        n["active"] = False
    return n


def player_train(i):
    base = f"{TR}/Player{i}"
    loco = base + "/Car0"
    manager = comp("TrainManagerRace", TD=base, camepos=loco + "/CamPivot", Startpos=loco + "/StartPos",
                   frontpos=loco + "/FrontPos", interioronff=loco + "/Interior", Explosion=loco + "/Explosion",
                   BoosterOn=loco + "/BoostFlame")
    t = train(f"Player{i}", "Trainplayer", LIVERIES[i], STYLES[i], extra_lead=[manager], visible=False)
    t["children"][0]["children"] += [
        {"name": "CamPivot", "tag": "Trainnum", "position": [0, 3, 0]},
        {"name": "StartPos", "position": [0, 3, 0]},
        {"name": "FrontPos", "position": [0, 3.4, 4.4]},
        {"name": "Interior", "active": False, "children": [
            box("Desk", (0, 2.4, 4.2), (2.4, 0.8, 0.6), "Sleeper"),
            box("Window", (0, 3.6, 4.9), (2.4, 1.2, 0.05), "Water")]},
        {"name": "Explosion", "active": False, "position": [0, 3, 4],
         "components": [comp("ParticleEffect", duration=2.0)]},
        {"name": "BoostFlame", "active": False, "position": [0, 1, -5.5],
         "components": [comp("ParticleEffect", duration=1.0)]}]
    return t


def rival_train():
    """The rival: its train record sits on the locomotive, beside the controller that hears
    the rival's zones and the brake that reads the stop zones it stands in."""
    base = S + "/Rival"
    loco = base + "/Car0"
    t = train("Rival", "AiLocomotive", "Livery3", RIVAL_STYLE, route=loco)
    route, data = t.pop("components")
    data["fields"]["RTC"] = loco
    t["children"][0]["components"] += [route, data, comp("RivalTrainController", train=loco, gmr=M),
                                       comp("RivalBrake"), comp("AiSpeedControlRace", gmr=M)]
    t["active"] = False
    return t


# --- the panel and the overlay ------------------------------------------------------------------

def hud():
    readout = comp("RaceReadout", gmr=M, speedText="Speed", stopText="FinishDistance",
                   stops=[f"{S}/Stages/Stage{i}/Zones/Finish" for i in range(STAGES)],
                   marker=S + "/StopMarker", markerInside=S + "/StopMarker/Inside",
                   markerOutside=S + "/StopMarker/Outside")
    return {"name": "HUD", "components": [fill(), readout], "children": [
        # Behind every control: the orbit camera's drag area (shown in the orbit view).
        {"name": "OrbitTouch", "active": False, "components": [fill(), comp("DragArea")]},
        image("SpeedEffect", (0.5, 0.5), (0, 0), (1920, 1080), "white", (1, 0.7, 0.2, 0.18), active=False),
        {"name": "SpeedSlider", "components": [
            rect((-120, -20), (90, 560), (1, 0.5)),
            # The first move of the slider also clears the start's words (the fade panel).
            comp("Slider", minValue=0, maxValue=30, value=0, direction=2,
                 onValueChanged=[call("TrainSpeedControl"), call("Fadeinfadeout")]),
            keys("speed")],
         "children": [image("Handle", (0.5, 1), (0, 40), (150, 50), "button", (0.2, 0.7, 1, 1), active=False,
                            children=[label("Label", "SPEED", size=(150, 50), font=26)])]},
        # The readouts (RaceReadout on this object): the speed beside the slider, the metres
        # to the finish under the stage's number.
        label("Speed", "0 km/h", (1, 0), (-300, 330), (260, 70), 44),
        label("FinishDistance", "", (0.5, 1), (0, -100), (600, 50), 34),
        button("Brake", (1, 0), (-330, 130), (200, 200), "BRAKE", {
            "onPress": [call("BrakeBtn", "bool", boolValue=True)],
            "onRelease": [call("BrakeBtn", "bool", boolValue=False)]}, keys("brake"), sprite="pause",
            color=(0.85, 0.2, 0.2, 1), font=30),
        button("Boost", (1, 0), (-560, 130), (200, 200), "BOOST", {"onClick": [call("TrainBoost")]}, keys("boost"),
            sprite="circle", color=(1, 0.6, 0.1, 1), font=30),
        # The boost prompt sits on the full gauge: it shows while a boost is armed.
        image("BoostFull", (1, 0), (-560, 260), (200, 30), "white", (0.2, 1, 0.3, 1), active=False, children=[
            label("BoostHint", "Boost ready: tap BOOST", (0.5, 0.5), (0, 50), (420, 50), 28, active=False)]),
        image("BoostDrain", (1, 0), (-560, 260), (200, 30), "white", (1, 0.4, 0.1, 1), active=False),
        button("Horn", (0, 0), (140, 130), (180, 180), "HORN", {
            "onPress": [call("Honk", "bool", boolValue=True)],
            "onRelease": [call("Honk", "bool", boolValue=False)]}, keys("horn"), sprite="horn", color=(1, 1, 1, 1),
            under=True),
        button("Pause", (0, 1), (90, -90), (120, 120), "PAUSE", {"onClick": [cmd("Paused")]}, keys("pause"),
               sprite="pause", color=(1, 1, 1, 1), under=True),
        button("CameraButton", (0, 1), (240, -90), (120, 120), "CAM", {"onClick": [call("cameraswitchnew")]},
               keys("camera"), sprite="camera", color=(1, 1, 1, 1), under=True),
        label("StageTitle", "Stage", (0.5, 1), (-60, -50), (160, 60), 36),
        label("LevelText", "1", (0.5, 1), (50, -50), (100, 60), 40),
        {"name": "Route", "components": [rect((0, 270), (400, 90), (0.5, 0)),
                                         comp("Leftrightbuttontrain", greenleft="./GreenLeft",
                                              greenright="./GreenRight", leftbtnmat="./LeftMark",
                                              rightbtnmat="./RightMark")],
         "children": [image("LeftMark", (0.5, 0.5), (-100, 0), (90, 70), "arrow_left", (1, 1, 1, 1)),
                      image("RightMark", (0.5, 0.5), (100, 0), (90, 70), "arrow_right", (1, 1, 1, 1)),
                      label("GreenLeft", "<", (0.5, 0.5), (-100, 60), (80, 60), 48, active=False),
                      label("GreenRight", ">", (0.5, 0.5), (100, 60), (80, 60), 48, active=False)]},
        label("LeftPrompt", "Points ahead: switch for the short way", (0, 0.5), (330, 120), (560, 50), 28,
              active=False),
        label("RightPrompt", "Points ahead: the branch is a loop", (0, 0.5), (330, 70), (560, 50), 28,
              active=False),
        # Under the stage's name and its idea (the stage's control panel, 150 px down).
        {"name": "StartLights", "components": [rect((0, -215), (200, 70), (0.5, 1))], "children": [
            image("Red", (0.5, 0.5), (-40, 0), (60, 60), "circle", (0.95, 0.1, 0.1, 1), active=False),
            image("Green", (0.5, 0.5), (40, 0), (60, 60), "circle", (0.1, 0.95, 0.2, 1), active=False)]},
        label("Busy", "Start signal red", (0.5, 1), (0, -275), (900, 44), 28, active=False),
        label("Proceed", "Green: the rival is off!", (0.5, 1), (0, -315), (900, 44), 28, active=False),
        # The start's words, cleared when the slider first moves.
        {"name": "StartWords", "components": [fill()], "children": [
            image("Shade", (0.5, 0.5), (0, 160), (1200, 240), "panel", (0, 0, 0, 0.35)),
            label("StartCount", "Beat the rival to the finish", (0.5, 0.5), (0, 220), (1100, 70), 44,
                  active=False),
            label("SliderHint", "Slide the speed up to start the race", (0.5, 0.5), (0, 130), (1100, 70), 40,
                  active=False)]},
    ]}


def overlay():
    complete = panel("Complete", "You won the race!", [
        ("Home", "HOME", [cmd("Home")], binding("Delete", "y")),
        ("Restart", "RETRY", [cmd("Restart")], binding("Backspace", "b")),
        ("Next", "NEXT", [cmd("Next")], binding("Return", "a"))],
        extra=[label("RewardTitle", "Reward", pos=(-120, 60), size=(300, 70), font=40),
               label("Reward", "0", pos=(120, 60), size=(200, 70), font=48),
               label("BalanceTitle", "Coins", pos=(-120, -10), size=(300, 70), font=40),
               label("Balance", "0", pos=(120, -10), size=(200, 70), font=48)])
    return {"name": "Overlay", "components": [fill()], "children": [
        complete,
        panel("Failed", "Race lost", [("Home", "HOME", [cmd("Home")], binding("Delete", "y")),
                                      ("Restart", "RETRY", [cmd("Restart")], binding("Return", "a"))]),
        panel("PausePanel", "Paused", [("Home", "HOME", [cmd("Home")], binding("Delete", "y")),
                                       ("Restart", "RETRY", [cmd("Restart")], binding("Backspace", "b")),
                                       ("Resume", "RESUME", [cmd("Resume")], keys("pause"))]),
        panel("Loading", "Loading...", []),
        panel("CarPause", "Paused", [("Resume", "RESUME", [cmd("Resumecar")], keys("pause"))]),
        panel("RateUs", "Enjoying the race?", [("Rate", "RATE", [cmd("Rateus")], binding("Return", "a")),
                                               ("Later", "LATER", [cmd("Laternow")], binding("Backspace", "b"))]),
        {"name": "Effects", "children": [
            {"name": "Confetti1", "active": False, "components": [comp("ParticleEffect")]},
            {"name": "Confetti2", "active": False, "components": [comp("ParticleEffect")]}]},
    ]}


def manager():
    n = range(STAGES)
    per_train = lambda part: [f"{TR}/Player{i}/{part}" for i in range(TRAINS)]
    ctl = lambda i, part: [f"{TR}/Player{i}/{part}{c}" for c in range(CARS)]
    lists = {}
    for i in range(TRAINS):
        suffix = "" if i == 0 else str(i + 1)
        lists[f"Buggies{suffix}"] = ctl(i, "Car")
        lists[f"buggiesFrontAxel{suffix}"] = ctl(i, "AxleF")
        lists[f"buggiesBackAxel{suffix}"] = ctl(i, "AxleB")
    return {"name": "Manager", "components": [comp(
        "GamemanagerRace",
        trainsimplayer=per_train(""),
        EngineMat=per_train("Car0/Body"), BuggieMat1=per_train("Car1/Body"), BuggieMat2=per_train("Car2/Body"),
        BuggieMat3=per_train("Car3/Body"), BuggieMat4=per_train("Car4/Body"),
        Rival=S + "/Rival",
        Levels=[f"{S}/Stages/Stage{i}" for i in n],
        ControlPanels=[f"{UI}/Controls/Stage{i}" for i in n],
        SliderControl=H + "/SpeedSlider", Sliderhandle=H + "/SpeedSlider/Handle",
        gameplaypanel=[OV + "/Complete", OV + "/Failed", OV + "/PausePanel", OV + "/Loading"],
        Levelcompletepanel=OV + "/Complete", Nextbtn=OV + "/Complete/Next", pausedpanel=OV + "/CarPause",
        rateuspanel=OV + "/RateUs", leveltext=H + "/LevelText", scoretext=OV + "/Complete/Reward",
        scoretext3=OV + "/Complete/Balance", StartStageCount=H + "/StartWords/StartCount",
        tutorialSlider=H + "/StartWords/SliderHint", tutorialBoost=H + "/BoostFull/BoostHint", boastbtn=H + "/Boost",
        BoasterImagefill=H + "/BoostFull", BoasterImagedrain=H + "/BoostDrain", SpeedEffectimg=H + "/SpeedEffect",
        HornAudio=S + "/Audio/Horn", WheelAudio=S + "/Audio/Wheels", EngineAudio=S + "/Audio/Engine",
        CrashAudio=S + "/Audio/Crash", Musicaudio=S + "/Audio/Music", levelfinishaudio=S + "/Audio/Finish",
        cameraaon=S + "/Camera", inputtouchcampanel=H + "/OrbitTouch",
        busypanel=H + "/Busy", proceedpanel=H + "/Proceed", RedSignal=H + "/StartLights/Red",
        GreenSignal=H + "/StartLights/Green",
        Rivaldetect=S + "/Stages/Stage0/Zones/RivalFinish", Stagedetect=S + "/Stages/Stage0/Zones/Finish",
        Greenleft=H + "/Route/GreenLeft", Greenright=H + "/Route/GreenRight", leftanim=H + "/LeftPrompt",
        rightanim=H + "/RightPrompt", leftbtnmat=H + "/Route/LeftMark", rightbtnmat=H + "/Route/RightMark",
        lvlcmpEffect1=OV + "/Effects/Confetti1", lvlcmpEffect2=OV + "/Effects/Confetti2",
        fadeinfadeoutpanel=H + "/StartWords", leftrightimageonff=H + "/Route", **lists)]}


def audio():
    src = lambda name, clip, loop=False, play=False: {"name": name, "components": [
        comp("AudioSource", clip=clip, loop=loop, playOnAwake=play)]}
    return {"name": "Audio", "children": [
        src("Music", "music_race", True, True), src("Horn", "horn", True), src("Wheels", "wheels", True),
        src("Engine", "engine", True, True), src("Crash", "crash"), src("Finish", "finish")]}


def scene():
    built = [Stage(i).build() for i in range(STAGES)]
    return {"name": "TrainRacescene", "children": [
        {"name": "Ground", "position": [-200, 0, 1000], "scale": [1400, 1, 2800],
         "components": [comp("Renderer", mesh="plane", sharedMaterial="Ground")]},
        {"name": "Stages", "children": [b[0] for b in built]},
        {"name": "Trains", "children": [player_train(i) for i in range(TRAINS)]},
        rival_train(),
        stop_marker(),
        {"name": "Camera", "position": [0, 10, 30],
         "components": [comp("Camera", farClipPlane=1500, fieldOfView=60),
                        comp("SmoothFollowCamera", targetTag="Trainnum", distance=25, height=8),
                        comp("Came", enabled=False), comp("AudioListener")]},
        audio(),
        {"name": "UI", "components": [comp("Canvas"), fill()], "children": [
            hud(),
            {"name": "Controls", "components": [fill()], "children": [b[1] for b in built]},
            overlay()]},
        manager(),
        {"name": "Screenshots", "components": [{"type": "TakeScreenshot"}]},
    ]}


def write(out):
    out.scene("TrainRacescene", scene())


# --- the console scripts that play each stage ----------------------------------------------------
#
# A small model of the race, frame by frame at 60 frames a second: the speeds ease toward
# their targets as the trains' own easing does (the gap shrinks by the frame's share of a
# second), the controllers follow the current speed from 4.5 s of game time on (the
# rival's from 6.5 s: it comes into the scene at 2 s), and a zone counts as reached when
# the locomotive's front (5 m ahead of its centre) touches it. The scripts wait by its
# clock, with margins wide enough for the trains' 0.02 s steps.

FRAME = 1 / 60
PROMPT = 4.0        # the start prompt, seconds of game time after the scene starts
FIRST_SPEED = 4.5   # the controllers take the player's train's speed from then on
RIVAL_SPEED = 6.5   # and the rival's (it comes into the scene 2 s after the start)
HALF = 5.0          # the locomotive's front, metres ahead of its centre
ZONE_HALF = 1.5     # a zone's half depth along the line
SLIDER_HOLD = 0.1   # unscaled seconds the script lets the prompt stand
# The manager's race states (its `raceState`) the scripts check.
STATE_COMPLETE, STATE_FAILED, STATE_LOST = 4, 6, 7


def _route_extra(plan, switched):
    """Metres the player's route adds to the straight line when the junctions in `switched`
    are switched (a short junction left alone, or a trap taken, runs round the loop)."""
    loop = plan.get("loop", LOOP)
    chord = math.hypot(loop, 40) * 2 + JUNCTION_SPAN - 80
    extra = []
    for k, (kind, a) in enumerate(plan["junctions"]):
        on_loop = (kind == "short") != (k in switched)
        extra.append((a, chord - JUNCTION_SPAN if on_loop else 0.0))
    return extra


class Race:
    """The player's and the rival's trains through one stage, for a player who sets the
    slider to `slider` at the prompt, switches the junctions in `switched` and boosts
    at every booster (when `boost`)."""

    def __init__(self, n, slider=30.0, switched=None, boost=True):
        self.n, self.plan = n, stage_plan(n)
        plan = self.plan
        self.slider = slider
        self.switched = set(k for k, (kind, _) in enumerate(plan["junctions"]) if kind == "short") \
            if switched is None else set(switched)
        self.boost = boost
        self.events = {}
        self.run()

    def _along(self, d):
        """The straight-line position of a train `d` metres along its route."""
        for a, extra in self.extra:
            if d > a + JUNCTION_SPAN + extra:
                d -= extra
            elif d > a:
                return None  # on the loop
        return d

    def run(self):
        plan = self.plan
        rival = plan.get("rival", {})
        self.extra = _route_extra(plan, self.switched)
        t = 0.0
        p = dict(d=LEAD, cs=0.0, target=0.0)
        r = dict(d=LEAD + rival.get("ahead", 0), cs=0.0, target=0.0)
        boosters = list(plan["boosters"]) if self.boost else []
        pending = []  # (time, what)
        slow = list(rival.get("slow", []))
        fast = list(rival.get("fast", []))
        released = None
        while t < 200:
            t += FRAME
            if t >= PROMPT and "slide" not in self.events:
                self.events["slide"] = t
                p["target"] = self.slider
            for when, what in sorted(pending):
                if when <= t:
                    pending.remove((when, what))
                    if what == "boost":
                        p["target"] = 45.0
                    elif what == "TrainGo":
                        p["target"] = 30.0
                    elif what == "RivalGo" or what == "release":
                        r["target"] = 28.0
            if t >= PROMPT:
                p["cs"] += (p["target"] - p["cs"]) * min(FRAME, 1.0)
                r["cs"] += (r["target"] - r["cs"]) * min(FRAME, 1.0)
            if t >= FIRST_SPEED:
                p["d"] += p["cs"] * FRAME
            if t >= RIVAL_SPEED:
                r["d"] += r["cs"] * FRAME
            front = p["d"] + HALF
            along = self._along(front)
            if "signal" not in self.events and front >= 70 - ZONE_HALF:
                self.events["signal"] = t
                released = t + plan["delay"]
                pending.append((released, "release"))
            for k, (_, a) in enumerate(plan["junctions"]):
                if f"junction{k}" not in self.events and front >= a:
                    self.events[f"junction{k}"] = t
            if boosters and along is not None and along >= boosters[0] - ZONE_HALF:
                u = boosters.pop(0)
                self.events.setdefault("boosters", []).append(t)
                pending.append((t + 6.0 + 1.0, "TrainGo"))
                self.events.setdefault("boost_at", []).append(t + 1.0)
                # The script taps BOOST a second after the booster armed it.
                pending.append((t + 1.0, "boost"))
            rfront = r["d"] + HALF
            if slow and rfront >= slow[0] - ZONE_HALF:
                slow.pop(0)
                r["target"] = 15.0
            if fast and rfront >= fast[0] - ZONE_HALF:
                fast.pop(0)
                r["target"] = 30.0
                pending.append((t + 10.0, "RivalGo"))
            if "player_finish" not in self.events and along is not None and \
                    along >= plan["finish"] - FINISH_DEPTH / 2 - 2:
                self.events["player_finish"] = t
            if "rival_finish" not in self.events and rfront >= plan["finish"] - FINISH_DEPTH / 2 - 2:
                self.events["rival_finish"] = t
            if "player_finish" in self.events and "rival_finish" in self.events:
                break
        self.events.setdefault("player_finish", 999.0)
        self.events.setdefault("rival_finish", 999.0)

    @property
    def margin(self):
        return self.events["rival_finish"] - self.events["player_finish"]


def _header(n, what):
    plan = stage_plan(n)
    kinds = ", ".join(kind for kind, _ in plan["junctions"])
    return [f"# Stage index {n} ({plan['idea']}): junctions {kinds}; {len(plan['boosters'])} booster(s).",
            f"# {what}",
            "# Written by tools/authoring/race_scene.py --scripts."]


def _start(n, slider):
    """Up to the start prompt, and the slider that ends it; the clock is then at the
    prompt's game time."""
    return [f"assert get {S}/Stages/Stage{n} == {{\"activeSelf\": true}}",
            f"assert get {UI}/Controls/Stage{n} == {{\"activeSelf\": true}}",
            f"assert get {H}/LevelText Label.text == {{\"value\": \"{n + 1}\"}}",
            f"seconds {PROMPT + SLIDER_HOLD:.2f}",
            "# The start prompt holds play until the slider moves.",
            "assert time == {\"timeScale\": 0.0}",
            f"assert get {H}/StartWords/SliderHint == {{\"activeSelf\": true}}",
            f"assert get {S}/Rival == {{\"activeSelf\": true}}",
            f"slide {H}/SpeedSlider {slider:g}",
            "frames 1",
            "assert time == {\"timeScale\": 1.0}",
            f"assert get {H}/StartWords == {{\"activeSelf\": false}}"]


def _moves(n, switched, boost=True, slider=30.0):
    """The player's moves from the slider on: the points switched at once, each boost a
    second after its booster armed it. Returns the lines and the model run."""
    race = Race(n, slider=slider, switched=switched, boost=boost)
    lines = []
    controls = f"{UI}/Controls/Stage{n}"
    zones = f"{S}/Stages/Stage{n}/Zones"
    for k in sorted(switched):
        kind = race.plan["junctions"][k][0]
        lines += [f"# Points {k + 1} ({'the short way' if kind == 'short' else 'onto the loop'}).",
                  f"click {controls}/J{k + 1}", "frames 1",
                  f"assert get {zones}/Junction{k}/Switched == {{\"activeSelf\": true}}"]
    clock = PROMPT + FRAME * (1 + len(switched))
    for k, at in enumerate(race.events.get("boost_at", [])):
        lines += [f"seconds {at - clock:.2f}",
                  f"# Booster {k + 1} has armed the boost.",
                  f"assert get {H}/BoostFull == {{\"activeSelf\": true}}",
                  f"assert get {H}/Boost Button.interactable == true",
                  f"click {H}/Boost",
                  f"assert get {H}/SpeedEffect == {{\"activeSelf\": true}}",
                  f"assert get {H}/Boost Button.interactable == false"]
        clock = at
    return lines, race, clock


def win_script(n):
    plan = stage_plan(n)
    switched = [k for k, (kind, _) in enumerate(plan["junctions"]) if kind == "short"]
    moves, race, clock = _moves(n, switched)
    done = race.events["player_finish"] + 2.0
    unlock = min(n + 1, 10)
    # The stages share the four trains out, each in another livery.
    t, livery = n % TRAINS, (n + 1) % len(LIVERIES)
    lines = _header(n, "Flat out, the short way at every junction, every boost: the player wins.") + [
        f"pref UnlockRacelevels {n}",
        f"# Train {t} in livery {livery}, as the garage leaves them; the scene starts again with them.",
        f"pref Trainnum {t}", f"pref train{t}texture {livery}", "scene TrainRacescene", "frames 1",
        f"assert get {TR}/Player{t} == {{\"activeSelf\": true}}",
        f"assert get {TR}/Player{(t + 1) % TRAINS} == {{\"activeSelf\": false}}"] + [
        f"assert get {TR}/Player{t}/Car{c}/Body Renderer.sharedMaterial == \"{LIVERIES[livery]}\""
        for c in (0, CARS - 1)] + _start(n, 30) + moves + [
        f"seconds {done - clock:.2f}",
        "# Over the line first: the completion panel a second later, play frozen behind it.",
        f"assert get {M} GamemanagerRace.raceState == {STATE_COMPLETE}",
        f"assert get {OV}/Complete == {{\"activeSelf\": true}}",
        f"assert get {OV}/Failed == {{\"activeSelf\": false}}",
        f"assert get {S}/Stages/Stage{n}/Zones/RivalFinish == {{\"activeSelf\": false}}",
        f"assert get {OV}/Complete/Reward Label.text == {{\"value\": \"{REWARD}\"}}",
        f"assert get {OV}/Complete/Balance Label.text == {{\"value\": \"{REWARD}\"}}",
    ] + (["# One panel at a time: the rate prompt comes up over the completion panel in its turn."]
         if n in (2, 6, 9) else []) + [
        f"assert get {OV}/RateUs == {{\"activeSelf\": false}}",
        f"assert get {OV}/Complete/Next == {{\"activeSelf\": {'false' if n == STAGES - 1 else 'true'}}}",
        "assert time == {\"timeScale\": 0.0, \"listenerVolume\": 0.0}",
        f"assert prefs == {{\"prefs\": {{\"Cashscore\": {REWARD}, \"Rateus\": 1, "
        f"\"UnlockRacelevels\": {unlock}, \"currentlevel\": {n}}}}}",
        "# Frozen behind the panel: the rival never gets in, nothing is paid twice.",
        "seconds 2",
        "assert time == {\"timeScale\": 0.0}"] + (
        [f"assert get {OV}/RateUs == {{\"activeSelf\": true}}"] if n in (2, 6, 9) else []) + [
        f"assert get {M} GamemanagerRace.raceState == {STATE_COMPLETE}",
        f"assert get {OV}/Failed == {{\"activeSelf\": false}}",
        f"assert pref Cashscore == {{\"value\": {REWARD}}}"]
    if n < STAGES - 1:
        lines += ["# Next: the same scene at the following stage.",
                  f"click {OV}/Complete/Next",
                  "frames 2",
                  "assert time == {\"scene\": \"TrainRacescene\", \"timeScale\": 1.0}",
                  f"assert pref currentlevel == {{\"value\": {n + 1}}}",
                  f"assert get {S}/Stages/Stage{n + 1} == {{\"activeSelf\": true}}",
                  f"assert get {S}/Stages/Stage{n} == {{\"activeSelf\": false}}",
                  f"assert get {OV}/Complete == {{\"activeSelf\": false}}"]
    return "\n".join(lines) + "\n"


def loss_script(n, slider=12.0):
    plan = stage_plan(n)
    moves, race, clock = _moves(n, [], boost=False, slider=slider)
    done = race.events["rival_finish"] + 1.0
    lines = _header(n, f"The slider only at {slider:g}: the rival finishes first and the race is lost.") + [
        f"pref UnlockRacelevels {n}", "frames 1"] + _start(n, slider) + moves + [
        f"seconds {done - clock:.2f}",
        "# The failed panel at once, without banners; the player's train still runs.",
        f"assert get {M} GamemanagerRace.raceState == {STATE_LOST}",
        f"assert get {OV}/Failed == {{\"activeSelf\": true}}",
        f"assert get {OV}/Complete == {{\"activeSelf\": false}}",
        f"assert get {S}/Stages/Stage{n}/Zones/Finish == {{\"activeSelf\": false}}",
        "assert time == {\"timeScale\": 1.0, \"listenerVolume\": 0.0}",
        f"assert get {TR}/Player0 TrainData.currentSpeed == {slider:g}",
        f"assert prefs == {{\"prefs\": {{\"UnlockRacelevels\": {n}, \"currentlevel\": {n}}}}}",
        "assert pref Cashscore == {\"present\": false}",
        "# Retry: the same stage again.",
        f"click {OV}/Failed/Restart",
        "frames 2",
        f"assert get {S}/Stages/Stage{n} == {{\"activeSelf\": true}}",
        f"assert get {OV}/Failed == {{\"activeSelf\": false}}"]
    return "\n".join(lines) + "\n"


def route_loss_script(n=2):
    """Flat out with every boost, but the wrong way at every junction: the loops lose it."""
    plan = stage_plan(n)
    switched = [k for k, (kind, _) in enumerate(plan["junctions"]) if kind == "trap"]
    moves, race, clock = _moves(n, switched)
    done = race.events["rival_finish"] + 1.0
    lines = _header(n, "Flat out and every boost, but round the loop at every junction: the rival wins.") + [
        "frames 1"] + _start(n, 30) + moves + [
        f"seconds {done - clock:.2f}",
        f"assert get {M} GamemanagerRace.raceState == {STATE_LOST}",
        f"assert get {OV}/Failed == {{\"activeSelf\": true}}",
        f"assert get {OV}/Complete == {{\"activeSelf\": false}}",
        "assert pref Cashscore == {\"present\": false}",
        "assert pref UnlockRacelevels == {\"present\": false}"]
    return "\n".join(lines) + "\n"


def crash_script(n=6):
    """The points onto the loop where wagons stand: the crash fails the race."""
    plan = stage_plan(n)
    trap = next(k for k, (kind, _) in enumerate(plan["junctions"]) if kind == "trap")
    switched = [k for k, (kind, _) in enumerate(plan["junctions"]) if kind == "short" and k < trap] + [trap]
    moves, race, clock = _moves(n, switched, boost=False)
    # Round the first bend of the loop (about 130 m) to the wagons, and 2 s more.
    at = race.events[f"junction{trap}"] + 8.0
    loco = f"{TR}/Player0/Car0"
    lines = _header(n, "The points onto the loop with the wagons on it: the train crashes, the race fails.") + [
        "frames 1"] + _start(n, 30) + moves + [
        f"seconds {at - clock:.2f}",
        "# Crashed: the train stands, the explosion shows, the failed panel follows 2 s later.",
        f"assert get {M} GamemanagerRace.raceState == {STATE_FAILED}",
        f"assert get {loco}/Explosion == {{\"activeSelf\": true}}",
        f"assert get {TR}/Player0 TrainData.currentSpeed == 0",
        f"assert get {OV}/Failed == {{\"activeSelf\": true}}",
        f"assert get {OV}/Complete == {{\"activeSelf\": false}}",
        "assert pref Cashscore == {\"present\": false}",
        "# The rival's arrival later does not change the outcome.",
        f"seconds {race.events['rival_finish'] - at + 2:.2f}",
        f"assert get {M} GamemanagerRace.raceState == {STATE_FAILED}",
        f"assert get {OV}/Failed == {{\"activeSelf\": true}}",
        f"assert get {OV}/Complete == {{\"activeSelf\": false}}",
        "assert pref UnlockRacelevels == {\"present\": false}"]
    return "\n".join(lines) + "\n"


def pause_script(n=0, hold=3.0):
    """Stage `n` won as win_script wins it, with the application sent away and back during
    the start prompt (the prompt still holds) and the pause button used in the race (the
    race stands while the panel is open)."""
    plan = stage_plan(n)
    switched = [k for k, (kind, _) in enumerate(plan["junctions"]) if kind == "short"]
    moves, race, clock = _moves(n, switched)
    start = _start(n, 30)
    at = start.index(f"slide {H}/SpeedSlider 30")
    start[at:at] = ["app pause", "app resume", "# Back from the background: the start prompt still holds play.",
                    "frames 2", "assert time == {\"timeScale\": 0.0}"]
    loco = f"{TR}/Player0/Car0"
    return "\n".join(_header(n, "Won, with the application away during the start prompt and a pause in the race.") + [
        "frames 1"] + start + moves + [
        "seconds 2",
        f"click {H}/Pause",
        f"assert get {OV}/PausePanel == {{\"activeSelf\": true}}",
        "assert time == {\"timeScale\": 0.0, \"listenerVolume\": 0.0}",
        "assert pref pausecounter == {\"value\": 1}",
        f"seconds {hold:g}",
        "# Still paused: nothing has moved on.",
        "assert time == {\"timeScale\": 0.0}",
        f"assert get {OV}/Complete == {{\"activeSelf\": false}}",
        f"click {OV}/PausePanel/Resume",
        f"assert get {OV}/PausePanel == {{\"activeSelf\": false}}",
        "assert time == {\"timeScale\": 1.0, \"listenerVolume\": 1.0}",
        f"seconds {race.events['player_finish'] + 2.0 - clock - 2:.2f}",
        f"assert get {M} GamemanagerRace.raceState == {STATE_COMPLETE}",
        f"assert get {OV}/Complete == {{\"activeSelf\": true}}",
        f"assert pref Cashscore == {{\"value\": {REWARD}}}"]) + "\n"


def camera_script(n=1):
    """The camera button's three views on the player's train, in the race."""
    loco = f"{TR}/Player0/Car0"
    cam = f"{S}/Camera"
    return "\n".join(_header(n, "The camera button: orbit, then the cab, then the chase view again.") + [
        "frames 1"] + _start(n, 30) + [
        "seconds 3",
        f"click {H}/CameraButton",
        "# The orbit view: its touch area shown.",
        f"assert get {H}/OrbitTouch == {{\"activeSelf\": true}}",
        f"assert get {loco}/Interior == {{\"activeSelf\": false}}",
        "seconds 1",
        f"click {H}/CameraButton",
        "# The cab: the rig at the front pose, the cab interior shown.",
        f"assert get {cam} SmoothFollowCamera.distance == 0.1",
        f"assert get {H}/OrbitTouch == {{\"activeSelf\": false}}",
        f"assert get {loco}/Interior == {{\"activeSelf\": true}}",
        "seconds 1",
        f"click {H}/CameraButton",
        f"assert get {cam} SmoothFollowCamera.distance == 25",
        f"assert get {cam} SmoothFollowCamera.height == 8",
        f"assert get {loco}/Interior == {{\"activeSelf\": false}}"]) + "\n"


def _rows(points, per_segment=24):
    """The arc-length table a spline builds from `points` (centripetal Catmull-Rom, a mirrored
    ghost point at each open end, `per_segment` rows a piece): (distance, point) pairs."""
    def knot(a, b):
        return max(math.dist(a, b) ** 0.5, 1e-4)

    def mix(p, q, wp, wq):
        return [wp * a + wq * b for a, b in zip(p, q)]

    def catmull(p, t):
        t0 = 0.0
        t1 = t0 + knot(p[0], p[1])
        t2 = t1 + knot(p[1], p[2])
        t3 = t2 + knot(p[2], p[3])
        u = t1 + (t2 - t1) * t
        a1 = mix(p[0], p[1], (t1 - u) / (t1 - t0), (u - t0) / (t1 - t0))
        a2 = mix(p[1], p[2], (t2 - u) / (t2 - t1), (u - t1) / (t2 - t1))
        a3 = mix(p[2], p[3], (t3 - u) / (t3 - t2), (u - t2) / (t3 - t2))
        b1 = mix(a1, a2, (t2 - u) / (t2 - t0), (u - t0) / (t2 - t0))
        b2 = mix(a2, a3, (t3 - u) / (t3 - t1), (u - t1) / (t3 - t1))
        return mix(b1, b2, (t2 - u) / (t2 - t1), (u - t1) / (t2 - t1))

    n = len(points)
    rows, d = [], 0.0
    for seg in range(n - 1):
        p1, p2 = points[seg], points[seg + 1]
        p0 = points[seg - 1] if seg > 0 else mix(p1, p2, 2, -1)
        p3 = points[seg + 2] if seg + 2 < n else mix(p2, p1, 2, -1)
        prev = catmull([p0, p1, p2, p3], 0.0)
        if not rows:
            rows.append((0.0, prev))
        for k in range(1, per_segment + 1):
            here = catmull([p0, p1, p2, p3], k / per_segment)
            d += math.dist(here, prev)
            rows.append((d, here))
            prev = here
    return rows


def _distance_along(points, target):
    """Metres along the spline through `points` to its point nearest `target`."""
    rows = _rows(points)
    best = None
    for (d0, a), (d1, b) in zip(rows, rows[1:]):
        ab = [y - x for x, y in zip(a, b)]
        length2 = sum(c * c for c in ab) or 1e-12
        t = max(0.0, min(1.0, sum((q - x) * c for q, x, c in zip(target, a, ab)) / length2))
        p = [x + t * c for x, c in zip(a, ab)]
        gap = math.dist(p, target)
        if best is None or gap < best[0]:
            best = (gap, d0 + t * (d1 - d0))
    return best[1]


def readout_script(n=0):
    """The race readouts through stage `n`, the short way, no boost: the metres to the finish
    at the start (along the main line, as the points stand), the speed at a steady 30 m/s with the marker red while braking would stop
    short of the line, and green in the last stretch, when braking still reaches it."""
    plan = stage_plan(n)
    switched = [k for k, (kind, _) in enumerate(plan["junctions"]) if kind == "short"]
    moves, race, clock = _moves(n, switched, boost=False)
    readout = f"{H} RaceReadout"
    marker = f"{S}/StopMarker"
    # Along the main line (round its loops) from the front, HALF ahead of the locomotive's
    # centre, to the line's near end, half the finish's depth before its centre.
    stage = Stage(n)
    finish_at = stage.shape.at(plan["finish"])
    finish_at[1] += 1.5
    to_line = _distance_along(stage.line_points()[0], finish_at) - FINISH_DEPTH / 2 - (LEAD + HALF)
    if abs(to_line - round(to_line) - 0.5) < 0.1 or abs(to_line - round(to_line) + 0.5) < 0.1:
        raise ValueError(f"stage {n}: the metres to the finish, {to_line:.2f}, round either way")
    steady = PROMPT + 15.0  # 30 m/s to a ten-thousandth by then
    green = race.events["player_finish"] - 1.0  # about 30 m before the line
    return "\n".join(_header(n, "The readouts: the metres to the finish, the speed, the marker red, then green.") + [
        "frames 1"] + _start(n, 30)[:7] + [
        "# Standing at the start prompt: no marker; the metres to the line along the main line",
        "# (round the loop: the points are not switched yet).",
        f"assert get {H}/Speed Label.text == {{\"value\": \"0 km/h\"}}",
        f"assert get {H}/FinishDistance Label.text == {{\"value\": \"Finish in {to_line:.0f} m\"}}",
        f"assert get {marker} == {{\"activeSelf\": false}}"] + _start(n, 30)[7:] + moves + [
        f"seconds {steady - clock:.2f}",
        "# Flat out: braking now would take 60 m (30 m of target, 30 m of easing after it),",
        "# well short of the line: the marker is red.",
        f"assert get {H}/Speed Label.text == {{\"value\": \"108 km/h\"}}",
        f"assert get {readout}.predictedStop == 60",
        f"assert get {readout}.predictedInside == false",
        f"assert get {marker} == {{\"activeSelf\": true}}",
        f"assert get {marker}/Outside == {{\"activeSelf\": true}}",
        f"assert get {marker}/Inside == {{\"activeSelf\": false}}",
        f"seconds {green - steady:.2f}",
        "# The last stretch: braking now would still carry the train onto the line.",
        f"assert get {readout}.predictedInside == true",
        f"assert get {marker}/Inside == {{\"activeSelf\": true}}",
        f"assert get {marker}/Outside == {{\"activeSelf\": false}}"]) + "\n"


def _win_moves(n):
    """The lines of win_script(n) from the start checks to the completion panel."""
    body = win_script(n).split("\n")
    start = next(i for i, line in enumerate(body) if line.startswith(f"assert get {S}/Stages/Stage{n} =="))
    end = next(i for i, line in enumerate(body) if line.startswith(f"assert get {OV}/Complete ==")) + 1
    return body[start:end]


def menu_script():
    return "\n".join([
        "# From the main menu's race entry through the garage to race stage index 2 (shown as 3),",
        "# won, and home again: the next stage is open in the menu.",
        "# Written by tools/authoring/race_scene.py --scripts.",
        "pref UnlockTrafficlevels 5",
        "pref UnlockRacelevels 2",
        "scene MainMenu",
        "frames 2",
        "click /Canvas/Title/Play",
        "assert get /Canvas/ModeSelection/Race == {\"activeSelf\": true}",
        "click /Canvas/ModeSelection/Race",
        "assert get /Canvas/Garage == {\"activeSelf\": true}",
        "click /Canvas/Garage/Owned/Use",
        "assert get /Canvas/RaceLevels == {\"activeSelf\": true}",
        "assert get /Canvas/RaceLevels/Grid/Level3 Button.interactable == true",
        "assert get /Canvas/RaceLevels/Grid/Level4 Button.interactable == false",
        "click /Canvas/RaceLevels/Grid/Level3",
        "frames 1",
        "assert time == {\"scene\": \"TrainRacescene\", \"buildIndex\": 5}",
        "assert pref currentlevel == {\"value\": 2}",
        "assert static Menu.LevelnumbersRace == {\"value\": 2}",
        "frames 1"] + _win_moves(2) + [
        "assert pref UnlockRacelevels == {\"value\": 3}",
        f"click {OV}/Complete/Home",
        "frames 2",
        "assert time == {\"scene\": \"MainMenu\"}",
        "assert pref IsNext == {\"value\": 0}",
        "assert get /Canvas/RaceLevels/Grid/Level4 Button.interactable == true"]) + "\n"


def notice_script(traffic_notice):
    """The traffic scene's race notice as tests/scenarios/station/race_notice.txt reaches
    it (`traffic_notice`, that script's text), then race stage index 0 won."""
    return "\n".join([
        "# The traffic manager's level index 4 won as tests/scenarios/station/race_notice.txt wins",
        "# it; its race notice opens race stage index 0, which is then won.",
        "# Written by tools/authoring/race_scene.py --scripts.",
        traffic_notice.rstrip("\n"),
        "frames 1"] + _win_moves(0) + [
        "assert pref UnlockRacelevels == {\"value\": 1}",
        f"assert pref Cashscore == {{\"value\": {2 * REWARD}}}"]) + "\n"


def write_scripts(folder):
    import os

    def put(name, text):
        with open(os.path.join(folder, name), "w", encoding="utf-8", newline="\n") as f:
            f.write(text)

    for n in range(STAGES):
        put(f"win{n}.txt", win_script(n))
        put(f"lose{n}.txt", loss_script(n))
    put("wrong_way.txt", route_loss_script())
    put("crash.txt", crash_script())
    put("pause.txt", pause_script())
    put("camera.txt", camera_script())
    put("readout.txt", readout_script())
    put("menu_to_stage.txt", menu_script())
    with open(os.path.join(folder, "..", "station", "race_notice.txt"), encoding="utf-8") as f:
        put("from_traffic.txt", notice_script(f.read()))


if __name__ == "__main__" and len(sys.argv) == 3 and sys.argv[1] == "--scripts":
    write_scripts(sys.argv[2])
