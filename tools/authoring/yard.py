"""The cargo yard of Secondscene: the gantry crane with its container and guide markers,
the road vehicles with their parking bays and checkpoints, the yard gate, and the
on-screen controls of both. cargo_scene.py builds the levels from these pieces.

The crane's ranges are fixed world coordinates, the same in every crane level: the
gantry runs along world x from -2725 (where it stands at the start) down to -2754,
the trolley along the girder from gantry z -2 down to -48, and the hook 5 to 25 m
under the trolley. The crane stands at the upper end of every range, so the first
press on an axis moves the part from where it stands.

The track of a crane level runs along world x under the girder (world z 0); the
container to load waits in the stack at world z -46. The trolley's own z axis
points up (it is turned -90 degrees about x), so the hook's local z is its height
under the trolley; the hook turns back to the world's axes for its own children.
"""
from kit import bind, comp, keys, label, rect, stretch
from passenger_scene import box, model_child, undrawn
from world import animator, clip

# --- the crane ---------------------------------------------------------------------------------

GANTRY_X = -2725      # the gantry's start, the upper end of its run (-2754..-2725)
GANTRY_Z = 2          # world z of the gantry; the trolley runs 2..48 m towards -z from it
GIRDER_Y = 27.6       # height of the trolley; the hook hangs 5..25 m under it
# The loading track lies under the trolley's start (trolley z -2) and the container
# to load under the far ends of the gantry's and the trolley's runs, so running a
# part to its end stop lines it up; only the hook's height takes judgement (at its
# lowest the spreader rests on a container standing on the ground).
TRACK_Z = GANTRY_Z - 2
STACK_Z = GANTRY_Z - 48
CONTAINER_X = -2754
SLOT_X = GANTRY_X     # centre of the container's place on the wagon

# A 20-foot box: 6 m long (along x, the wagon's length), 2.5 m wide, 2.6 m high.
CONTAINER = (6.0, 2.6, 2.5)
# The side markers sit 0.2 m inside the box's top edges; the hook's and the slot's
# volumes reach 0.8 m past them, so "square on" allows 0.8 m either way.
MARK_IN = 0.2
SLACK = 0.8


def _marker(name, tag, pos):
    return {"name": name, "tag": tag, "position": list(pos),
            "components": [comp("BoxCollider", isTrigger=True, size=[0.3, 0.3, 0.3])]}


def container(name, pos, material, loadable=True):
    """A container standing with its bottom at pos. The one to load is a kinematic
    body carrying its main collider ("Maincoll", on a child of its own: the
    hand-over to the train removes that collider, and the container rides on on
    the wagon) and its four side markers; the stack's others are boxes only."""
    lx, h, wz = CONTAINER
    x, y, z = pos
    # drawn by the container model; the boxes stay where the loader looks for them
    body = [undrawn(box("Body", (0, h / 2, 0), (lx, h, wz), material)),
            undrawn(box("RibTop", (0, h - 0.05, 0), (lx + 0.06, 0.1, wz + 0.06), "Rail")),
            undrawn(box("DoorEnd", (-lx / 2 - 0.02, h / 2, 0), (0.06, h - 0.2, wz - 0.2), "Rail")),
            model_child("cargo/container.glb", material)]
    node = {"name": name, "position": [x, y, z], "children": body}
    if loadable:
        top = h - MARK_IN
        node["components"] = [comp("Rigidbody", isKinematic=True, useGravity=False)]
        node["children"] = body + [
            {"name": "MainCollider", "tag": "Maincoll", "position": [0, h / 2, 0],
             "components": [comp("BoxCollider", isTrigger=True, size=[lx, h, wz])]},
            _marker("Front", "Conffront", (lx / 2 - MARK_IN, top, 0)),
            _marker("Back", "Confback", (-lx / 2 + MARK_IN, top, 0)),
            _marker("Left", "Confleft", (0, top, wz / 2 - MARK_IN)),
            _marker("Right", "Confright", (0, top, -wz / 2 + MARK_IN)),
        ]
    return node


def catch_volume():
    """The size of the hook's and the slot's volume: the four markers plus the slack."""
    lx, _, wz = CONTAINER
    return [lx - 2 * MARK_IN + 2 * SLACK, 1.2, wz - 2 * MARK_IN + 2 * SLACK]


def stack(name):
    """The container stack around the one to load: a row beside it, containers
    ahead of and behind it, some two high."""
    colours = ["Livery1", "Livery0", "Livery2", "Livery1", "Livery2", "Livery0"]
    spots = [(-7, 0, 0), (-7, 0, 1), (7, 0, 0), (-7, 3.2, 0), (7, 3.2, 0), (7, 3.2, 1), (14, 3.2, 0),
             (14, 0, 0), (21, 0, 0)]
    rows = [container(f"Box{k}", (CONTAINER_X + dx, up * CONTAINER[1], STACK_Z + dz), colours[k % len(colours)],
                      loadable=False) for k, (dx, dz, up) in enumerate(spots)]
    return {"name": name, "children": rows}


def crane(buttons):
    """The gantry (legs, sill beams, girders), its trolley and the hook with its
    spreader. `buttons` is the crane control group's path."""
    leg_zs = (3, -53)        # gantry z of the two leg frames, clear of the trolley's run
    legs = []
    for i, lz in enumerate(leg_zs):
        for j, lx in enumerate((-5, 5)):
            legs.append(box(f"Leg{i}{j}", (lx, GIRDER_Y / 2, lz), (1.2, GIRDER_Y + 2, 1.2), "SignalYellow"))
        legs.append(box(f"Sill{i}", (0, 0.6, lz), (12, 1.2, 1.6), "SignalYellow"))
        legs.append(box(f"Wheels{i}", (0, 0.25, lz), (13, 0.5, 1.0), "Rail"))
        legs.append(box(f"Cross{i}", (0, GIRDER_Y + 0.5, lz), (11.2, 1.4, 1.4), "SignalYellow"))
    span = leg_zs[0] - leg_zs[1] + 2
    mid = (leg_zs[0] + leg_zs[1]) / 2
    girders = [box(f"Girder{j}", (lx, GIRDER_Y + 1.6, mid), (1.0, 1.8, span), "SignalYellow")
               for j, lx in enumerate((-2.2, 2.2))]
    girders.append(box("Cab", (-3.2, GIRDER_Y - 1.5, -8), (2.0, 2.2, 2.4), "Platform"))
    # The gantry, the trolley and the spreader are drawn by their models (the crane's
    # three moving parts); the boxes keep their places for anything that looks them up.
    legs = [undrawn(b) for b in legs]
    girders = [undrawn(b) for b in girders] + [model_child("cargo/gantry.glb", "SignalYellow")]
    handle = {"name": "Handle", "position": [0, 0, 0]}
    spreader = [
        undrawn(box("Frame", (0, 0.25, 0), (CONTAINER[0] + 0.2, 0.5, CONTAINER[2] + 0.2), "SignalYellow")),
        undrawn(box("Headblock", (0, 1.0, 0), (1.6, 0.8, 1.6), "Rail")),
        box("RopeA", (0, 3.0, 0.5), (0.12, 3.2, 0.12), "Sleeper"),
        box("RopeB", (0, 3.0, -0.5), (0.12, 3.2, 0.12), "Sleeper"),
    ] + [undrawn(box(f"Twistlock{k}", (sx * (CONTAINER[0] / 2 - 0.2), -0.05, sz * (CONTAINER[2] / 2 - 0.2)),
                      (0.3, 0.2, 0.3), "Rail")) for k, (sx, sz) in enumerate(((1, 1), (1, -1), (-1, 1), (-1, -1)))]
    spreader.append(model_child("cargo/spreader.glb", "SignalYellow"))
    hook = {"name": "Hook", "position": [0, 0, -5], "rotation": [90, 0, 0],
            "components": [comp("Rigidbody", isKinematic=True, useGravity=False),
                           comp("BoxCollider", isTrigger=True, size=catch_volume(), center=[0, -0.3, 0]),
                           comp("containterlift", Containerhandle="./Handle"),
                           guide_component(buttons)],
            "children": [handle] + spreader}
    trolley = {"name": "Trolley", "position": [0, GIRDER_Y, -2], "rotation": [-90, 0, 0],
               "children": [
                   # The trolley's frame is turned: its local y runs along world -z,
                   # its local z up.
                   undrawn(box("Carriage", (0, 0, 1.2), (5.6, 3.0, 1.6), "Platform")),
                   undrawn(box("Drum", (0, 0, 2.3), (3.0, 1.2, 0.8), "Rail")),
                   # the model in the world's axes, as the hook turns back to them
                   dict(model_child("cargo/trolley.glb", "SignalYellow"), rotation=[90, 0, 0]),
                   box("RopesUp", (0, 0, -1.0), (0.12, 0.12, 3.0), "Sleeper"),
                   hook]}
    gantry = {"name": "Gantry", "position": [GANTRY_X, 0, GANTRY_Z],
              "components": [comp("Cargomovement", speed=10, cargolifter="./Trolley", cargochild="./Trolley/Hook",
                                  leftbtn=f"{buttons}/Left", rightbtn=f"{buttons}/Right", upbtn=f"{buttons}/Up",
                                  downbtn=f"{buttons}/Down", forwardbtn=f"{buttons}/Forward",
                                  backwardbtn=f"{buttons}/Backward")],
              "children": legs + girders + [trolley]}
    rails = [box(f"CraneRail{i}", (-2740, 0.05, GANTRY_Z + lz), (60, 0.1, 0.6), "Rail")
             for i, lz in enumerate(leg_zs)]
    return [gantry] + rails


def guide_component(buttons):
    g = "/Secondscene/UI/CraneButtons/Guide"
    return comp("Dects", left=g + "/Left", up=g + "/Up", down=g + "/Down", forward=g + "/Forward",
                backward=g + "/Backward", leftbtn=f"{buttons}/Left", upbtn=f"{buttons}/Up",
                downbtn=f"{buttons}/Down", backwardbtn=f"{buttons}/Backward", upcollideron="../../../Return")


def guide_markers():
    """The guide markers the hook passes: over the container on the way out
    ("Detection1", then lower), and, once the container hangs on the hook, over it
    again (3: run the gantry back), over the track's x (2: the trolley to the track)
    and over the slot (4: lower). The return markers wait in Return, which the
    pick-up shows."""
    def mark(name, tag, pos):
        return {"name": name, "tag": tag, "position": list(pos),
                "components": [comp("BoxCollider", isTrigger=True, size=[2.4, 24, 2.4])]}
    out = mark("Out", "Detection1", (CONTAINER_X, GIRDER_Y - 8, STACK_Z))
    back = {"name": "Return", "active": False, "children": [
        mark("Lifted", "Detection3", (CONTAINER_X, GIRDER_Y - 8, STACK_Z)),
        mark("OverTrack", "Detection2", (SLOT_X, GIRDER_Y - 8, STACK_Z)),
        mark("OverSlot", "Detection4", (SLOT_X, GIRDER_Y - 8, TRACK_Z)),
    ]}
    return [out, back]


def crane_yard():
    """What a crane level's root holds of the yard: the crane, the stack with the
    container to load, the paved apron and the guide markers."""
    apron = box("Apron", (-2740, -0.05, -24), (90, 0.1, 66), "Platform")
    ground = box("YardGround", (-2660, -0.6, 0), (400, 1, 300), "Ground")
    lamps = [box(f"Lamp{i}", (-2775 + 30 * i, 6, -62), (0.4, 12, 0.4), "Rail") for i in range(4)]
    return [ground, apron] + crane("/Secondscene/UI/CraneButtons") + [
        stack("Stack"), container("Container", (CONTAINER_X, 0, STACK_Z), "Livery3")] + \
        guide_markers() + lamps


def wagon_slot():
    """The container's place on the wagon, 3 m ahead of the wagon's centre: a thin
    volume at the height the side markers reach when the container rests on the bed,
    so the container is square on it within 0.3 m of the bed and lowering stops
    there."""
    top = 1.25 + CONTAINER[1] - MARK_IN
    catch = catch_volume()
    return {"name": "Slot", "position": [0, top, 3],
            "components": [comp("BoxCollider", isTrigger=True, size=[catch[2], 0.2, catch[0]]),
                           comp("Containerdown")]}


# --- the crane's controls ----------------------------------------------------------------------

# The gamepad buttons of the crane's and the road vehicles' axis buttons, beside the
# keys the kit gives them; the left stick feeds "Horizontal" and "Vertical" itself.
AXIS_PAD = {("Horizontal", -1): "leftshoulder", ("Horizontal", 1): "rightshoulder",
            ("Vertical", 1): "dpup", ("Vertical", -1): "dpdown",
            ("Vertical1", 1): "y", ("Vertical1", -1): "x"}


def axis_keys(axis, value):
    k = keys(axis=(axis, value))
    k["fields"]["padButtons"] = [AXIS_PAD[(axis, value)]]
    return k


def axis_button(name, axis, value, anchor, pos, caption, sprite="button", highlight=None, size=(150, 150)):
    """A hold button on an input axis. The crane's (highlight True or False) carry
    the animator that plays the button's highlight while it is enabled: on for the
    button to press next."""
    components = [rect(pos, size, anchor), comp("Image", sprite=sprite, color=[0.15, 0.18, 0.24, 0.9]),
                  comp("AxisButton", sprite=sprite, axisName=axis, axisValue=value), axis_keys(axis, value)]
    if highlight is not None:
        # The highlight: the button beats (grows and shrinks) while its animator is on.
        components.append(animator("ButtonHighlight", [], [
            clip(seconds=0.8, loop=True, scale=[(0, (1, 1, 1)), (0.4, (1.18, 1.18, 1)), (0.8, (1, 1, 1))])],
            enabled=highlight))
    return {"name": name, "components": components, "children": [label("Label", caption, size=size, font=30)]}


def crane_buttons(manager):
    """The crane control group: six hold buttons (gantry, trolley, hook), the guide
    arrows by the buttons they point to, and the manager's PICK UP / SET DOWN."""
    def call(method):
        return bind(manager, "Gamemanagers", method)
    L, R = (0, 0), (1, 0)
    pad = [
        # The gantry along the track: FORWARD runs it towards the stack (-x).
        axis_button("Forward", "Horizontal", -1, L, (160, 330), "GANTRY <", highlight=True),
        axis_button("Backward", "Horizontal", 1, L, (480, 330), "GANTRY >", highlight=False),
        # The trolley along the girder: RIGHT runs it out over the stack (-z).
        axis_button("Left", "Vertical", 1, L, (320, 490), "TROLLEY ^", highlight=False),
        axis_button("Right", "Vertical", -1, L, (320, 170), "TROLLEY v", highlight=True),
        axis_button("Up", "Vertical1", 1, R, (-380, 370), "HOOK UP", highlight=False),
        axis_button("Down", "Vertical1", -1, R, (-380, 170), "HOOK DOWN", highlight=False),
    ]
    arrow = {"Left": ("forward", L, (320, 620)), "Up": ("forward", R, (-380, 500)),
             "Down": ("reverse", R, (-530, 170)), "Forward": ("arrow_left", L, (160, 460)),
             "Backward": ("arrow_right", L, (480, 460))}
    shown = {"Forward"}
    guide = {"name": "Guide", "components": [stretch()], "children": [
        {"name": n, "active": n in shown,
         "components": [rect(p, (90, 90), a), comp("Image", sprite=s, color=[1, 0.85, 0.1, 1])]}
        for n, (s, a, p) in arrow.items()]}
    return {"name": "CraneButtons", "active": False, "components": [stretch()], "children": pad + [
        guide,
        label("CraneHint", "Bring the hook square onto the yellow container", (0.5, 1), (0, -180), (900, 80),
              font=36),
        {"name": "PickUp", "active": False, "components": [
            rect((-150, 190), (260, 120), (0.5, 0)), comp("Image", sprite="button", color=[0.1, 0.3, 0.8, 0.95]),
            comp("Button", sprite="button", onClick=[call("pickupcontainerbutton")])],
         "children": [label("Label", "PICK UP", size=(260, 120))]},
        {"name": "SetDown", "active": False, "components": [
            rect((150, 190), (260, 120), (0.5, 0)), comp("Image", sprite="button", color=[0.1, 0.6, 0.25, 0.95]),
            comp("Button", sprite="button", onClick=[call("dropupcontainerbutton")])],
         "children": [label("Label", "SET DOWN", size=(260, 120))]},
    ]}


def crane_camera():
    """The crane camera: up beyond the train's end of the yard, looking along the
    gantry's run, the girder across the view, the track on the right and the stack
    on the left. Above the train camera, so it is the one on screen while shown."""
    return {"name": "CraneCamera", "position": [-2672, 36, -22], "rotation": [30, 270, 0],
            "components": [comp("Camera", farClipPlane=900, fieldOfView=60, depth=2)]}


# --- road vehicles --------------------------------------------------------------------------------

def road_vehicle(name, tag, pos, yaw, material, enabled, lifter):
    """A drivable lorry: body, cab and wheels, a solid box on a body kept level (no
    gravity, the ground is flat), the kit's controller, the parking handler, the
    engine's sound (the first lorry's goes quiet once it is parked) and the
    checkpoints' chime."""
    return {"name": name, "tag": tag, "position": list(pos), "rotation": [0, yaw, 0],
            "components": [comp("Rigidbody", mass=1500, useGravity=False, constraints=2 | 8 | 32, drag=0),
                           comp("BoxCollider", size=[2.4, 2.6, 5.6], center=[0, 1.3, 0]),
                           comp("DrivableVehicle", enabled=enabled, maxSpeed=9, reverseSpeed=4, acceleration=5,
                                steerRate=70, brakeDeceleration=14),
                           comp("AudioSource", clip="engine", loop=True),
                           comp("Cargolifter", chpointSound="./Chime", **lifter)],
            "children": [
                {"name": "Chime", "components": [comp("AudioSource", clip="checkpoint", playOnAwake=False)]},
                # drawn by the van model, wheels and all
                undrawn(box("Chassis", (0, 0.7, 0), (2.2, 0.5, 5.4), "Rail")),
                undrawn(box("Cab", (0, 1.6, 1.9), (2.3, 1.7, 1.5), material)),
                undrawn(box("Windscreen", (0, 2.0, 2.66), (2.0, 0.7, 0.05), "Water")),
                undrawn(box("Bed", (0, 1.5, -0.9), (2.4, 1.2, 3.4), material)),
                model_child("vehicles/van.glb", material),
            ] + [{"name": f"Wheel{k}", "position": [sx * 1.15, 0.45, sz], "rotation": [0, 0, 90],
                  "scale": [0.9, 0.35, 0.9],
                  "components": [comp("Renderer", enabled=False, mesh="cylinder", sharedMaterial="Rail")]}
                 for k, (sx, sz) in enumerate(((1, 1.8), (-1, 1.8), (1, -1.6), (-1, -1.6)))]}


def parking_bay(name, tag, pos, yaw=0, active=True):
    """A parking bay painted on the ground; its trigger sits in the bay's front half,
    so a vehicle counts as parked once it has driven well in."""
    paint = [box("LineL", (-1.8, 0.03, 0), (0.2, 0.05, 7), "Sign"),
             box("LineR", (1.8, 0.03, 0), (0.2, 0.05, 7), "Sign"),
             box("LineEnd", (0, 0.03, 3.5), (3.8, 0.05, 0.2), "Sign"),
             box("Fill", (0, 0.02, 0), (3.4, 0.03, 6.8), "Zone"),
             box("Flag", (0, 3.2, 3.7), (0.8, 0.6, 0.1), "SignalGreen"),
             box("Pole", (0, 1.5, 3.7), (0.12, 3, 0.12), "Rail")]
    return {"name": name, "tag": tag, "active": active, "position": list(pos), "rotation": [0, yaw, 0],
            "components": [comp("BoxCollider", isTrigger=True, size=[1.6, 2, 1.6], center=[0, 1, 1.0])],
            "children": paint}


def checkpoint(name, pos, yaw=0, active=False):
    """A checkpoint arch over the road, 7 m wide."""
    return {"name": name, "tag": "checkpoint", "active": active, "position": list(pos), "rotation": [0, yaw, 0],
            "components": [comp("BoxCollider", isTrigger=True, size=[7, 4, 1])],
            "children": [box("PostL", (-3.8, 2, 0), (0.3, 4, 0.3), "SignalYellow"),
                         box("PostR", (3.8, 2, 0), (0.3, 4, 0.3), "SignalYellow"),
                         box("Bar", (0, 4.1, 0), (7.9, 0.4, 0.3), "SignalYellow")]}


def car_controls(manager):
    """The vehicles' controls: gas and brake/reverse pedals, steering left and right,
    and the pause button of the vehicle part."""
    L, R = (0, 0), (1, 0)
    return {"name": "CarHUD", "active": False, "components": [stretch()], "children": [
        axis_button("Left", "Horizontal", -1, L, (170, 180), "<", "arrow_left", size=(170, 170)),
        axis_button("Right", "Horizontal", 1, L, (370, 180), ">", "arrow_right", size=(170, 170)),
        axis_button("Gas", "Vertical", 1, R, (-180, 200), "GAS", "forward", size=(170, 210)),
        axis_button("Reverse", "Vertical", -1, R, (-380, 180), "BRAKE", "reverse", size=(170, 170)),
        {"name": "Pause", "components": [rect((140, -140), (120, 120), (0, 1)),
                                         comp("Image", sprite="button", color=[0.15, 0.18, 0.24, 0.9]),
                                         comp("Button", sprite="pause", onClick=[
                                             bind(manager, "Gamemanagers", "GameplayController", "string",
                                                  stringValue="Pausedcar")]),
                                         keys("pause")],
         "children": [label("Label", "II", size=(120, 120))]},
        label("CarHint", "Drive through the arches into the green bay", (0.5, 1), (0, -180), (800, 80), font=36),
    ]}


# --- the yard gate --------------------------------------------------------------------------------

def gate(name, pos, yaw=0):
    """A two-leaf yard gate across the line. Its animator, off in the scene, is
    switched on by the gate button: both leaves swing 100 degrees open, away from
    the train, in 2.5 s, and stay open; the solid panels swing with them."""
    x, y, z = pos
    opening = [clip(target="LeafL", seconds=2.5, rotation=[(2.5, (0, -100, 0))]),
               clip(target="LeafR", seconds=2.5, rotation=[(2.5, (0, 100, 0))])]
    leaves = {"name": "Gate", "position": [x, y, z], "rotation": [0, yaw, 0],
              "components": [animator("GateOpen", [], opening, enabled=False)],
              "children": [
                  {"name": "LeafL", "position": [-3.2, 0, 0], "children": [
                      box("Panel", (1.6, 1.8, 0), (3.2, 3.0, 0.2), "SignalRed",
                          components=[comp("BoxCollider", size=[1, 1, 1])]),
                      box("Stripe", (1.6, 1.8, 0.12), (3.0, 0.3, 0.05), "Sign")]},
                  {"name": "LeafR", "position": [3.2, 0, 0], "children": [
                      box("Panel", (-1.6, 1.8, 0), (3.2, 3.0, 0.2), "SignalRed",
                          components=[comp("BoxCollider", size=[1, 1, 1])]),
                      box("Stripe", (-1.6, 1.8, 0.12), (3.0, 0.3, 0.05), "Sign")]},
                  box("PostL", (-3.4, 2.2, 0), (0.4, 4.4, 0.4), "Rail"),
                  box("PostR", (3.4, 2.2, 0), (0.4, 4.4, 0.4), "Rail"),
              ]}
    return leaves
