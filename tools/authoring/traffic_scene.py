"""The traffic-manager mode (scenes/Thirdscene.json): 14 station areas, one per level.
build.py runs this.

A level is a stack of rows 50 m apart along z, each row a small conflict the player
solves with one button:

  J   overtaking: a slow train, then a fast one on the same line; the junction button
      must send the fast one onto the branch after the slow one has passed the junction
      zone, or it runs into the slow one.
  JS  a crossing: a fast train on the main line and a slow one on a cross line reach the
      crossing together; the signal button must hold the cross train (red) until the
      fast one is over, then let it go (green). The row's junction is the other way out:
      set before the fast train arrives it takes the branch, which misses the crossing.
  L   a lone train to a platform of its own (no conflict).

Rows start 14 s apart (11 s from level index 7, 9 s from 11), so no two buttons
are due at the same moment. ROW_EVENTS below gives, for every
row kind, the moments of its buttons; tests/scenarios/station/*.txt are written from the
same table (tools/authoring/traffic_scene.py --scripts prints them).

Only the chosen level's objects are active (the manager shows them), so the levels overlap
in space.
"""
import sys

import kit
from kit import bind, comp, fill, label, panel, rect

S = "/Thirdscene"
M = S + "/Manager"
UI = S + "/UI"
OV = UI + "/Overlay"
LEVELS = 14

# The rows of each level, bottom to top.
PLAN = [
    ["J"],
    ["JS"],
    ["JS", "L"],
    ["JS", "J"],
    ["JS", "JS"],
    ["JS", "J", "JS"],
    ["JS", "JS", "J"],
    ["JS", "JS", "JS"],
    ["JS", "J", "JS", "JS"],
    ["JS", "JS", "J", "JS"],
    ["JS", "JS", "JS", "JS"],
    ["JS", "JS", "J", "JS", "JS"],
    ["JS", "JS", "JS", "J", "JS"],
    ["JS", "JS", "JS", "JS", "JS"],
]
IDEAS = [
    "Tutorial: send the fast train onto the branch",
    "Hold the cross train at the red signal while the other crosses",
    "A crossing, then a lone arrival at its own platform",
    "A crossing, then a fast train to send past a slow one",
    "Two crossings, one after the other",
    "Two crossings around an overtaking line",
    "Two crossings, then an overtaking line",
    "Three crossings, with shorter gaps between them",
    "Three crossings and an overtaking line",
    "Three crossings around an overtaking line",
    "Four crossings",
    "Four crossings and an overtaking line, close together",
    "Four crossings around an overtaking line, close together",
    "The finale: five crossings, close together",
]

ROW_GAP = 50.0        # metres between rows along z
COLUMN_GAP = 240.0    # metres between the columns of rows along x
# Seconds between the rows' first releases: shorter in the later levels.
def row_start(n):
    return 14.0 if n < 7 else 11.0 if n < 11 else 9.0


FIRST_RELEASE = 1.0   # seconds from the start of the sequence to the first train
SEQUENCE_START = 4.0  # the manager starts the sequence 4 s after the level is set up
CAR_SPACING = 6.0
CARS = 3
# The cars are drawn from the express models (14 m by 3 m by 4 m, their origin on the rail
# top) shrunk to the board's small cars: 5 m long, so a metre between cars, as wide as
# their colliders and a little flatter. The Livery parts take each train's colour.
DRAWN = (2.0 / 3.0, 0.6, 5.0 / 14.0)


def car_model(lead, livery):
    """The drawn car; seen from above the model is mostly grey roof, so a band of the
    train's colour runs along it and the trains stay told apart at a glance."""
    body = {"name": "Body", "scale": list(DRAWN),
            "components": [comp("Renderer", mesh="box", sharedMaterial=livery,
                                model=f"trains/express_{'loco' if lead else 'coach'}.glb")]}
    band = box("Roof", (0, 2.7, -0.3 if lead else 0), (0.9, 0.05, 3.0 if lead else 4.2), livery)
    return [body, band]
LINE_END = 200.0

# Per row kind: the trains (line, speed, release after the row's start) and the moments
# (seconds after the row's start) a careful player presses its buttons.
ROW_TRAINS = {
    "J": [("Main", 8.0, 0.0), ("Main", 20.0, 8.0)],
    "JS": [("Main", 20.0, 0.0), ("Cross", 8.0, 5.4)],
    "L": [("Main", 12.0, 2.0)],
}
ROW_EVENTS = {
    # After the slow train has left the junction zone (5.75 s) and before the fast
    # one reaches it (9.4 s).
    "J": [(7.5, "junction")],
    # Red before the cross train reaches its zone (6.0 s), green once the fast train
    # is over the crossing (7.6 s).
    "JS": [(1.0, "signal"), (9.0, "signal")],
    "L": [],
}
# When the last train of a row has arrived, after the row's start (the slow train of
# J at 22.75 s is the latest).
ROW_DONE = {"J": 23.0, "JS": 12.0, "L": 17.5}

JUNCTION_KEYS = [("Q", "a"), ("W", "b"), ("E", "x"), ("R", "y"), ("T", "rightstick")]
# D-pad left and right move the button focus in the front end, and the zoom
# buttons keep to their keys, so the signals take the rest of the pad.
SIGNAL_KEYS = [("1", "dpup"), ("2", "leftshoulder"), ("3", "dpdown"), ("4", "back"), ("5", "leftstick")]
LIVERIES = ["Livery0", "Livery1", "Livery2", "Livery3"]


def cmd(text):
    return bind(M, "GamemanagerStation", "GameplayController", "string", stringValue=text)


def call(method, kind="none", **value):
    return bind(M, "GamemanagerStation", method, kind, **value)


def binding(keys_, pads):
    """A KeyBinding from one name or a list of names each (a bare string is one name)."""
    one = lambda names: [names] if isinstance(names, str) else list(names)
    bad = [p for p in one(pads) if p not in kit.PAD_BUTTONS]
    if bad:
        raise ValueError(f"unknown gamepad buttons {bad}")
    return comp("KeyBinding", keys=one(keys_), padButtons=one(pads))


def box(name, pos, size, material, active=True, **extra):
    n = {"name": name, "position": list(pos), "scale": list(size),
         "components": [comp("Renderer", mesh="box", sharedMaterial=material)]}
    if not active:
        n["active"] = False
    n.update(extra)
    return n


def button(name, anchor, pos, size, caption, on_click, key=None, **style):
    """A button with its caption under it; `key` is (keys, pad buttons) or None."""
    return kit.button(name, anchor, pos, size, {"onClick": on_click}, binding(*key) if key else None,
                      caption=label("Label", caption, pos=(0, -size[1] / 2 - 24), size=(size[0] + 60, 40), font=26),
                      **style)


# --- one level ---------------------------------------------------------------------------

class Level:
    """The objects of level `n`: the level root (levelscript), its map, control panel and go panel."""

    def __init__(self, n):
        self.n = n
        self.root = f"{S}/Levels/Level{n}"
        self.controls = f"{UI}/Controls/Level{n}"
        self.tracks, self.zones, self.trains, self.joins, self.scenery = [], [], [], [], []
        self.buttons, self.rows_ui = [], []
        self.releases = []  # (time, train node name, indicator, marker)
        self.junctions = 0
        self.signals = 0
        self.train_no = 0
        self.x0 = 0.0  # the row's column, along x
        rows = len(PLAN[n])
        # Up to two rows stack in one column; more go side by side in two columns, so
        # the area keeps to the screen's shape.
        self.per_column = rows if rows <= 2 else (rows + 1) // 2
        self.columns = (rows + self.per_column - 1) // self.per_column

    def place(self, node):
        node["position"][0] += self.x0
        return node

    # paths
    def track_path(self, name):
        return f"{self.root}/Tracks/{name}"

    def rail(self, name, points):
        self.tracks.append({"name": name, "components": [
            comp("Spline", points=[[p[0] + self.x0, p[1], p[2]] for p in points]),
            comp("Renderer", mesh="track", sharedMaterial="Rail")]})
        return self.track_path(name)

    def train(self, line_path, speed, release, tutorial=False):
        k = self.train_no
        self.train_no += 1
        name = f"Train{k}"
        base = f"{self.root}/Trains/{name}"
        cars = []
        for c in range(CARS):
            lead = c == 0
            car = {"name": f"Car{c}", "tag": "AiLocomotive", "components": [
                comp("Rigidbody", isKinematic=True),
                comp("BoxCollider", size=[2, 2, 4]),
                comp("SplineFollower", spline=line_path, positionUnit=1,
                     startPosition=14 - CAR_SPACING * c, speed=speed,
                     onEnd=[{"target": M, "component": "GamemanagerStation", "method": "CheckTrainCounter",
                             "argument": None}] if lead else [])],
                "children": car_model(lead, LIVERIES[k % 4])}
            if lead:
                car["children"].append({"name": "Explode", "active": False, "position": [0, 2, 0],
                                        "components": [comp("ParticleEffect")]})
                car["components"].append(comp("trainController", Buggies=[f"{base}/Car{i}" for i in range(CARS)],
                                              Explode=f"{base}/Car0/Explode"))
                if tutorial:
                    car["components"].append(comp("TutorialTrafficManager", Tutorial1=f"{UI}/Tutorial",
                                                  Tutorial2=f"{UI}/Tutorial/Arrow",
                                                  TutorialColliderSlider=f"{UI}/Tutorial/Arrow"))
                    car["components"].append(comp("TutGobtn", TutorialGO=f"{UI}/Tutorial"))
            cars.append(car)
        self.trains.append({"name": name, "active": False, "children": cars})
        indicator = f"{self.controls}/Trains/T{k}/Coming"
        marker = f"{self.controls}/Trains/T{k}/PlusOne"
        self.rows_ui.append({"name": f"T{k}", "components": [rect((130, -260 - 34 * k), (260, 34), (0, 1))],
                             "children": [label("Name", f"Train {k + 1}", pos=(-40, 0), size=(140, 36), font=26),
                                          label("Coming", "on its way", pos=(90, 0), size=(160, 36), font=22,
                                                active=False),
                                          label("PlusOne", "+1", pos=(190, 0), size=(60, 36), font=30,
                                                active=False)]})
        self.releases.append((release, f"{base}", indicator, marker, f"{base}/Car0"))

    def zone(self, name, tag, pos, size, components, children=()):
        z = {"name": name, "tag": tag, "position": [pos[0] + self.x0, pos[1], pos[2]],
             "components": [comp("BoxCollider", isTrigger=True, size=list(size))] + list(components)}
        if children:
            z["children"] = list(children)
        self.zones.append(z)
        return f"{self.root}/Zones/{name}"

    # rows
    def row(self, r, kind, start):
        self.x0 = (r // self.per_column) * COLUMN_GAP
        z = (r % self.per_column) * ROW_GAP
        y = 0.6
        main = self.rail(f"Main{r}", [(0, y, z), (30, y, z), (60, y, z), (120, y, z), (LINE_END, y, z)])
        # Platforms at the ends of the lines, and a station building.
        self.scenery.append(self.place(box(f"Platform{r}", (180, 0.4, z - 3.2), (36, 0.8, 3), "Platform")))
        self.scenery.append(self.place(box(f"Station{r}", (185, 2.5, z - 9), (20, 5, 6), "Default")))
        self.scenery.append(self.place(box(f"Roof{r}", (185, 5.3, z - 9), (22, 0.6, 7), "Livery0")))
        trains = ROW_TRAINS[kind]
        if kind in ("J", "JS"):
            branch = self.rail(f"Branch{r}", [(60, y, z), (75, y, z + 8), (90, y, z + 13), (110, y, z + 14),
                                              (LINE_END, y, z + 14)])
            self.scenery.append(self.place(box(f"Platform{r}b", (180, 0.4, z + 17.2), (36, 0.8, 3), "Platform")))
            j = self.junctions
            self.junctions += 1
            meta = f"{self.root}/Joins/Join{r}"
            self.joins.append({"name": f"Join{r}", "components": [
                comp("SplineConnection", points=[{"spline": main, "point": 2}, {"spline": branch, "point": 0}]),
                comp("SplineJunction", label=f"J{j + 1}")]})
            straight = f"{self.root}/Zones/Junction{r}/Straight"
            turn = f"{self.root}/Zones/Junction{r}/Branch"
            zpath = self.zone(f"Junction{r}", "JunctionCollide", (45, y, z), (2, 4, 4),
                              [comp("JunctionController", usejunction=False, junction=meta)],
                              [box("Straight", (10, -0.5, 0), (10, 0.2, 0.6), "Default"),
                               box("Branch", (10, -0.5, 3), (10, 0.2, 0.6), "SignalYellow", active=False,
                                   rotation=[0, -30, 0]),
                               box("Post", (0, 2, -4), (0.5, 4, 0.5), "Sign")] +
                              [box(f"Mark{i}", (-2 + 2 * i, 4.5, -4), (1.5, 1.5, 1.5), "SignalYellow")
                               for i in range(j + 1)])
            keys_ = JUNCTION_KEYS[j]
            self.buttons.append(button(
                f"J{j + 1}", (0, 0), (100 + 150 * j, 110), (110, 110), f"J{j + 1} ({keys_[0]})",
                [bind(zpath, "JunctionController", "Junction")] + ([cmd("Resumetut")] if self.n == 0 else []),
                key=keys_, color=(1, 1, 1, 1), sprite="forward",
                extra=[comp("RouteIndicator", junction=zpath, onObjects=[turn], offObjects=[straight],
                            onColor=[1, 0.8, 0.1, 1], offColor=[1, 1, 1, 1], onSprite="arrow_right",
                            offSprite="forward")]))
        if kind == "JS":
            cross = self.rail(f"Cross{r}", [(150, y, z - 30), (150, y, z - 15), (150, y, z + 6)])
            self.scenery.append(self.place(box(f"Platform{r}c", (153.2, 0.4, z + 3), (3, 0.8, 8), "Platform")))
            s = self.signals
            self.signals += 1
            red = f"{self.root}/Zones/Signal{r}/Red"
            green = f"{self.root}/Zones/Signal{r}/Green"
            zpath = self.zone(f"Signal{r}", "detect", (150, y, z - 8), (4, 4, 2),
                              [comp("TrackController", Stop=False)],
                              [box("Post", (-4, 2.4, 0), (0.5, 5, 0.5), "Sign"),
                               box("Red", (-4, 5.5, 0), (2.4, 2.4, 2.4), "SignalRed", active=False),
                               box("Green", (-4, 5.5, 0), (2.4, 2.4, 2.4), "SignalGreen")] +
                              [box(f"Mark{i}", (-4, 0.5, 3 + 2 * i), (1.5, 1.5, 1.5), "Default")
                               for i in range(s + 1)])
            keys_ = SIGNAL_KEYS[s]
            me = f"{self.controls}/Buttons/S{s + 1}"
            self.buttons.append(button(
                f"S{s + 1}", (1, 0), (-100 - 150 * s, 110), (110, 110), f"S{s + 1} ({keys_[0]})",
                [bind(zpath, "TrackController", "StopTrain"), bind(me, "TrafficLightData", "StopTrain")],
                key=keys_, color=(0.2, 0.9, 0.3, 1), sprite="forward",
                extra=[comp("TrafficLightData", green="forward", Red="pause", zone=zpath),
                       comp("RouteIndicator", signal=zpath, onObjects=[red], offObjects=[green],
                            onColor=[0.95, 0.15, 0.1, 1], offColor=[0.2, 0.9, 0.3, 1])]))
        for line, speed, at in trains:
            path = {"Main": main, "Cross": self.track_path(f"Cross{r}")}[line]
            self.train(path, speed, start + at, tutorial=(self.n == 0 and speed > 10))
        if self.n == 0:
            # The tutorial stops play as the fast train comes up to the junction, and
            # goes when it has passed the junction zone.
            self.zone("TutorialStop", "TuTCollider", (25, y, z), (1, 4, 4), [])
            self.zone("TutorialDone", "Gotut", (53, y, z), (1, 4, 4), [])

    def build(self):
        for r, kind in enumerate(PLAN[self.n]):
            self.row(r, kind, FIRST_RELEASE + row_start(self.n) * r)
        order = sorted(range(len(self.releases)), key=lambda i: self.releases[i][0])
        # `Train` is in release order; the train names keep the row order.
        times, prev = [], 0.0
        for i in order:
            times.append(round(self.releases[i][0] - prev, 3))
            prev = self.releases[i][0]
        level = {"name": f"Level{self.n}", "active": False, "components": [comp(
            "levelscript",
            Train=[self.releases[i][1] for i in order],
            TrainIndicator=[self.releases[i][2] for i in order],
            spawningTime=times,
            TrainEngines=[self.releases[i][4] for i in order],
            Trainplusone=[self.releases[i][3] for i in order])],
            "children": [{"name": "Tracks", "children": self.tracks},
                         {"name": "Joins", "children": self.joins},
                         {"name": "Zones", "children": self.zones},
                         {"name": "Trains", "children": self.trains}]}
        zmin, zmax = -30.0, (self.per_column - 1) * ROW_GAP + 18.0
        xmax = (self.columns - 1) * COLUMN_GAP + LINE_END
        zc, xc = (zmin + zmax) / 2, xmax / 2
        depth = zmax - zmin
        # High enough for the area's depth and for its width (16:9, about 90 degrees across).
        height = max(100.0, depth * 1.1 + 40.0, xmax * 0.5 + 10.0)
        cam = {"name": "Camera", "position": [xc, height, zc - height * 0.25], "rotation": [75, 0, 0],
               "components": [comp("Camera", farClipPlane=2000, fieldOfView=60),
                              comp("StationCamera", minHeight=30, maxHeight=height * 1.3,
                                   area=[0, zmin - 20, xmax, zmax + 20]),
                              comp("AudioListener")]}
        mapnode = {"name": f"Map{self.n}", "active": False, "children": self.scenery + [cam]}
        camera = f"{S}/Maps/Map{self.n}/Camera"
        zooms = [button("ZoomIn", (1, 1), (-80, -80), (90, 90), "Zoom + (Z)",
                        [bind(camera, "StationCamera", "zoomIn")], key=(["Z"], []), sprite="circle",
                        color=(0.45, 0.6, 0.9, 1)),
                 button("ZoomOut", (1, 1), (-260, -80), (90, 90), "Zoom - (X)",
                        [bind(camera, "StationCamera", "zoomOut")], key=(["X"], []), sprite="circle",
                        color=(0.3, 0.4, 0.6, 1))]
        controls = {"name": f"Level{self.n}", "active": False, "components": [fill()], "children": [
            {"name": "Buttons", "components": [fill()], "children": self.buttons + zooms},
            {"name": "Trains", "components": [fill()], "children": self.rows_ui}]}
        go = {"name": f"Level{self.n}", "active": False, "components": [fill()],
              "children": [label("Idea", IDEAS[self.n], (0.5, 1), (0, -140), (1100, 50), 28)]}
        return level, mapnode, controls, go


# --- the scene ---------------------------------------------------------------------------

def hud():
    return {"name": "HUD", "components": [fill()], "children": [
        # Drag anywhere behind the buttons to pan the camera.
        {"name": "PanArea", "components": [fill(), comp("DragArea", sensitivity=0.2)]},
        button("Pause", (0, 1), (90, -80), (100, 100), "Pause (Esc)", [cmd("Paused")],
               key=(["Escape", "P"], ["start"]), sprite="pause", color=(1, 1, 1, 1)),
        button("FastForward", (0, 1), (270, -80), (100, 100), "2x (Space)", [call("increaseSpeed")],
               key=(["Space"], ["rightshoulder"]), sprite="forward", color=(1, 0.84, 0.2, 1)),
        label("FastHint", "Tap 2x to fast-forward", (0, 1), (270, -190), (320, 36), 22),
        label("LevelTitle", "Level", (0.5, 1), (-60, -40), (160, 60), 36),
        label("LevelText", "1", (0.5, 1), (50, -40), (100, 60), 40),
        label("CountTitle", "Arrived", (0.5, 1), (-90, -90), (160, 50), 30),
        label("Counter", "0", (0.5, 1), (10, -90), (60, 50), 34),
        label("Slash", "/", (0.5, 1), (45, -90), (30, 50), 34),
        label("Count", "0", (0.5, 1), (80, -90), (60, 50), 34),
        label("StartCount", "Trains are on their way - keep them apart!", (0.5, 1), (0, -185), (900, 50), 28,
              active=False),
    ]}


def overlay():
    next_ = button("Next", (0.5, 0.5), (300, -160), (260, 110), "", [cmd("Next")], key=(["Return"], ["a"]))
    next_["children"] = [label("Label", "NEXT", size=(260, 110), font=40)]
    complete = panel("Complete", "Level complete", [
        ("Home", "HOME", [cmd("Home")], None),
        ("Restart", "RETRY", [cmd("Restart")], binding(["Backspace"], ["b"]))],
        extra=[label("RewardTitle", "Reward", pos=(-120, 60), size=(300, 70), font=40),
               label("Reward", "0", pos=(120, 60), size=(200, 70), font=48),
               label("BalanceTitle", "Coins", pos=(-120, -10), size=(300, 70), font=40),
               label("Balance", "0", pos=(120, -10), size=(200, 70), font=48), next_])
    # The panel's buttons go -300, 0; Next sits at +300.
    for c in complete["children"]:
        if c["name"] == "Home":
            c["components"][0]["fields"]["anchoredPosition"] = [-300, -160]
        if c["name"] == "Restart":
            c["components"][0]["fields"]["anchoredPosition"] = [0, -160]
    return {"name": "Overlay", "components": [fill()], "children": [
        complete,
        panel("Failed", "Crash! Level failed", [("Home", "HOME", [cmd("Home")], None),
                                                ("Restart", "RETRY", [cmd("Restart")], binding(["Return"], ["a"]))]),
        panel("PausePanel", "Paused", [("Home", "HOME", [cmd("Home")], None),
                                       ("Restart", "RETRY", [cmd("Restart")], None),
                                       ("Resume", "RESUME", [cmd("Resume")], binding(["Escape", "P"], ["start"]))]),
        panel("Loading", "Loading...", []),
        panel("CarPause", "Paused", [("Resume", "RESUME", [cmd("Resumecar")], binding(["Escape", "P"], ["start"]))]),
        panel("RateUs", "Enjoying the station?", [("Rate", "RATE", [cmd("Rateus")], None),
                                                  ("Later", "LATER", [cmd("Laternow")], None)]),
        panel("RaceNotice", "Race mode is open", [
            ("Play", "PLAY", [call("RMfunc", "int", intValue=0)], binding(["Return"], ["a"])),
            ("Close", "LATER", [call("TMplaybackbtn")], binding(["Backspace"], ["b"]))]),
        {"name": "Effects", "children": [
            {"name": "Confetti1", "active": False, "components": [comp("ParticleEffect")]},
            {"name": "Confetti2", "active": False, "components": [comp("ParticleEffect")]}]},
    ]}


def tutorial():
    return {"name": "Tutorial", "active": False, "components": [fill()], "children": [
        label("Text", "The fast train will catch the slow one: tap J1 (Q) to send it onto the branch",
              (0.5, 0.5), (0, 120), (1200, 80), 36),
        {"name": "Arrow", "active": False,
         "components": [rect((100, 260), (90, 90), (0, 0)), comp("Image", sprite="reverse", color=[1, 0.84, 0.2, 1])]},
    ]}


def manager(levels):
    n = range(LEVELS)
    return {"name": "Manager", "components": [comp(
        "GamemanagerStation",
        gameplaypanel=[OV + "/Complete", OV + "/Failed", OV + "/PausePanel", OV + "/Loading"],
        Levels=[f"{S}/Levels/Level{i}" for i in n],
        ControlPanels=[f"{UI}/Controls/Level{i}" for i in n],
        GoPanel=[f"{UI}/Go/Level{i}" for i in n],
        mapSpawn=[f"{S}/Maps/Map{i}" for i in n],
        Traincounttxt=UI + "/HUD/Count", Traincountertxt=UI + "/HUD/Counter", leveltext=UI + "/HUD/LevelText",
        scoretext=OV + "/Complete/Reward", scoretext1=OV + "/Complete/Balance", Nextbtn=OV + "/Complete/Next",
        lvlcmpEffect1=OV + "/Effects/Confetti1", lvlcmpEffect2=OV + "/Effects/Confetti2",
        levelfinishaudio=S + "/Audio/Finish", finish="finish", Musicaudio=S + "/Audio/Music",
        pausedpanel=OV + "/CarPause", rateuspanel=OV + "/RateUs", RaceModeNoticePlay=OV + "/RaceNotice",
        StartStageCount=UI + "/HUD/StartCount", tutorialslidertrigger=UI + "/HUD/FastHint")]}


def scene():
    built = [Level(i).build() for i in range(LEVELS)]
    return {"name": "Thirdscene", "children": [
        {"name": "Sun", "rotation": [55, 30, 0], "components": [comp("Light", type=0, intensity=1.1)]},
        {"name": "Ground", "position": [100, 0, 100], "scale": [900, 1, 900],
         "components": [comp("Renderer", mesh="plane", sharedMaterial="Ground")]},
        {"name": "Levels", "children": [b[0] for b in built]},
        {"name": "Maps", "children": [b[1] for b in built]},
        {"name": "Audio", "children": [
            {"name": "Music", "components": [comp("AudioSource", clip="music_passenger", loop=True)]},
            {"name": "Finish", "components": [comp("AudioSource", playOnAwake=False)]}]},
        {"name": "UI", "components": [comp("Canvas"), fill()], "children": [
            hud(),
            {"name": "Controls", "components": [fill()], "children": [b[2] for b in built]},
            {"name": "Go", "components": [fill()], "children": [b[3] for b in built]},
            tutorial(),
            overlay()]},
        manager(built),
        {"name": "Screenshots", "components": [{"type": "TakeScreenshot"}]},
    ]}


def write(out):
    out.scene("Thirdscene", scene())


# --- the console scripts that play each level --------------------------------------------

def _level_timeline(n):
    """(absolute seconds after the scene starts, button path) for a careful player, the
    number of trains and the moment the last one has arrived."""
    events, trains, done = [], 0, 0.0
    j = s = 0
    controls = f"{UI}/Controls/Level{n}/Buttons"
    for r, kind in enumerate(PLAN[n]):
        start = SEQUENCE_START + FIRST_RELEASE + row_start(n) * r
        for at, what in ROW_EVENTS[kind]:
            events.append((start + at, f"{controls}/{'J' if what == 'junction' else 'S'}{(j if what == 'junction' else s) + 1}",
                           kind))
        if kind in ("J", "JS"):
            j += 1
        if kind == "JS":
            s += 1
        trains += len(ROW_TRAINS[kind])
        done = max(done, start + ROW_DONE[kind])
    return sorted(events), trains, done


def _say(kind, what):
    if kind == "J":
        return "junction: the fast train onto the branch, the slow one gone by"
    return "signal red: hold the cross train" if what == 0 else "signal green: the fast train is over the crossing"


def solve_script(n):
    events, trains, done = _level_timeline(n)
    lines = [f"# Level index {n} ({IDEAS[n]}): {len(PLAN[n])} row(s) {' '.join(PLAN[n])}, {trains} trains.",
             "# Every button at its moment; all trains arrive, the level completes and pays.",
             "# Written by tools/authoring/traffic_scene.py --scripts.",
             f"pref UnlockTrafficlevels {n}",
             "frames 1",
             f"assert get {S}/Levels/Level{n} == {{\"activeSelf\": true}}",
             f"assert get {UI}/HUD/Count Label.text == {{\"value\": \"{trains}\"}}",
             f"assert get {UI}/HUD/LevelText Label.text == {{\"value\": \"{n + 1}\"}}"]
    clock = 1 / 60
    lag = 0.0  # unscaled seconds the tutorial held play
    seen = {}
    for t, path, kind in events:
        if n == 0:
            # The tutorial stops play as the fast train comes up; the junction button
            # both sets the junction and lets play go on.
            t = SEQUENCE_START + FIRST_RELEASE + 9.5
            lines.append(f"seconds {t - clock:.2f}")
            clock = t
            lines.append(f"assert get {UI}/Tutorial == {{\"activeSelf\": true}}")
            lines.append(f"assert time == {{\"timeScale\": 0.0}}")
            lines.append(f"click {path}")
            lines.append("frames 1")
            lines.append(f"assert time == {{\"timeScale\": 1.0}}")
            lag = 1.1
            continue
        k = seen.get(path, 0)
        seen[path] = k + 1
        lines.append(f"seconds {t - clock:.2f}")
        clock = t
        lines.append(f"# {_say(kind, k)}")
        lines.append(f"click {path}")
    t = done + lag + 4.5
    lines.append(f"seconds {t - clock:.2f}")
    lines += [f"assert get {OV}/Complete == {{\"activeSelf\": true}}",
              f"assert get {OV}/Failed == {{\"activeSelf\": false}}",
              f"assert get {UI}/HUD/Counter Label.text == {{\"value\": \"{trains}\"}}",
              f"assert get {OV}/Complete/Reward Label.text == {{\"value\": \"500\"}}",
              f"assert get {OV}/Complete/Balance Label.text == {{\"value\": \"500\"}}",
              f"assert get {OV}/RateUs == {{\"activeSelf\": false}}",
              f"assert get {OV}/RaceNotice == {{\"activeSelf\": false}}",
              f"assert get {OV}/Complete/Next == {{\"activeSelf\": {'false' if n == LEVELS - 1 else 'true'}}}",
              f"assert prefs == {{\"prefs\": {{\"Cashscore\": 500, \"Rateus\": 1, "
              f"\"UnlockTrafficlevels\": {min(n + 1, 13)}, \"currentlevel\": {n}}}}}"]
    if n == 4:
        lines += ["# One panel at a time: the rate prompt in its turn, the race notice once it is answered.",
                  "seconds 2",
                  f"assert get {OV}/RateUs == {{\"activeSelf\": true}}",
                  f"assert get {OV}/RaceNotice == {{\"activeSelf\": false}}",
                  f"click {OV}/RateUs/Later",
                  "frames 2",
                  f"assert get {OV}/RaceNotice == {{\"activeSelf\": true}}",
                  f"assert get {OV}/Complete == {{\"activeSelf\": true}}"]
    elif n in (9, 11):
        lines += ["# The rate prompt comes up over the completion panel in its turn.",
                  "seconds 2",
                  f"assert get {OV}/RateUs == {{\"activeSelf\": true}}"]
    if n < LEVELS - 1:
        lines += ["# Next: the same scene again, at the following level.",
                  f"click {OV}/Complete/Next",
                  "frames 2",
                  f"assert time == {{\"scene\": \"Thirdscene\", \"timeScale\": 1.0}}",
                  f"assert pref currentlevel == {{\"value\": {n + 1}}}",
                  f"assert get {S}/Levels/Level{n + 1} == {{\"activeSelf\": true}}",
                  f"assert get {OV}/Complete == {{\"activeSelf\": false}}"]
    return "\n".join(lines) + "\n"


def careless_script(n):
    events, trains, done = _level_timeline(n)
    lines = [f"# Level index {n}, played carelessly: no button at all, so the first row's trains meet"
             if n else "# Level index 0, played carelessly: fast-forward instead of the junction when the tutorial",
             "# and the level fails; nothing is paid or opened." if n else
             "# stops play, so the fast train runs into the slow one; nothing is paid or opened.",
             "# Written by tools/authoring/traffic_scene.py --scripts.",
             f"pref UnlockTrafficlevels {n}",
             "frames 1"]
    if n == 0:
        lines += [f"seconds {SEQUENCE_START + FIRST_RELEASE + 9.5:.2f}",
                  f"assert time == {{\"timeScale\": 0.0}}",
                  f"click {UI}/HUD/FastForward",
                  f"assert time == {{\"timeScale\": 2.0}}",
                  "seconds 12"]
    else:
        lines.append("seconds 25")
    lines += [f"assert get {OV}/Failed == {{\"activeSelf\": true}}",
              f"assert get {OV}/Complete == {{\"activeSelf\": false}}",
              f"assert get {S}/Levels/Level{n}/Trains/Train0 == {{\"activeSelf\": false}}",
              f"assert get {S}/Levels/Level{n}/Trains/Train1 == {{\"activeSelf\": false}}",
              f"assert prefs == {{\"prefs\": {{\"UnlockTrafficlevels\": {n}, \"currentlevel\": {n}}}}}",
              "# Retry: the same level again.",
              f"click {OV}/Failed/Restart",
              "frames 2",
              f"assert get {S}/Levels/Level{n} == {{\"activeSelf\": true}}",
              f"assert get {OV}/Failed == {{\"activeSelf\": false}}"]
    return "\n".join(lines) + "\n"


def race_notice_script():
    return solve_script(4).split("# Next:")[0] + "\n".join([
        "# The race notice: its play button starts race level 0.",
        f"click {OV}/RaceNotice/Play",
        "frames 2",
        "assert time == {\"scene\": \"TrainRacescene\", \"buildIndex\": 5}",
        "assert static Menu.LevelnumbersRace == {\"value\": 0}",
        "assert pref currentlevel == {\"value\": 0}"]) + "\n"


def _solve_moves(n):
    """The button lines of solve_script(n) up to the completion checks, without its set-up."""
    body = solve_script(n).split("\n")
    start = next(i for i, line in enumerate(body) if line.startswith("seconds"))
    end = next(i for i, line in enumerate(body) if line.startswith(f"assert get {OV}/Complete =="))
    return body[start:end]


def menu_script():
    return "\n".join([
        "# From the main menu's traffic-manager levels into level index 3 (shown as 4),",
        "# played to completion, and home again: the next level is open in the menu.",
        "# Written by tools/authoring/traffic_scene.py --scripts.",
        "pref Unlocklevels 4",
        "pref UnlockTrafficlevels 3",
        "scene MainMenu",
        "frames 2",
        "click /Canvas/Title/Play",
        "click /Canvas/ModeSelection/TrafficManager",
        "assert get /Canvas/TrafficLevels/Grid/Level4 Button.interactable == true",
        "assert get /Canvas/TrafficLevels/Grid/Level5 Button.interactable == false",
        "click /Canvas/TrafficLevels/Grid/Level4",
        "frames 1",
        "assert time == {\"scene\": \"Thirdscene\"}",
        "assert pref currentlevel == {\"value\": 3}",
        f"assert get {S}/Levels/Level3 == {{\"activeSelf\": true}}"] + _solve_moves(3) + [
        f"assert get {OV}/Complete == {{\"activeSelf\": true}}",
        "assert pref UnlockTrafficlevels == {\"value\": 4}",
        f"click {OV}/Complete/Home",
        "frames 2",
        "assert time == {\"scene\": \"MainMenu\"}",
        "assert pref IsNext == {\"value\": 0}",
        "assert get /Canvas/TrafficLevels/Grid/Level5 Button.interactable == true"]) + "\n"


def passenger_notice_script(passenger_level2):
    """The passenger scene's level 2 as its own script plays it (`passenger_level2`, the
    text of tests/scenarios/passenger/level2.txt), then the traffic-manager notice's play
    button: this scene at level index 0."""
    return "\n".join([
        "# Passenger level 2 played as tests/scenarios/passenger/level2.txt plays it; its",
        "# completion offers the traffic manager, whose play button opens level index 0.",
        "# Written by tools/authoring/traffic_scene.py --scripts.",
        # Up to the notice's own buttons: this script answers it with Play.
        passenger_level2.split("click /SampleScene/UI/Overlay/TrafficNotice/")[0].rstrip("\n"),
        "click /SampleScene/UI/Overlay/TrafficNotice/Play",
        "frames 2",
        "assert time == {\"scene\": \"Thirdscene\", \"buildIndex\": 4}",
        "assert pref currentlevel == {\"value\": 0}",
        "assert static Menu.Levelnumberstraffic == {\"value\": 0}",
        f"assert get {S}/Levels/Level0 == {{\"activeSelf\": true}}",
        f"assert get {UI}/Controls/Level0 == {{\"activeSelf\": true}}"]) + "\n"


def pause_script(n=2, at=2.0, hold=5.0):
    """Level `n` paused with the pause button before its trains come, held `hold` seconds,
    resumed, then solved as solve_script does: the release sequence waited with play."""
    moves = _solve_moves(n)
    first = float(moves[0].split()[1])
    moves[0] = f"seconds {first - at:.2f}"
    return "\n".join([
        f"# Level index {n}: paused before the first release, held {hold:g} s, resumed; the trains",
        "# come as late as the pause was long, and the level is solved as solve{n}.txt solves it.",
        "# Written by tools/authoring/traffic_scene.py --scripts.",
        "frames 1",
        f"seconds {at - 1 / 60:.2f}",
        f"click {UI}/HUD/Pause",
        f"assert get {OV}/PausePanel == {{\"activeSelf\": true}}",
        "assert time == {\"timeScale\": 0.0, \"listenerVolume\": 0.0}",
        "assert pref pausecounter == {\"value\": 1}",
        f"seconds {hold:g}",
        "assert time == {\"timeScale\": 0.0}",
        f"assert get {S}/Levels/Level{n}/Trains/Train0 == {{\"activeSelf\": false}}",
        f"click {OV}/PausePanel/Resume",
        f"assert get {OV}/PausePanel == {{\"activeSelf\": false}}",
        "assert time == {\"timeScale\": 1.0, \"listenerVolume\": 1.0}"] + moves + [
        f"assert get {OV}/Complete == {{\"activeSelf\": true}}",
        "assert pref Cashscore == {\"value\": 500}"]).replace("solve{n}", f"solve{n}") + "\n"


def write_scripts(folder):
    import os
    with open(os.path.join(folder, "pause_resume.txt"), "w", encoding="utf-8", newline="\n") as f:
        f.write(pause_script())
    passenger = os.path.join(folder, "..", "passenger", "level2.txt")
    with open(passenger, encoding="utf-8") as f:
        text = f.read()
    with open(os.path.join(folder, "from_passenger.txt"), "w", encoding="utf-8", newline="\n") as f:
        f.write(passenger_notice_script(text))
    with open(os.path.join(folder, "menu_to_level.txt"), "w", encoding="utf-8", newline="\n") as f:
        f.write(menu_script())
    for n in range(LEVELS):
        with open(os.path.join(folder, f"solve{n}.txt"), "w", encoding="utf-8", newline="\n") as f:
            f.write(solve_script(n))
        with open(os.path.join(folder, f"careless{n}.txt"), "w", encoding="utf-8", newline="\n") as f:
            f.write(careless_script(n))
    with open(os.path.join(folder, "race_notice.txt"), "w", encoding="utf-8", newline="\n") as f:
        f.write(race_notice_script())


if __name__ == "__main__" and len(sys.argv) == 3 and sys.argv[1] == "--scripts":
    write_scripts(sys.argv[2])
