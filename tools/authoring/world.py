"""The living world's kit: clips for Animators, and the road traffic and scenery animators
that the driving scenes place (roads with cars and lorries, windmills, ponds, birds, rain,
landslides). Scene scripts import it; docs/scenes.md describes the clip format."""
import math

from kit import comp, node


# --- clips ----------------------------------------------------------------------------------

def _keys(keys, what):
    out = []
    for k in keys or ():
        t, v = k
        if len(v) != 3:
            raise ValueError(f"{what} key at {t}: three numbers, not {v}")
        out.append([t, *v])
    times = [k[0] for k in out]
    if times != sorted(times):
        raise ValueError(f"{what} keys out of time order: {times}")
    return out


def clip(parameter=None, target=None, seconds=None, loop=False, position=None, rotation=None, scale=None):
    """One clip: keys are (time, (x, y, z)) pairs, local position, Euler degrees or scale.
    `parameter` plays it (a bool or a trigger of the Animator; None: while it is live),
    `target` is a path below the Animator's object (None: the object itself). A clip that
    does not loop starts from wherever its target stands, so its keys say where it goes."""
    c = {}
    if parameter:
        c["parameter"] = parameter
    if target:
        c["target"] = target
    if seconds:
        c["duration"] = seconds
    if loop:
        c["loop"] = True
    for name, keys in (("position", position), ("rotation", rotation), ("scale", scale)):
        if keys:
            c[name] = _keys(keys, name)
    if not any(k in c for k in ("position", "rotation", "scale")):
        raise ValueError(f"clip {parameter or '(live)'}: no keys")
    return c


def animator(controller, parameters, clips, enabled=True):
    """An Animator with its clips; every clip's parameter must be one of `parameters`."""
    for c in clips:
        if c.get("parameter") and c["parameter"] not in parameters:
            raise ValueError(f"{controller}: clip parameter {c['parameter']} is not in {parameters}")
    return comp("Animator", enabled=enabled, controller=controller, parameters=list(parameters), clips=list(clips))


def swing(parameter, pose, seconds=1.0, target=None):
    """A clip that moves its target to `pose` (position, rotation) over `seconds`, by way of
    the optional midway pose: pose = ((x, y, z), (rx, ry, rz)) or [(mid...), (end...)]."""
    poses = pose if isinstance(pose, list) else [pose]
    step = seconds / len(poses)
    return clip(parameter, target,
                position=[(step * (i + 1), p[0]) for i, p in enumerate(poses)],
                rotation=[(step * (i + 1), p[1]) for i, p in enumerate(poses)])


def menu_camera_animator():
    """The menu camera's slow look round while the menu's first panel shows ("rotate")."""
    return animator("MenuCamera", ["rotate"], [
        clip("rotate", seconds=16, loop=True,
             rotation=[(0, (13, 35, 0)), (8, (13, 60, 0)), (16, (13, 35, 0))])])


# --- shapes ---------------------------------------------------------------------------------

def _shape(name, mesh, material, pos, scale, rotation=None, active=True, components=(), children=(), tag=None,
           shadows=True, model=None, drawn=True):
    extra = {"position": list(pos), "scale": list(scale)}
    if rotation:
        extra["rotation"] = list(rotation)
    if tag:
        extra["tag"] = tag
    fields = {"mesh": mesh, "sharedMaterial": material}
    if not shadows:
        fields["castShadows"] = False
    if model:
        fields["model"] = model
    return node(name, list(components) + [comp("Renderer", enabled=drawn, **fields)], children, active=active,
                **extra)


def _model(name, model, material, pos=(0, 0, 0)):
    """A model from assets/models at its own size, its origin at pos."""
    return _shape(name, "box", material, pos, (1, 1, 1), model=model)


def _arm(a, length=6.0, y=1.0):
    """A barrier arm `length` long turned up by a degrees about its end at local x 0: the
    pose of its centre (position, rotation) in the gate's space."""
    r = math.radians(a)
    return ((round(length / 2 * math.cos(r), 3), round(y + length / 2 * math.sin(r), 3), 0), (0, 0, a))


def barrier_clips(target="Arm", length=6.0, y=1.0, seconds=1.2):
    """"Barrierdown" lays the arm across the way, "Barrierup" stands it up at 80 degrees."""
    return [swing("Barrierdown", [_arm(40, length, y), _arm(0, length, y)], seconds, target),
            swing("Barrierup", [_arm(40, length, y), _arm(80, length, y)], seconds, target)]


# --- road traffic ---------------------------------------------------------------------------

LANE = 2.0  # lanes at local z -2 (driving +x) and +2 (driving -x)


# A vehicle's origin rides this high over the road, so that its left ray, which is not
# raised, clears the rail bed of a crossing instead of stopping on it.
RIDE = 0.4


def _vehicle(name, x, lane, speed, size, material, start_index, kind="car"):
    w, h, l = size
    lift = -RIDE
    heading = 90 if lane < 0 else -90
    # The vehicle models carry their wheels: the turning wheel objects are not drawn.
    wheels = [_shape(f"W{i}", "cylinder", "Rail", (sx * (w / 2), 0.4 + lift, sz * (l / 2 - 0.7)), (0.3, 0.8, 0.8),
                     rotation=(0, 0, 90), shadows=False, drawn=False)
              for i, (sx, sz) in enumerate(((-1, 1), (1, 1), (-1, -1), (1, -1)))]
    lights = node("BrakeLight", active=False, children=[
        _shape(f"L{i}", "box", "SignalRed", (sx * (w / 2 - 0.3), h * 0.55 + lift, -l / 2 - 0.03), (0.4, 0.2, 0.05),
               shadows=False) for i, sx in enumerate((-1, 1))])
    body = [_shape("Body", "box", material, (0, h / 2 + 0.35 + lift, 0), (w, h, l), drawn=False)]
    if kind == "lorry":
        body = [_shape("Cab", "box", material, (0, 1.45 + lift, l / 2 - 1.1), (w, 2.2, 2.0), drawn=False),
                _shape("Box", "box", "Default", (0, 1.85 + lift, -0.9), (w, 2.8, l - 2.4), drawn=False)]
    # drawn by the vehicle's model, its wheels on the road
    body.append(_model("Model", f"vehicles/{kind}.glb", material, (0, lift, 0)))
    return node(name, [
        comp("Rigidbody", isKinematic=True, useGravity=False),
        comp("BoxCollider", center=[0, round(h / 2 + 0.35 + lift, 3), 0], size=[w, h, l]),
        comp("AITraffic", PathGroup="../Path", currentPathObject=start_index, carSpeed=speed, damping=3,
             SensorOrigin=round(l / 2 + 0.3, 2), SensorHeight=0.8, SensorLength=6,
             PlayerTag="Locomotive", AITrafficTag="AiTraffic",
             Wheel=[f"Wheels/W{i}" for i in range(4)], BreakLight="BrakeLight")],
        body + [node("Wheels", children=wheels), lights],
        tag="AiTraffic", position=[x, RIDE, lane], rotation=[0, heading, 0])


def road(name, at, length=140, cars=2, lorry=True, crossing=True, approach=70, active=True):
    """A two-lane road along world x through `at`, its vehicles driving a loop (out on the
    near lane, back on the far one). With `crossing` the line runs along z through local
    x 0: a LevelCrossing over `approach` units of line either side closes the barriers and
    the stop lines while the locomotive is near. Vehicles: `cars` cars and a lorry."""
    half = length / 2
    path = node("Path", [comp("PathScript", RayColor=[1, 0.8, 0.1, 1])], [
        node("W0", position=[-half, RIDE, -LANE]), node("W1", position=[half, RIDE, -LANE]),
        node("W2", position=[half, RIDE, LANE]), node("W3", position=[-half, RIDE, LANE])])
    liveries = ["Livery1", "Livery3", "Livery2", "Livery0"]
    vehicles = []
    for k in range(cars):
        lane = -LANE if k % 2 == 0 else LANE
        x = (-half + 8 + 18 * (k // 2)) * (1 if lane < 0 else -1)
        vehicles.append(_vehicle(f"Car{k + 1}", x, lane, 0.22 + 0.03 * (k % 3), (1.9, 1.3, 4.2),
                                 liveries[k % len(liveries)], 1 if lane < 0 else 3))
    if lorry:
        vehicles.append(_vehicle("Lorry", -half + 45, -LANE, 0.16, (2.4, 3.0, 8.0), "Livery0", 1, kind="lorry"))
    children = [_shape("Surface", "box", "Road", (0, 0.03, 0), (length, 0.06, 8), shadows=False), path]
    if crossing:
        gate = node("Gate", [animator("Crossing", ["Barrierdown", "Barrierup"],
                                      barrier_clips("West/Arm", 5.5) + barrier_clips("East/Arm", 5.5))], [
            node("West", children=[
                _shape("Post", "box", "Sign", (0, 0.7, 0), (0.3, 1.4, 0.3), drawn=False),
                _model("PostModel", "signals/barrier_post.glb", "Sign"),
                _shape("Arm", "box", "SignalRed", *_arm(80, 5.5), (5.5, 0.15, 0.15),
                       model="signals/barrier_arm.glb")],
                position=[-6, 0, -4.2], rotation=[0, -90, 0]),
            node("East", children=[
                _shape("Post", "box", "Sign", (0, 0.7, 0), (0.3, 1.4, 0.3), drawn=False),
                _model("PostModel", "signals/barrier_post.glb", "Sign"),
                _shape("Arm", "box", "SignalRed", *_arm(80, 5.5), (5.5, 0.15, 0.15),
                       model="signals/barrier_arm.glb")],
                position=[6, 0, 4.2], rotation=[0, 90, 0])])
        stops = [node("StopWest", [comp("BoxCollider", size=[0.6, 2, 3.6])], active=False, tag="AiTraffic",
                      position=[-7, 1, -LANE]),
                 node("StopEast", [comp("BoxCollider", size=[0.6, 2, 3.6])], active=False, tag="AiTraffic",
                      position=[7, 1, LANE])]
        children += [gate, *stops,
                     node("Crossing", [comp("BoxCollider", isTrigger=True, center=[0, 1.5, 0],
                                            size=[8, 5, 2 * approach]),
                                       comp("LevelCrossing", barrier="../Gate", stopLines=["../StopWest",
                                                                                          "../StopEast"])])]
    children += vehicles
    return node(name, children=children, active=active, position=list(at))


def spawner(name, at, objects, size=(10, 6, 6)):
    """An AiSpwan on the line: the locomotive entering it switches `objects` on."""
    return node(name, [comp("BoxCollider", isTrigger=True, size=list(size)),
                       comp("AiSpwan", AiObject=list(objects))], position=list(at))


# --- scenery animators ------------------------------------------------------------------------

def windmill(name, at, yaw=0, turbine=False):
    """A mill with four sails (Wings, 100 degrees a second) or a slender turbine with three
    blades (Rotate about its hub's z)."""
    if turbine:
        blades = [_shape(f"Blade{i}", "box", "Default", (0, 0, 0), (0.5, 9, 0.2),
                         children=(), rotation=(0, 0, 120 * i)) for i in range(3)]
        blades = [node(f"Blade{i}", rotation=[0, 0, 120 * i], children=[
            _shape("Vane", "box", "Default", (0, 4.5, 0), (0.6, 9, 0.15), shadows=False, drawn=False)])
            for i in range(3)]
        # the tower and the rotor drawn by their models; the rotor turns with the hub
        hub = node("Hub", [comp("Rotate", rotate=True, rotationAxis=2, RotationSpeed=45)],
                   [_shape("Nose", "sphere", "Default", (0, 0, 0), (1, 1, 1.4), drawn=False),
                    _model("Rotor", "nature/turbine_rotor.glb", "Default")] + blades, position=[0, 18, -0.8])
        return node(name, children=[_shape("Tower", "cylinder", "Default", (0, 9, 0), (1, 9, 1), drawn=False),
                                    _model("Mast", "nature/turbine.glb", "Default"), hub],
                    position=list(at), rotation=[0, yaw, 0])
    sails = [node(f"Sail{i}", rotation=[0, 0, 90 * i], children=[
        _shape("Cloth", "box", "Sign", (0, 3.2, 0), (1.2, 5.5, 0.1), shadows=False, drawn=False)])
        for i in range(4)]
    # the mill and its sails drawn by their models; the sails turn with the rotor
    hub = node("Rotor", [comp("Wings")], sails + [_model("Sails", "nature/windmill_sails.glb", "Sign")],
               position=[0, 8.5, -2.2])
    return node(name, children=[
        _shape("Tower", "cylinder", "Platform", (0, 4, 0), (4, 4, 4), drawn=False),
        _shape("Cap", "sphere", "Sleeper", (0, 8.3, 0), (4.2, 2.4, 4.2), drawn=False),
        _model("Mill", "nature/windmill.glb", "Platform"), hub],
        position=list(at), rotation=[0, yaw, 0])


def pond(name, at, size=(30, 20), stream=True):
    """Still water scrolling slowly (UVScroller_C), and a stream running off it
    (textureMoving)."""
    w, d = size
    children = [_shape("Water", "box", "Water", (0, 0.05, 0), (w, 0.1, d), shadows=False,
                       components=[comp("UVScroller_C", scrollSpeed=1, MainoffsetX=0.02, MainoffsetY=0.01)]),
                _shape("Bank", "box", "Ballast", (0, 0.02, 0), (w + 3, 0.04, d + 3), shadows=False)]
    if stream:
        children.append(_shape("Stream", "box", "Water", (w / 2 + 10, 0.05, 0), (20, 0.1, 3), shadows=False,
                               components=[comp("textureMoving", horizontalScrollSpeed=0.3,
                                                verticalScrollSpeed=0)]))
    return node(name, children=children, position=list(at))


def birds(name, at, count=5, radius=18, seconds=14):
    """A flock circling: each bird (Char) rides an arm turned round by its Animator, its
    wings flapping by a second clip."""
    flock = []
    for k in range(count):
        start = 360 * k / count
        r = radius * (0.8 + 0.1 * (k % 3))
        bird = _shape("Bird", "box", "Rail", (r, 2 * (k % 2), 0), (0.9, 0.15, 0.5), shadows=False,
                      components=[comp("Char"),
                                  animator("Bird", [], [clip(seconds=0.5, loop=True, scale=[
                                      (0, (0.9, 0.15, 0.5)), (0.25, (0.35, 0.15, 0.5)), (0.5, (0.9, 0.15, 0.5))])])])
        flock.append(node(f"Bird{k + 1}", [animator("Flock", [], [
            clip(seconds=seconds, loop=True, rotation=[(0, (0, start, 0)), (seconds, (0, start + 360, 0))])])],
            [bird], rotation=[0, start, 0]))
    return node(name, children=flock, position=list(at))


# The probe rides this high over the locomotive: clear of the train and the road vehicles
# (its body is solid, as a kinematic body meets the static zones only so), inside the zones.
PROBE = 7


def _streaks(count=24, spread=14, top=12, base=-PROBE):
    out = []
    for k in range(count):
        x = (k * 7.3) % spread - spread / 2
        z = (k * 4.1) % spread - spread / 2
        phase = round(0.05 + (k * 0.37) % 0.5, 2)
        out.append(_shape(f"Drop{k}", "box", "Water", (x, base + top, z), (0.05, 1.2, 0.05), shadows=False,
                          components=[animator("Rain", [], [clip(seconds=0.6, loop=True, position=[
                              (0, (x, base + top - top * phase / 0.6, z)), (round(0.6 - phase, 2), (x, base, z)),
                              (round(0.6 - phase + 0.001, 3), (x, base + top, z)),
                              (0.6, (x, base + top - top * phase / 0.6, z))])])]))
    return out


def weather_probe():
    """Rides over the driven locomotive (the first active object tagged "Locomotive") and
    carries WeatherDetect with the rain and snow around it; the zones below switch them."""
    return node("WeatherProbe", [
        comp("SmoothFollowCamera", targetTag="Locomotive", distance=0, height=PROBE, heightDamping=1000,
             rotationDamping=1000),
        comp("Rigidbody", isKinematic=True, useGravity=False),
        comp("BoxCollider", center=[0, 0, 0], size=[2, 2, 2]),
        comp("WeatherDetect", Snowdetect="Snow", Raindetect="Rain")], [
        node("Rain", children=_streaks(), active=False),
        node("Snow", children=_streaks(12, 16, 9), active=False)])


def rain_zone(name, line_x, y, z_from, z_to):
    """Rain from z_from to z_to along a line at x = line_x: two zones the probe passes."""
    def zone(tag, z):
        return node(f"{name}{tag}", [comp("BoxCollider", isTrigger=True, size=[14, 24, 4])], tag=tag,
                    position=[line_x, y + 6, z])
    return [zone("RainOn", z_from), zone("RainOff", z_to)]


def landslide(name, at, stones=6):
    """Stones on a slope beside the line; the first to hit the ledge stops them all where
    they lie (Landslide)."""
    rocks = []
    for k in range(stones):
        rocks.append(_shape(f"Stone{k + 1}", "sphere", "Ballast", (-2 + (k % 3) * 2, 9 + k * 1.2, -1 + (k // 3) * 2),
                            (1.2, 1.2, 1.2), tag="Stone",
                            components=[comp("Rigidbody", mass=200), comp("SphereCollider", radius=0.5)]))
    return node(name, children=[
        _shape("Slope", "box", "Ballast", (-6, 3, 0), (8, 0.6, 10), rotation=(0, 0, -35)),
        _shape("Ledge", "box", "Ballast", (0, 0.25, 0), (10, 0.5, 10),
               components=[comp("BoxCollider"),
                           comp("Landslide", Stone=[f"../Stone{k + 1}" for k in range(stones)])]),
        *rocks], position=list(at))


# --- the driving scenes -----------------------------------------------------------------------

def _walk(nodes):
    for n in nodes:
        yield n
        yield from _walk(n.get("children", ()))


def _deck_pose(a, length=16.0, y=0.0):
    """A deck `length` long lifted by a degrees about its near end (local z -length/2)."""
    r = math.radians(a)
    return ((0, round(y + length / 2 * math.sin(r), 3), round(-length / 2 + length / 2 * math.cos(r), 3)),
            (-a, 0, 0))


def animate(nodes):
    """Gives the line signals' barriers and the lifting bridge of a scene written by hand
    (an Animator with those parameters and no clips) their clips: a barrier's "Arm" child
    turns about its end beside the post and stands up as placed (signals start green); a
    bridge's "Deck" lifts 70 degrees while "Shippullclose" holds the road shut for the boats."""
    for n in _walk(nodes):
        for c in n.get("components", ()):
            if c.get("type") != "Animator" or c.get("fields", {}).get("clips"):
                continue
            f = c.setdefault("fields", {})
            params = f.get("parameters", [])
            arm = next((k for k in n.get("children", ()) if k.get("name") == "Arm"), None)
            deck = next((k for k in n.get("children", ()) if k.get("name") == "Deck"), None)
            if "Barrierdown" in params and arm:
                length = arm.get("scale", [6])[0]
                pose = lambda a: ((round(-length / 2 + length / 2 * math.cos(math.radians(a)), 3),  # noqa: E731
                                   round(length / 2 * math.sin(math.radians(a)), 3), 0), (0, 0, a))
                f["clips"] = [swing("Barrierdown", [pose(40), pose(0)], 1.2, "Arm"),
                              swing("Barrierup", [pose(40), pose(80)], 1.2, "Arm")]
                arm["position"], arm["rotation"] = list(pose(80)[0]), list(pose(80)[1])
            elif "Shippullclose" in params and deck:
                length = deck.get("scale", [1, 1, 16])[2]
                f["clips"] = [swing("Shippullclose", [_deck_pose(35, length), _deck_pose(70, length)], 4, "Deck"),
                              swing("Shippullopen", [_deck_pose(35, length), _deck_pose(0, length)], 4, "Deck")]


def _line_x(children, z):
    """The x of the level's first line at z (its points interpolated), or 0."""
    line = next((c for c in children if c.get("tag") == "Rails"), None)
    if not line:
        return 0, 0
    pts = line["components"][0]["fields"]["points"]
    for a, b in zip(pts, pts[1:]):
        if a[2] <= z <= b[2] and b[2] > a[2]:
            t = (z - a[2]) / (b[2] - a[2])
            return a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t
    return pts[0][0], pts[0][1]


# What each passenger level has beside its line: the road crosses at z = ROAD_Z.
ROAD_Z = 55
PASSENGER = {
    1: {"mill": (-40, 140), "turbines": [(60, 260), (75, 300)], "pond": (-45, 40), "birds": (-30, 150)},
    2: {"mill": (40, 150), "pond": (35, 250), "birds": (-20, 200), "rain": (160, 330)},
    4: {"turbines": [(-45, 160), (-60, 200)], "pond": (40, 150), "birds": (20, 120)},
    7: {"mill": (45, 120), "pond": (-40, 180), "birds": (20, 250)},
    9: {"turbines": [(40, 150), (55, 190), (70, 230)], "birds": (30, 260), "rain": (120, 300)},
    11: {"mill": (-45, 140), "pond": (45, 170), "birds": (-20, 190), "landslide": (-30, 170)},
    13: {"mill": (35, 140), "turbines": [(45, 380)], "birds": (10, 230), "landslide": (20, 250)},
}


def passenger_level(n, children):
    """The living world of passenger level n: animates its hand-placed barriers and bridge,
    and returns the road with its crossing and traffic, the mills, water, birds and (where
    the level has them) rain and a landslide, placed beside the level's line."""
    animate(children)
    if n not in PASSENGER:
        return []  # another scene's level: its root stays empty
    plan = PASSENGER[n]
    x, y = _line_x(children, ROAD_Z)
    out = [road("Traffic", (x, y, ROAD_Z), cars=3)]
    if "mill" in plan:
        out.append(windmill("Windmill", (plan["mill"][0], 0, plan["mill"][1]), yaw=180))
    for k, (tx, tz) in enumerate(plan.get("turbines", [])):
        out.append(windmill(f"Turbine{k + 1}", (tx, 0, tz), yaw=180, turbine=True))
    if "pond" in plan:
        out.append(pond("Pond", (plan["pond"][0], 0, plan["pond"][1])))
    if "birds" in plan:
        out.append(birds("Birds", (plan["birds"][0], 22, plan["birds"][1])))
    if "rain" in plan:
        z0, z1 = plan["rain"]
        x0, y0 = _line_x(children, z0)
        x1, y1 = _line_x(children, z1)
        out += [weather_probe(), rain_zone("Rain", x0, y0, z0, z1)[0], rain_zone("Rain", x1, y1, z0, z1)[1]]
    if "landslide" in plan:
        lx, lz = plan["landslide"]
        out.append(landslide("Landslide", (lx, 0, lz)))
    return out


def train_test_world():
    """The test line's road (cars woken by the train leaving its start), mills, pond, birds,
    rain between z 200 and 280, and a landslide."""
    cars = road("Road", (0, 0, 100), cars=3, active=True)
    for v in cars["children"]:
        if v.get("tag") == "AiTraffic" and v["name"] != "StopWest" and v["name"] != "StopEast":
            v["active"] = False
    names = [v["name"] for v in cars["children"] if v.get("active") is False and v.get("tag") == "AiTraffic"
             and v["name"].startswith(("Car", "Lorry"))]
    return [node("World", children=[
        cars,
        spawner("Spawner", (0, 1.5, 10), [f"../Road/{nm}" for nm in names]),
        windmill("Windmill", (-35, 0, 60), yaw=180),
        windmill("Turbine1", (40, 0, 160), yaw=180, turbine=True),
        windmill("Turbine2", (55, 0, 200), yaw=180, turbine=True),
        pond("Pond", (-40, 0, 140)),
        birds("Birds", (-20, 22, 120)),
        weather_probe(), *rain_zone("Rain", 0, 0, 200, 280),
        landslide("Landslide", (-30, 0, 230)),
    ])]
