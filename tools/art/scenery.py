"""Lineside scenery: the passenger platform with its canopy, a signal post with
its lamp heads (and the lamps, one model per colour, so the game can switch
them separately), a tree and a house, under assets/models/{station,signals,nature,buildings}/.

    blender -b --factory-startup -P tools/art/scenery.py [-- platform signal tree house]

The platform is parametric in length (PLATFORMS lists the lengths the scenes use).
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import artkit as k  # noqa: E402
import pictures as pic  # noqa: E402

PLATFORMS = (80,)


def platform(length):
    """A 4 m wide, 1 m high platform along y, a canopy over its middle half."""
    k.reset(f"platform_{length}")
    slab = k.material("Concrete", (0.62, 0.6, 0.56), roughness=0.9, texture=pic.paving(), tile=(2.0, 2.0))
    edge = k.material("Edge", (0.95, 0.85, 0.2), roughness=0.6)
    steel = k.material("Steel", (0.22, 0.3, 0.36), metallic=0.6, roughness=0.5)
    roof = k.material("CanopyRoof", (0.55, 0.12, 0.1), roughness=0.7, texture=pic.ribs(),
                      tile=(2.0, 2.0))
    lamp = k.material("Lamp", (1.0, 0.95, 0.8), emissive=(1.0, 0.9, 0.65))
    wood = k.material("Bench", (0.45, 0.3, 0.18), roughness=0.8, texture=pic.planks(), tile=(2.0, 1.0))
    half = length / 2
    k.box("Slab", (4.0, length, 1.0), (0, 0, 0.5), slab)
    # The edge line faces the track (the platform stands to the right of it, on +x).
    k.box("EdgeLine", (0.3, length, 0.02), (-1.75, 0, 1.01), edge)
    canopy = length / 2
    posts = int(canopy // 8) + 1
    for i in range(posts):
        y = -canopy / 2 + i * canopy / (posts - 1)
        k.cylinder(f"Post{i + 1}", 0.12, 3.4, (0.6, y, 1.0 + 1.7), steel, segments=8)
        k.box(f"Lamp{i + 1}Glass", (0.3, 0.3, 0.12), (-0.4, y, 4.2), lamp)
        k.empty(f"Lamp{i + 1}", (-0.4, y, 4.1))
        if i % 2 == 0 and i + 1 < posts:
            yb = y + canopy / (posts - 1) / 2
            k.box(f"Bench{i // 2 + 1}", (0.5, 2.0, 0.1), (1.2, yb, 1.45), wood)
            k.box(f"Bench{i // 2 + 1}Back", (0.08, 2.0, 0.5), (1.45, yb, 1.75), wood)
    # A roof sloping down towards the track side.
    outline = [(-2.3, 4.3), (2.3, 4.6), (2.3, 4.75), (-2.3, 4.45)]
    k.section("Canopy", outline, -canopy / 2 - 1.0, canopy / 2 + 1.0, roof)
    k.box("CanopyBeam", (4.2, canopy + 2.0, 0.2), (0, 0, 4.25), steel)
    k.box("SignBoard", (0.1, 2.4, 0.6), (0.6, canopy / 2 + 2.0, 3.2), edge)
    k.empty("StopFront", (-2.0, half, 1.0))
    k.empty("StopRear", (-2.0, -half, 1.0))
    k.export(f"station/platform_{length}.glb")


def signal():
    """A 6 m post with a head for two lamps (red above green) facing -y (oncoming trains)."""
    k.reset("signal")
    grey = k.material("Post", (0.55, 0.55, 0.55), metallic=0.4, roughness=0.5)
    black = k.material("Head", (0.03, 0.03, 0.03), roughness=0.6)
    white = k.material("Stripe", (0.92, 0.92, 0.9), roughness=0.6)
    k.box("Base", (0.8, 0.8, 0.3), (0, 0, 0.15), grey)
    k.cylinder("Mast", 0.14, 5.1, (0, 0, 0.3 + 2.55), grey, segments=10)
    k.box("HeadPlate", (1.0, 0.1, 2.0), (0, 0.3, 6.0), black)
    k.box("HeadBox", (0.75, 0.4, 1.8), (0, 0.1, 6.0), black)
    k.box("HeadStripe", (1.02, 0.04, 0.1), (0, 0.36, 6.0), white)
    for name, z in (("Red", 6.4), ("Green", 5.6)):
        # a hood over each lamp, open towards the driver
        k.cylinder(f"Hood{name}", 0.3, 0.35, (0, -0.25, z), black, axis="Y", segments=12,
                   radius_top=0.34, caps=False)
        k.empty(f"Lamp{name}", (0, -0.15, z))
    k.box("Ladder", (0.4, 0.05, 5.0), (0, 0.2, 2.8), grey)
    k.export("signals/signal.glb")
    for name, colour in (("red", (1.0, 0.12, 0.08)), ("green", (0.15, 1.0, 0.35)),
                         ("yellow", (1.0, 0.8, 0.1))):
        k.reset(f"lamp_{name}")
        m = k.material(f"Lamp{name.capitalize()}", colour, emissive=colour)
        # just inside the mouth of its hood on the signal head
        k.cylinder("Lens", 0.26, 0.1, (0, -0.36, 0), m, axis="Y", segments=16)
        k.export(f"signals/lamp_{name}.glb")


def tree():
    """A conifer: a trunk and three stacked cones, about 9 m high."""
    k.reset("tree")
    bark = k.material("Bark", (0.32, 0.22, 0.14), roughness=0.9, texture=pic.bark(), tile=(1.0, 2.0))
    leaf = k.material("Leaves", (0.16, 0.38, 0.14), roughness=0.9, texture=pic.leaves(), tile=(1.5, 1.5))
    k.cylinder("Trunk", 0.3, 3.0, (0, 0, 1.5), bark, segments=8, radius_top=0.2)
    for i, (r, z0, h) in enumerate(((2.6, 2.0, 3.4), (2.0, 3.9, 3.0), (1.3, 5.7, 3.2))):
        k.cylinder(f"Crown{i + 1}", r, h, (0, 0, z0 + h / 2), leaf, segments=10, radius_top=0.05)
    k.export("nature/tree.glb")


def house():
    """A two-storey house 8 m wide and 10 m deep with a gabled roof, its front to -x."""
    k.reset("house")
    wall = k.material("Wall", (0.86, 0.8, 0.68), roughness=0.9, texture=pic.plaster(), tile=(2.0, 2.0))
    roof = k.material("RoofTiles", (0.5, 0.18, 0.12), roughness=0.8, texture=pic.tiles(),
                      tile=(2.0, 2.0))
    window = k.material("Window", (0.1, 0.12, 0.16), emissive=(0.35, 0.3, 0.18), roughness=0.1,
                        texture=pic.glass(), tile=(1.2, 1.2))
    door = k.material("Door", (0.3, 0.18, 0.1), roughness=0.7)
    k.box("Walls", (8.0, 10.0, 5.0), (0, 0, 2.5), wall)
    gable = [(-4.4, 5.0), (4.4, 5.0), (0.0, 8.0)]
    k.section("Roof", [(-4.5, 4.9), (4.5, 4.9), (0.0, 8.1)], -5.3, 5.3, roof)
    k.section("GableFill", gable, -5.0, 5.0, wall)
    k.box("Chimney", (0.7, 0.7, 2.0), (1.8, 2.5, 7.2), roof)
    for row, z in enumerate((1.5, 3.8)):
        for col, y in enumerate((-3.0, 0.0, 3.0)):
            if row == 0 and col == 1:
                continue
            for side, x in (("W", -4.01), ("E", 4.01)):
                k.box(f"Window{row}{col}{side}", (0.04, 1.1, 1.2), (x, y, z), window)
    k.box("DoorPanel", (0.06, 1.1, 2.1), (-4.02, 0, 1.05), door)
    k.empty("Door", (-4.0, 0, 0))
    k.export("buildings/house.glb")


def windmill():
    """A tower mill 8 m high with a boat-shaped cap, its sails a model of their own
    (windmill_sails.glb) so they can turn: the sails' hub sits 8.5 m up and 2.2 m
    in front of the tower (-y). The sails turn in the x-z plane about the hub."""
    k.reset("windmill")
    wall = k.material("MillWall", (0.9, 0.88, 0.82), roughness=0.9, texture=pic.plaster(),
                      tile=(2.0, 2.0))
    cap = k.material("MillCap", (0.25, 0.2, 0.17), roughness=0.8)
    trim = k.material("MillTrim", (0.2, 0.35, 0.3), roughness=0.7)
    window = k.material("Window", (0.1, 0.12, 0.16), emissive=(0.35, 0.3, 0.18), roughness=0.1,
                        texture=pic.glass(), tile=(1.2, 1.2))
    # eight sides, turned so that a face (not an edge) looks to the front
    eighth = math.pi / 8
    k.turned(k.cylinder("Tower", 2.3, 7.6, (0, 0, 0), wall, segments=8, radius_top=1.7), (0, 0, 3.8),
             (0, 0, eighth))
    k.turned(k.cylinder("Gallery", 2.35, 0.2, (0, 0, 0), trim, segments=8), (0, 0, 5.2), (0, 0, eighth))
    k.cylinder("Cap", 1.9, 1.6, (0, 0, 8.3), cap, segments=8, radius_top=0.6)
    k.cylinder("Shaft", 0.25, 1.8, (0, -1.4, 8.5), cap, axis="Y", segments=6)

    def front(z):  # the tower's front face at height z, tilted with the taper
        return -math.cos(eighth) * (2.3 - 0.6 * z / 7.6)
    for i, (z, size) in enumerate(((0.95, (1.0, 1.9)), (3.0, (0.6, 0.8)), (6.4, (0.6, 0.8)))):
        k.turned(k.box(f"Window{i}" if i else "DoorPanel", (size[0], 0.1, size[1]), (0, 0, 0),
                       trim if i == 0 else window), (0, front(z), z), (-0.079, 0, 0))
    k.empty("Hub", (0, -2.2, 8.5))
    k.export("nature/windmill.glb")
    k.reset("windmill_sails")
    frame = k.material("SailFrame", (0.35, 0.25, 0.18), roughness=0.8)
    cloth = k.material("SailCloth", (0.92, 0.9, 0.84), roughness=0.9)
    k.cylinder("Hub", 0.4, 0.6, (0, 0, 0), frame, axis="Y", segments=8)
    for i in range(4):
        stock = k.box(f"Stock{i}", (0.16, 0.12, 5.8), (0, 0, 3.2), frame)
        sail = k.box(f"Sail{i}", (1.1, 0.04, 5.2), (0.62, 0.05, 3.3), cloth)
        for o in (stock, sail):
            k.turned(o, (0, 0, 0), (0, 1.5708 * i, 0))
    k.export("nature/windmill_sails.glb")


def turbine():
    """A wind turbine: an 18 m tower with its nacelle, and the three-bladed rotor as
    a model of its own (turbine_rotor.glb) whose origin is the hub, 0.8 m in front
    of the tower (-y); the blades turn in the x-z plane."""
    k.reset("turbine")
    white = k.material("TurbineWhite", (0.93, 0.94, 0.95), roughness=0.4)
    k.cylinder("Tower", 0.55, 18.0, (0, 0, 9.0), white, segments=10, radius_top=0.32)
    k.box("Nacelle", (0.9, 2.6, 0.9), (0, 0.3, 18.0), white, bevel=0.1)
    k.empty("Hub", (0, -0.8, 18.0))
    k.export("nature/turbine.glb")
    k.reset("turbine_rotor")
    white = k.material("TurbineWhite", (0.93, 0.94, 0.95), roughness=0.4)
    k.sphere("Nose", 0.5, (0, 0, 0), white, segments=10, scale=(1, 1.4, 1))
    for i in range(3):
        blade = k.section(f"Blade{i}", [(-0.35, 0.3), (0.25, 0.3), (0.05, 9.0), (-0.12, 9.0)], -0.06, 0.06, white)
        k.turned(blade, (0, 0, 0), (0, 2.0944 * i, 0))
    k.export("nature/turbine_rotor.glb")


def _rock(name, radius, seed):
    """A lumpy boulder: an icosphere pushed in and out by a fixed pattern, flattened
    at its foot so it sits on the ground."""
    bm = k.bmesh.new()
    k.bmesh.ops.create_icosphere(bm, subdivisions=2, radius=radius)
    for i, v in enumerate(bm.verts):
        bump = 0.78 + 0.3 * (((i * 7 + seed * 13) % 11) / 10.0)
        v.co.x *= bump * 1.15
        v.co.y *= bump
        v.co.z = max(v.co.z * bump * 0.7, -radius * 0.15)
    k.bmesh.ops.translate(bm, vec=k.Vector((0, 0, radius * 0.15)), verts=bm.verts)
    return bm


def rocks():
    """Boulders for the lineside, 1 to 2 m across, their origin on the ground."""
    for name, radius, seed in (("rock_a", 0.9, 1), ("rock_b", 0.6, 4)):
        k.reset(name)
        stone = k.material("Stone", (0.48, 0.46, 0.43), roughness=0.95, texture=pic.stone(),
                           tile=(2.0, 2.0))
        k._object("Rock", _rock(name, radius, seed), stone)
        k.export(f"nature/{name}.glb")


def booth():
    """The ticket booth: a kiosk 1.5 m wide and 2 m deep, 3 m to its roof, its
    lit window and counter facing -x."""
    k.reset("ticket_booth")
    wall = k.material("BoothWall", (0.2, 0.34, 0.55), roughness=0.6)
    roof = k.material("BoothRoof", (0.9, 0.9, 0.88), roughness=0.6)
    window = k.material("Window", (0.1, 0.12, 0.16), emissive=(0.5, 0.45, 0.3), roughness=0.1,
                        texture=pic.glass(), tile=(1.2, 1.2))
    sign = k.material("SignBoard", (0.95, 0.8, 0.15), emissive=(0.3, 0.25, 0.05), roughness=0.5)
    k.box("Walls", (1.5, 2.0, 2.6), (0, 0, 1.3), wall)
    k.box("Roof", (1.9, 2.4, 0.2), (-0.1, 0, 2.75), roof)
    k.box("Window", (0.05, 1.4, 0.9), (-0.76, 0, 1.6), window)
    k.box("Counter", (0.3, 1.5, 0.08), (-0.85, 0, 1.1), roof)
    k.box("Sign", (0.08, 1.6, 0.35), (-0.85, 0, 2.45), sign)
    k.empty("Window", (-0.8, 0, 1.2))
    k.export("buildings/ticket_booth.glb")


def station():
    """A station building 12 m long and 6 m deep beside a platform, its front with
    doors and windows towards the line (-x), a clock over the middle door."""
    k.reset("station")
    wall = k.material("Brick", (0.62, 0.3, 0.22), roughness=0.9, texture=pic.brick(), tile=(1.0, 0.6))
    stone = k.material("Stonework", (0.85, 0.82, 0.74), roughness=0.8)
    roof = k.material("Slate", (0.24, 0.26, 0.3), roughness=0.7, texture=pic.tiles("Slates", 10),
                      tile=(2.0, 2.0))
    window = k.material("Window", (0.1, 0.12, 0.16), emissive=(0.4, 0.34, 0.2), roughness=0.1,
                        texture=pic.glass(), tile=(1.2, 1.2))
    door = k.material("Door", (0.2, 0.28, 0.22), roughness=0.7)
    k.box("Walls", (6.0, 12.0, 4.5), (0, 0, 2.25), wall)
    k.box("Plinth", (6.1, 12.1, 0.5), (0, 0, 0.25), stone)
    k.box("Cornice", (6.2, 12.2, 0.25), (0, 0, 4.5), stone)
    k.section("Roof", [(-3.4, 4.55), (3.4, 4.55), (0.0, 6.8)], -6.4, 6.4, roof)
    k.section("Gables", [(-3.0, 4.5), (3.0, 4.5), (0.0, 6.5)], -6.0, 6.0, wall)
    k.box("Chimney", (0.6, 0.8, 1.6), (1.2, 3.5, 6.6), wall)
    for i, y in enumerate((-4.5, -2.25, 2.25, 4.5)):
        k.box(f"Window{i}", (0.06, 1.1, 1.6), (-3.02, y, 2.2), window)
        k.box(f"Sill{i}", (0.2, 1.3, 0.12), (-3.06, y, 1.35), stone)
    k.box("DoorPanel", (0.06, 1.6, 2.6), (-3.02, 0, 1.3), door)
    k.box("DoorArch", (0.1, 2.0, 0.3), (-3.05, 0, 2.75), stone)
    k.cylinder("Clock", 0.45, 0.08, (-3.06, 0, 3.6), stone, axis="X", segments=12)
    k.box("NameBoard", (0.08, 4.0, 0.5), (-3.08, 0, 4.1), door)
    k.empty("Door", (-3.0, 0, 0))
    k.export("buildings/station.glb")


def boat():
    """A 7 m canal boat, 2.2 m in the beam: a painted hull with a pointed bow (+y), a
    cabin with windows and a tiller at the stern. Its origin is on the waterline."""
    k.reset("boat")
    hull = k.material("Livery", (1.0, 1.0, 1.0), roughness=0.5)
    band = k.material("HullBand", (0.1, 0.1, 0.12), roughness=0.6)
    cabin = k.material("BoatCabin", (0.9, 0.87, 0.78), roughness=0.6)
    roof = k.material("BoatRoof", (0.45, 0.12, 0.1), roughness=0.7)
    window = k.material("Window", (0.1, 0.12, 0.16), emissive=(0.3, 0.26, 0.16), roughness=0.1,
                        texture=pic.glass(), tile=(1.2, 1.2))
    plan = [(-1.1, -3.5), (1.1, -3.5), (1.1, 1.8), (0.0, 3.5), (-1.1, 1.8)]
    bm = k.bmesh.new()
    lo = [bm.verts.new((x, y, -0.4)) for x, y in plan]
    hi = [bm.verts.new((x, y, 0.6)) for x, y in plan]
    bm.faces.new(list(reversed(lo)))
    bm.faces.new(hi)
    for i in range(len(plan)):
        j = (i + 1) % len(plan)
        bm.faces.new([lo[i], lo[j], hi[j], hi[i]])
    k._object("Hull", bm, hull)
    k.box("Rubbing", (2.26, 5.3, 0.12), (0, -0.85, 0.1), band)
    k.box("Cabin", (1.7, 4.2, 1.1), (0, -0.6, 1.15), cabin)
    k.box("CabinRoof", (1.9, 4.4, 0.1), (0, -0.6, 1.75), roof)
    for side, x in (("L", -0.86), ("R", 0.86)):
        for i, y in enumerate((-1.8, -0.6, 0.6)):
            k.box(f"Window{side}{i}", (0.03, 0.6, 0.45), (x, y, 1.25), window)
    k.box("Tiller", (0.08, 1.0, 0.08), (0, -3.6, 1.0), band)
    k.box("Chimney", (0.2, 0.2, 0.5), (0.5, 0.9, 1.95), band)
    k.export("boats/boat.glb")


def bridge():
    """The lifting bridge: a 16 m deck 4 m wide (along y, its origin at its middle,
    the road 0.2 m over it) with side girders and railings, and the frame that lifts
    it standing over its near end (y -8), the ground 1.5 m under the deck's origin."""
    k.reset("bridge_deck")
    steel = k.material("BridgeSteel", (0.22, 0.32, 0.3), metallic=0.5, roughness=0.5)
    plank = k.material("BridgeDeck", (0.42, 0.36, 0.3), roughness=0.9, texture=pic.planks(),
                       tile=(2.0, 1.0))
    white = k.material("RailPaint", (0.92, 0.92, 0.9), roughness=0.6)
    k.box("Road", (3.6, 16.0, 0.4), (0, 0, 0), plank)
    for side, x in (("L", -1.9), ("R", 1.9)):
        k.box(f"Girder{side}", (0.25, 16.0, 0.7), (x, 0, -0.05), steel)
        k.box(f"Rail{side}", (0.08, 16.0, 0.08), (x, 0, 1.1), white)
        k.box(f"MidRail{side}", (0.05, 16.0, 0.05), (x, 0, 0.7), white)
        for i in range(9):
            k.box(f"Stanchion{side}{i}", (0.08, 0.08, 0.9), (x, -7.8 + i * 1.95, 0.65), white)
    k.export("bridges/bridge_deck.glb")
    k.reset("bridge_frame")
    steel = k.material("BridgeSteel", (0.22, 0.32, 0.3), metallic=0.5, roughness=0.5)
    stone = k.material("Abutment", (0.6, 0.58, 0.54), roughness=0.9, texture=pic.stone(),
                       tile=(2.0, 2.0))
    weight = k.material("Counterweight", (0.15, 0.15, 0.16), roughness=0.7)
    for end, y in (("Near", -8.6), ("Far", 8.6)):
        k.box(f"Abutment{end}", (5.0, 1.6, 1.3), (0, y, -0.85), stone)
    for side, x in (("L", -2.5), ("R", 2.5)):
        k.box(f"Tower{side}", (0.5, 0.5, 8.0), (x, -8.4, 2.5), steel)
        k.box(f"Strut{side}", (0.3, 4.0, 0.3), (x, -6.6, 5.6), steel)
        k.turned(k.box(f"Brace{side}", (0.25, 0.25, 4.6), (0, 0, 0), steel), (x, -7.5, 4.0), (0.5, 0, 0))
    k.box("TopBeam", (5.5, 0.6, 0.6), (0, -8.4, 6.5), steel)
    k.box("Weight", (3.0, 1.0, 1.2), (0, -8.4, 5.6), weight)
    k.export("bridges/bridge_frame.glb")


def barrier():
    """The crossing barrier: the arm is made in the unit box (the arms are boxes
    scaled to their length), red and white bands along x with a lamp near its tip
    (+x) and its pivot at -x; the post is 1.4 m high with the drive housing, its
    origin on the ground."""
    k.reset("barrier_arm")
    red = k.material("ArmRed", (0.85, 0.08, 0.06), roughness=0.5)
    white = k.material("ArmWhite", (0.95, 0.95, 0.93), roughness=0.5)
    lamp = k.material("LampRed", (1.0, 0.12, 0.08), emissive=(1.0, 0.1, 0.05))
    bands = 7
    for i in range(bands):
        x = -0.5 + (i + 0.5) / bands
        k.box(f"Band{i}", (1.0 / bands, 1.0, 1.0), (x, 0, 0), red if i % 2 == 0 else white)
    k.box("Lamp", (0.03, 1.1, 1.6), (0.38, 0, 0.3), lamp)
    k.export("signals/barrier_arm.glb")
    k.reset("barrier_post")
    grey = k.material("Post", (0.9, 0.9, 0.88), roughness=0.5)
    dark = k.material("Housing", (0.12, 0.12, 0.13), roughness=0.6)
    red = k.material("ArmRed", (0.85, 0.08, 0.06), roughness=0.5)
    k.box("Foot", (0.6, 0.6, 0.15), (0, 0, 0.075), dark)
    k.cylinder("Post", 0.12, 1.1, (0, 0, 0.7), grey, segments=8)
    k.box("Housing", (0.5, 0.4, 0.5), (0, 0, 1.2), dark)
    k.box("Stripe", (0.52, 0.42, 0.08), (0, 0, 1.0), red)
    k.export("signals/barrier_post.glb")


ITEMS = {"platform": lambda: [platform(n) for n in PLATFORMS], "signal": signal, "tree": tree,
         "house": house, "windmill": windmill, "turbine": turbine, "rocks": rocks, "booth": booth,
         "station": station, "boat": boat, "bridge": bridge, "barrier": barrier}

if __name__ == "__main__":
    for item in (k.args() or list(ITEMS)):
        ITEMS[item]()
