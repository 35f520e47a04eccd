"""The cargo yard: the gantry crane in three moving parts (the gantry, the trolley
that runs along its girders, the spreader on the hook), the 20-foot container and
the loose load a freight wagon carries, as assets/models/cargo/<part>.glb.

    blender -b --factory-startup -P tools/art/cargo.py [-- part ...]

The crane's parts are modelled where the yard places them (tools/authoring/yard.py):
the gantry's legs stand at forward 3 and -53 either side of its origin, 10 m apart,
its girders 27.6 m up; the trolley's and the spreader's origins are their own
objects' origins, in the world's axes. The spreader carries the node "Hook" where
the ropes take it and "Handle" where a container hangs.

The container is 6 m long along x (the way the yard stands them), 2.5 m deep and
2.6 m high, its origin under its middle; its shell is "Livery", so the scene gives
each box its colour. The load is a tarpaulined crate made in the unit box (the
loads are boxes scaled to their size), its cover "Livery".
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import artkit as k  # noqa: E402

LEGS = (3.0, -53.0)   # forward positions of the gantry's two leg frames
LEG_X = 5.0
GIRDER = 27.6         # the trolley's height
GIRDER_X = 2.2


def crane_mats():
    return dict(
        paint=k.material("CranePaint", (0.95, 0.7, 0.08), roughness=0.5),
        dark=k.material("Machinery", (0.16, 0.17, 0.18), metallic=0.5, roughness=0.5),
        steel=k.material("Steel", (0.5, 0.52, 0.55), metallic=0.7, roughness=0.4),
        glass=k.material("CabGlass", (0.12, 0.18, 0.24), emissive=(0.12, 0.12, 0.08), roughness=0.05),
        cab=k.material("CabPanel", (0.85, 0.86, 0.84), roughness=0.6),
        lamp=k.material("Lamp", (1.0, 0.6, 0.1), emissive=(1.0, 0.55, 0.08)),
    )


def gantry():
    """Two portal frames on wheeled sills, joined by the two box girders the
    trolley runs on, the driver's cab under the girders, ladders and beacons."""
    k.reset("gantry")
    m = crane_mats()
    for i, y in enumerate(LEGS):
        for j, x in enumerate((-LEG_X, LEG_X)):
            # tapered legs, wider at the foot
            k.cylinder(f"Leg{i}{j}", 0.8, GIRDER + 0.6, (x, y, 1.2 + (GIRDER + 0.6) / 2), m["paint"],
                       segments=4, radius_top=0.55)
            k.box(f"Bogie{i}{j}", (1.4, 2.6, 0.7), (x, y, 0.45), m["dark"])
            for w, dy in enumerate((-0.8, 0.8)):
                k.cylinder(f"Wheel{i}{j}{w}", 0.35, 0.3, (x, y + dy, 0.35), m["steel"], axis="X", segments=8)
        k.box(f"Sill{i}", (2 * LEG_X + 1.6, 1.4, 0.8), (0, y, 1.2), m["paint"])
        k.box(f"Cross{i}", (2 * LEG_X + 1.2, 1.4, 1.4), (0, y, GIRDER + 1.0), m["paint"])
        k.box(f"Brace{i}", (2 * LEG_X - 0.6, 0.5, 0.6), (0, y, GIRDER * 0.45), m["paint"])
        k.box(f"Beacon{i}", (0.3, 0.3, 0.3), (LEG_X, y, GIRDER + 1.85), m["lamp"])
    span = LEGS[0] - LEGS[1] + 2.0
    mid = (LEGS[0] + LEGS[1]) / 2
    for j, x in enumerate((-GIRDER_X, GIRDER_X)):
        k.box(f"Girder{j}", (1.0, span, 1.8), (x, mid, GIRDER + 1.6), m["paint"])
        k.box(f"RailTop{j}", (0.2, span, 0.1), (x, mid, GIRDER + 2.55), m["steel"])
        k.box(f"Walk{j}", (0.9, span, 0.08), (x + (1 if x > 0 else -1) * 0.95, mid, GIRDER + 0.75), m["dark"])
    for i, y in enumerate(LEGS):
        k.box(f"Ladder{i}", (0.5, 0.08, GIRDER), (LEG_X + 0.9, y, 1.6 + GIRDER / 2), m["dark"])
    # the driver's cab hung under the girder, glazed on three sides
    k.box("Cab", (2.0, 2.4, 2.2), (-3.2, -8.0, GIRDER - 1.5), m["cab"])
    k.box("CabGlass", (2.06, 2.0, 1.0), (-3.2, -8.0, GIRDER - 1.2), m["glass"])
    k.box("CabHanger", (0.3, 0.3, 1.5), (-3.2, -8.0, GIRDER + 0.1), m["dark"])
    k.export("cargo/gantry.glb")


def trolley():
    """The trolley riding on the rails along the girders' tops (2.6 m over its
    origin) with its hoist drum and motor house, the rope sheaves hanging between
    the girders to 0.5 m over its origin, where the ropes leave it."""
    k.reset("trolley")
    m = crane_mats()
    rail = 2.6
    k.box("Frame", (5.4, 3.0, 0.5), (0, 0, rail + 0.75), m["paint"])
    for side, x in (("L", -GIRDER_X), ("R", GIRDER_X)):
        k.box(f"Truck{side}", (0.6, 3.2, 0.5), (x, 0, rail + 0.4), m["dark"])
        for w, dy in enumerate((-1.1, 1.1)):
            k.cylinder(f"Wheel{side}{w}", 0.3, 0.2, (x, dy, rail + 0.3), m["steel"], axis="X", segments=8)
    k.cylinder("Drum", 0.6, 3.0, (0, 0.5, rail + 1.6), m["dark"], axis="X", segments=12)
    k.box("MotorHouse", (2.4, 1.2, 1.4), (0, -0.9, rail + 1.7), m["cab"])
    k.box("MotorRoof", (2.6, 1.4, 0.1), (0, -0.9, rail + 2.45), m["paint"])
    k.box("Hanger", (0.8, 1.6, rail - 0.4), (0, 0, (rail + 0.9) / 2), m["dark"])
    for i, y in enumerate((-0.5, 0.5)):
        k.cylinder(f"Sheave{i}", 0.35, 0.2, (0, y, 0.7), m["steel"], axis="X", segments=10)
    k.empty("Ropes", (0, 0, 0.5))
    k.export("cargo/trolley.glb")


def spreader():
    """The spreader that takes a 20-foot box by its corners: a beam the box's length
    with end beams across, a twistlock under each corner, the headblock and its
    sheaves on top."""
    k.reset("spreader")
    m = crane_mats()
    k.box("Beam", (6.2, 0.7, 0.45), (0, 0, 0.3), m["paint"])
    for end, x in (("Front", 3.0), ("Back", -3.0)):
        k.box(f"EndBeam{end}", (0.35, 2.7, 0.5), (x, 0, 0.25), m["paint"])
        for side, y in (("L", 1.05), ("R", -1.05)):
            k.box(f"Twistlock{end}{side}", (0.3, 0.3, 0.2), (x - (0.1 if x > 0 else -0.1), y, -0.05), m["dark"])
    k.box("Headblock", (1.6, 1.6, 0.8), (0, 0, 1.0), m["dark"])
    for i, y in enumerate((-0.5, 0.5)):
        k.cylinder(f"Sheave{i}", 0.3, 0.2, (0, y, 1.5), m["steel"], axis="X", segments=10)
    k.box("Lamp", (0.25, 0.25, 0.15), (0, 0.9, 0.6), m["lamp"])
    k.empty("Hook", (0, 0, 1.6))
    k.empty("Handle", (0, 0, 0))
    k.export("cargo/spreader.glb")


def container():
    """A 20-foot box: corrugated sides, corner posts and rails, doors at the -x end."""
    k.reset("container")
    shell = k.material("Livery", (1.0, 1.0, 1.0), roughness=0.55)
    frame = k.material("ContainerFrame", (0.2, 0.2, 0.21), roughness=0.7)
    bars = k.material("DoorBars", (0.65, 0.66, 0.68), metallic=0.6, roughness=0.4)
    lx, wy, h = 6.0, 2.5, 2.6
    k.box("Shell", (lx - 0.1, wy - 0.06, h - 0.1), (0, 0, h / 2), shell)
    for side, y in (("L", 1), ("R", -1)):
        for r in range(9):
            k.box(f"Rib{side}{r}", (0.22, 0.05, h - 0.3), (-2.5 + r * 0.625, y * (wy / 2 - 0.01), h / 2), shell)
    for i, (x, y) in enumerate(((1, 1), (1, -1), (-1, 1), (-1, -1))):
        k.box(f"Post{i}", (0.14, 0.14, h), (x * (lx / 2 - 0.07), y * (wy / 2 - 0.07), h / 2), frame)
    for lvl, z in (("Top", h - 0.06), ("Bottom", 0.06)):
        for side, y in (("L", 1), ("R", -1)):
            k.box(f"Rail{lvl}{side}", (lx, 0.12, 0.12), (0, y * (wy / 2 - 0.06), z), frame)
    for i, y in enumerate((-0.75, -0.3, 0.3, 0.75)):
        k.box(f"Bar{i}", (0.05, 0.05, h - 0.3), (-lx / 2 - 0.01, y, h / 2), bars)
    k.export("cargo/container.glb")


def load():
    """A crate on a pallet under a roped tarpaulin, in the unit box."""
    k.reset("load")
    cover = k.material("Livery", (1.0, 1.0, 1.0), roughness=0.8)
    wood = k.material("Pallet", (0.5, 0.36, 0.2), roughness=0.9)
    rope = k.material("Rope", (0.85, 0.8, 0.6), roughness=0.9)
    k.box("Pallet", (1.0, 1.0, 0.1), (0, 0, -0.45), wood)
    k.box("Cover", (0.96, 0.96, 0.86), (0, 0, 0.03), cover, bevel=0.04)
    for i, x in enumerate((-0.3, 0.0, 0.3)):
        k.box(f"Rope{i}", (0.02, 0.98, 0.88), (x, 0, 0.03), rope)
    k.export("cargo/load.glb")


PARTS = {"gantry": gantry, "trolley": trolley, "spreader": spreader, "container": container, "load": load}

if __name__ == "__main__":
    for part in (k.args() or list(PARTS)):
        PARTS[part]()
