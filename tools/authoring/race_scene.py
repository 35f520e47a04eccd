"""The race mode (scenes/TrainRacescene.json): 11 stages, one per race level, index 0 to 10.
build.py runs this; `race_scene.py --scripts DIR` writes the console scripts that play
them (tests/scenarios/race) from the same plan.

Every stage is the same kind of line, laid out along +z: the player's line at x = 0 and
the rival's beside it at x = -10, the start signal a few metres ahead of both trains,
then the stage's junctions, booster zones and the finish. A junction is one of two kinds,
both leaving the main line at point a and rejoining it 200 m on at point b:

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

import kit
from kit import bind, comp, fill, keys, label, rect, stretch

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
JUNCTION_SPAN = 200.0
LIVERIES = ["Livery0", "Livery1", "Livery2", "Livery3"]
REWARD = 500

# Per stage: junction kinds in order with the point where each leaves the main line,
# booster zones, the finish, the stage signal's delay and what is special.
PLAN = [
    dict(junctions=[("short", 320)], boosters=[700], finish=1000, delay=2.0, idea="A straight sprint",
         rival=dict(slow=[150]), tutorial=True),
    dict(junctions=[("short", 320)], boosters=[640], finish=1150, delay=2.0, curve=(760, 180),
         idea="A curve where braking pays", tutorial=True),
    dict(junctions=[("trap", 320), ("short", 640)], boosters=[1000], finish=1300, delay=2.0, loop=200,
         idea="The wrong branch is longer"),
    dict(junctions=[("short", 320), ("trap", 640)], boosters=[180, 1000], finish=1350, delay=2.0,
         rival=dict(slow=[600]), idea="A slow-down zone for the rival"),
    dict(junctions=[("trap", 320), ("short", 640)], boosters=[180, 1000], finish=1350, delay=2.0, grade=True,
         idea="Over the hill"),
    dict(junctions=[("short", 320), ("trap", 640)], boosters=[180, 1000], finish=1350, delay=3.0, bridge=1060,
         idea="The lifting bridge"),
    dict(junctions=[("short", 320), ("trap", 640), ("short", 960)], boosters=[180, 1320], finish=1650,
         delay=2.0, crash=True, idea="Obstacles on the loop"),
    dict(junctions=[("trap", 320), ("short", 640), ("short", 960)], boosters=[180, 1320], finish=1650,
         delay=0.0, rival=dict(ahead=20, fast=[100]), idea="The rival starts early"),
    dict(junctions=[("short", 320), ("trap", 640), ("short", 960)], boosters=[180, 1300, 1620], finish=1950,
         delay=2.0, idea="A long race, two boosters in a row"),
    dict(junctions=[("short", 320), ("short", 640), ("trap", 960)], boosters=[180, 1300, 1620], finish=1950,
         delay=2.0, night=True, idea="Racing at night"),
    dict(junctions=[("short", 320), ("trap", 640), ("short", 960), ("short", 1280)],
         boosters=[180, 1620, 1940], finish=2250, delay=2.0, rival=dict(fast=[100, 500, 900, 1300, 1700]),
         idea="The finale: the fastest rival"),
]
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


def button(name, anchor, pos, size, caption, calls, key_comp, sprite="button", color=(0.15, 0.18, 0.24, 0.9),
           active=True, extra=(), font=34):
    n = {"name": name, "components": [rect(pos, size, anchor), comp("Image", sprite=sprite, color=list(color)),
                                      comp("Button", **calls)] + list(extra) + [key_comp],
         "children": [label("Label", caption, size=size, font=font)]}
    if not active:
        n["active"] = False
    return n


def panel(name, title, buttons, active=False, extra=()):
    children = [label("Title", title, pos=(0, 180), size=(1000, 120), font=60)] + list(extra)
    x = -(len(buttons) - 1) * 150
    for i, (bname, text, calls, key_comp) in enumerate(buttons):
        children.append(button(bname, (0.5, 0.5), (x + 300 * i, -160), (260, 110), text, {"onClick": calls},
                               key_comp, font=40))
    return {"name": name, "active": active,
            "components": [stretch(), comp("Image", sprite="panel", color=[0.05, 0.07, 0.1, 0.85])],
            "children": children}


# --- the shape of a stage -----------------------------------------------------------------

class Shape:
    """Maps (u along the line, v to the right of it) to world positions and headings: a
    straight line along +z, on stage 1 bent into a quarter circle to the left from u0 on,
    on stage 4 over a hill."""

    def __init__(self, plan):
        self.curve = plan.get("curve")
        self.grade = plan.get("grade", False)

    def height(self, u):
        if self.grade and 380 < u < 1180:
            return 22.0 * math.sin(math.pi * (u - 380) / 800)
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
        self.plan = PLAN[n]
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
            loop = [sh.at(a + 50, self.loop), sh.at(b - 50, self.loop)]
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
            self.zone(f"Prompt{k}", prompt, a - 110)
            join = self.path("Joins", f"Join{k}")
            zpath = self.zone(f"Junction{k}", "JunctionCollide", a - 40,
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
                binding(key, pad), color=(1, 1, 1, 1), font=26,
                extra=[comp("RouteIndicator", junction=zpath, onObjects=[on], offObjects=[off],
                            onColor=[1, 0.8, 0.1, 1], offColor=[1, 1, 1, 1])]))
            if kind == "trap" and self.plan.get("crash"):
                # Wagons left standing on the loop: a train sent round it runs into them.
                for i, u in enumerate((a + 90, a + 110)):
                    p = self.shape.at(u, self.loop)
                    p[1] += 1.4
                    self.props.append({"name": f"Obstacle{i}", "tag": "Crash", "position": p,
                                       "components": [comp("BoxCollider", size=[3, 3, 8])],
                                       "children": [box("Wagon", (0, 0, 0), (3, 3, 8), "Livery2"),
                                                    box("Stripe", (0, 1.6, 0), (3.1, 0.3, 8.1), "SignalRed")]})

    def build_boosters(self):
        plan = self.plan
        for k, u in enumerate(plan["boosters"]):
            if k == 0 and plan.get("tutorial"):
                self.zone("BoostHint", "TuTCollider", u - 80)
            self.zone(f"Booster{k}", "BoasterON", u, children=[
                box("Pad", (0, -1.7, 0), (4, 0.15, 3), "SignalYellow"),
                box("Arch", (0, 3.5, 0), (9, 0.5, 0.5), "SignalYellow")])
            self.zone(f"BoosterEnd{k}", "BoasterOff", u + 150)

    def build_rival_zones(self):
        rival = self.plan.get("rival", {})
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
                 "children": [box("Arm", (0, 0, 0), (3, 0.3, 0.3), "SignalRed")]}]})
        self.props.append({"name": "StartSignal", "position": [0, p[1] - 0.6, u], "children": lamps + [
            box("Beam", (-5, 7.4, 0), (16, 0.4, 0.4), "Sign")]})
        sig = self.path("Props", "StartSignal")
        self.green = [f"{sig}/Lamps{i}/Green" for i in range(2)]
        self.red = [f"{sig}/Lamps{i}/Red" for i in range(2)]
        self.anims = [f"{sig}/Lamps{i}/Barrier" for i in range(2)]

    def build_finish(self):
        f = self.plan["finish"]
        win = self.zone("Finish", "Win", f, size=(8, 6, 3))
        lose = self.zone("RivalFinish", "Lose", f, RIVAL_X, size=(8, 6, 3))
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
        if plan.get("bridge"):
            u = plan["bridge"]
            p = self.shape.at(u, 0)
            y = p[1] - 0.6
            self.props += [
                box("Canal", (-40, y - 0.8, u), (220, 0.3, 16), "Water"),
                {"name": "Bridge", "position": [0, y, u], "components": [comp("BridgeRace",
                    shipanim=self.path("Props", "Ship"), path1=self.path("Props", "Bridge", "Deck1"),
                    path2=self.path("Props", "Bridge", "Deck2"))],
                 "children": [box("Deck1", (0, 0, 0), (5, 0.5, 18), "Sleeper"),
                              box("Deck2", (RIVAL_X, 0, 0), (5, 0.5, 18), "Sleeper"),
                              box("TowerL", (RIVAL_X - 5, 5, 0), (1, 10, 1), "Sign"),
                              box("TowerR", (5, 5, 0), (1, 10, 1), "Sign")]},
                {"name": "Ship", "position": [-60, y - 0.2, u],
                 "components": [comp("Animator", parameters=["Shippullopen", "Shippullclose"])],
                 "children": [box("Hull", (0, 0, 0), (14, 2, 5), "Livery0"),
                              box("Cabin", (-3, 2, 0), (4, 2.5, 3.5), "Default"),
                              box("Mast", (2, 4, 0), (0.3, 6, 0.3), "Sign")]}]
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
                out.append(box(f"House{k}", (p[0], p[1] + 2.4, p[2]), (8, 6, 10), "Sign",
                               rotation=[0, self.shape.heading(u), 0]))
                out.append(box(f"Roof{k}", (p[0], p[1] + 5.8, p[2]), (9, 1, 11), "Livery1",
                               rotation=[0, self.shape.heading(u), 0]))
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
            Delaytime=self.plan["delay"], Stagedetect=win, Rivaldetect=lose, Gmr=M)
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
    return {"name": name, "position": [p[0], p[1] - 0.6, p[2]], "children": [
        box("Trunk", (0, 2, 0), (0.6, 4, 0.6), "Sleeper"),
        {"name": "Crown", "position": [0, 5, 0], "scale": [4, 4, 4],
         "components": [comp("Renderer", mesh="sphere", sharedMaterial="Ground")]}]}


# --- the trains ------------------------------------------------------------------------------

def train(name, tag, livery, extra_lead=(), root_components=(), visible=True):
    """A spline-driven train: per car a body follower and a front and a back axle follower,
    all children of the root (which stays at the origin), sharing one route."""
    base = f"{TR}/{name}" if name != "Rival" else f"{S}/Rival"
    children = []
    for c in range(CARS):
        lead = c == 0
        body_children = [box("Body", (0, 1.7, 0), (2.8, 2.6 if lead else 2.4, 10 if lead else 9.6), livery),
                         box("Roof", (0, 3.1, 0), (3.0, 0.3, 9.2), "Default")]
        if lead:
            body_children += [box("Cab", (0, 3.6, 3.4), (2.6, 1.2, 2.0), "Default"),
                              box("Nose", (0, 1.4, 5.2), (2.6, 1.8, 0.6), "Sign")]
        body_children[0]["components"].append(comp("TrainModify", TrainMats=LIVERIES, Mesh=f"{base}/Car{c}/Body"))
        car = {"name": f"Car{c}", "components": [
            comp("SplineFollower", positionUnit=1, startPosition=LEAD - CAR_PITCH * c, speed=0, route=base)],
            "children": body_children}
        if lead:
            car["tag"] = tag
            car["components"] += [comp("Rigidbody", isKinematic=True, useGravity=False),
                                  comp("BoxCollider", size=[2.8, 3, 10])] + list(extra_lead)
        children.append(car)
        for side, off in (("F", AXLE), ("B", -AXLE)):
            children.append({"name": f"Axle{side}{c}", "components": [
                comp("SplineFollower", positionUnit=1, startPosition=LEAD - CAR_PITCH * c + off, speed=0,
                     route=base)],
                "children": [box("Bogie", (0, 0.35, 0), (2.2, 0.7, 2.4), "Sleeper")]})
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
    t = train(f"Player{i}", "Trainplayer", LIVERIES[i], extra_lead=[manager], visible=False)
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
    base = S + "/Rival"
    loco = base + "/Car0"
    t = train("Rival", "AiLocomotive", "Livery3", extra_lead=[
        comp("RivalTrainController", train=base, gmr=M), comp("RivalBrake"), comp("AiSpeedControlRace", gmr=M)])
    t["components"][1]["fields"]["RTC"] = loco
    t["active"] = False
    return t


# --- the panel and the overlay ------------------------------------------------------------------

def hud():
    return {"name": "HUD", "components": [fill()], "children": [
        # Behind every control: the orbit camera's drag area (shown in the orbit view).
        {"name": "OrbitTouch", "active": False, "components": [fill(), comp("DragArea")]},
        image("SpeedEffect", (0.5, 0.5), (0, 0), (1920, 1080), "white", (1, 0.7, 0.2, 0.18), active=False),
        {"name": "SpeedSlider", "components": [
            rect((-120, -20), (90, 560), (1, 0.5)),
            comp("Slider", minValue=0, maxValue=30, value=0, direction=2, onValueChanged=[call("TrainSpeedControl")]),
            keys("speed")],
         "children": [image("Handle", (0.5, 1), (0, 40), (150, 50), "button", (0.2, 0.7, 1, 1), active=False,
                            children=[label("Label", "SPEED", size=(150, 50), font=26)])]},
        label("Speed", "0", (1, 0), (-300, 330), (200, 80), 56),
        label("SpeedUnit", "km/h", (1, 0), (-300, 280), (200, 40), 26),
        button("Brake", (1, 0), (-330, 130), (200, 200), "BRAKE", {
            "onPress": [call("BrakeBtn", "bool", boolValue=True)],
            "onRelease": [call("BrakeBtn", "bool", boolValue=False)]}, keys("brake"), sprite="pause",
            color=(0.85, 0.2, 0.2, 1), font=30),
        button("Boost", (1, 0), (-560, 130), (200, 200), "BOOST", {"onClick": [call("TrainBoost")]}, keys("boost"),
            sprite="circle", color=(1, 0.6, 0.1, 1), font=30),
        image("BoostFull", (1, 0), (-560, 260), (200, 30), "white", (0.2, 1, 0.3, 1), active=False),
        image("BoostDrain", (1, 0), (-560, 260), (200, 30), "white", (1, 0.4, 0.1, 1), active=False),
        button("Horn", (0, 0), (140, 130), (180, 180), "HORN", {
            "onPress": [call("Honk", "bool", boolValue=True)],
            "onRelease": [call("Honk", "bool", boolValue=False)]}, keys("horn"), sprite="horn", color=(1, 1, 1, 1),
            font=28),
        button("Pause", (0, 1), (90, -90), (120, 120), "II", {"onClick": [cmd("Paused")]}, keys("pause"),
               sprite="pause", color=(1, 1, 1, 1)),
        button("CameraButton", (0, 1), (240, -90), (120, 120), "CAM", {"onClick": [call("cameraswitchnew")]},
               keys("camera"), sprite="camera", color=(1, 1, 1, 1), font=26),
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
        label("LeftPrompt", "Points ahead: switch them for the short way", (0.5, 0.5), (0, 140), (1100, 60), 34,
              active=False),
        label("RightPrompt", "Points ahead: the branch is a long loop", (0.5, 0.5), (0, 80), (1100, 60), 34,
              active=False),
        {"name": "StartLights", "components": [rect((0, -150), (300, 120), (0.5, 1))], "children": [
            image("Red", (0.5, 0.5), (-60, 0), (90, 90), "circle", (0.95, 0.1, 0.1, 1), active=False),
            image("Green", (0.5, 0.5), (60, 0), (90, 90), "circle", (0.1, 0.95, 0.2, 1), active=False)]},
        label("Busy", "Signal red: the rival waits", (0.5, 1), (0, -230), (900, 50), 30, active=False),
        label("Proceed", "Green: the rival is off!", (0.5, 1), (0, -230), (900, 50), 30, active=False),
        label("StartCount", "Beat the rival to the finish", (0.5, 0.5), (0, 220), (1100, 70), 44, active=False),
        label("SliderHint", "Slide the speed up to start the race", (1, 0.5), (-480, 0), (560, 80), 34,
              active=False),
        label("BoostHint", "Pass the booster, then tap BOOST", (1, 0), (-560, 330), (520, 60), 30, active=False),
        image("Fade", (0.5, 0.5), (0, 0), (1920, 1080), "white", (0, 0, 0, 0.6), active=False),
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
        SliderControl=H + "/SpeedSlider", Sliderhandle=H + "/SpeedSlider/Handle", textSliderValue=H + "/Speed",
        gameplaypanel=[OV + "/Complete", OV + "/Failed", OV + "/PausePanel", OV + "/Loading"],
        Levelcompletepanel=OV + "/Complete", Nextbtn=OV + "/Complete/Next", pausedpanel=OV + "/CarPause",
        rateuspanel=OV + "/RateUs", leveltext=H + "/LevelText", scoretext=OV + "/Complete/Reward",
        scoretext3=OV + "/Complete/Balance", StartStageCount=H + "/StartCount",
        tutorialSlider=H + "/SliderHint", tutorialBoost=H + "/BoostHint", boastbtn=H + "/Boost",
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
        fadeinfadeoutpanel=H + "/Fade", leftrightimageonff=H + "/Route", **lists)]}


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
