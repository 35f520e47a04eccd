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

PLATFORMS = (80,)


def platform(length):
    """A 4 m wide, 1 m high platform along y, a canopy over its middle half."""
    k.reset(f"platform_{length}")
    slab = k.material("Concrete", (0.62, 0.6, 0.56), roughness=0.9)
    edge = k.material("Edge", (0.95, 0.85, 0.2), roughness=0.6)
    steel = k.material("Steel", (0.22, 0.3, 0.36), metallic=0.6, roughness=0.5)
    roof = k.material("CanopyRoof", (0.55, 0.12, 0.1), roughness=0.7)
    lamp = k.material("Lamp", (1.0, 0.95, 0.8), emissive=(1.0, 0.9, 0.65))
    wood = k.material("Bench", (0.45, 0.3, 0.18), roughness=0.8)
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
    bark = k.material("Bark", (0.32, 0.22, 0.14), roughness=0.9)
    leaf = k.material("Leaves", (0.16, 0.38, 0.14), roughness=0.9)
    k.cylinder("Trunk", 0.3, 3.0, (0, 0, 1.5), bark, segments=8, radius_top=0.2)
    for i, (r, z0, h) in enumerate(((2.6, 2.0, 3.4), (2.0, 3.9, 3.0), (1.3, 5.7, 3.2))):
        k.cylinder(f"Crown{i + 1}", r, h, (0, 0, z0 + h / 2), leaf, segments=10, radius_top=0.05)
    k.export("nature/tree.glb")


def house():
    """A two-storey house 8 m wide and 10 m deep with a gabled roof, its front to -x."""
    k.reset("house")
    wall = k.material("Wall", (0.86, 0.8, 0.68), roughness=0.9)
    roof = k.material("RoofTiles", (0.5, 0.18, 0.12), roughness=0.8)
    window = k.material("Window", (0.1, 0.12, 0.16), emissive=(0.35, 0.3, 0.18), roughness=0.1)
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


ITEMS = {"platform": lambda: [platform(n) for n in PLATFORMS], "signal": signal, "tree": tree,
         "house": house}

if __name__ == "__main__":
    for item in (k.args() or list(ITEMS)):
        ITEMS[item]()
