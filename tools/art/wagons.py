"""Freight wagons on the same running gear as the trains: a covered van, a tank
wagon, a container flat and a plain flat for loose loads, as
assets/models/wagons/<kind>.glb.

    blender -b --factory-startup -P tools/art/wagons.py [-- kind ...]

The body of each uses "Livery" so a scene can paint its wagons.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import artkit as k  # noqa: E402
import pictures as pic  # noqa: E402
from trains import FLOOR, LENGTH, WIDTH, running_gear  # noqa: E402


def mats():
    return dict(
        livery=k.material("Livery", (1.0, 1.0, 1.0), roughness=0.5),
        roof=k.material("Roof", (0.3, 0.3, 0.32), roughness=0.7, texture=pic.ribs(), tile=(2.0, 2.0)),
        frame=k.material("Underframe", (0.07, 0.07, 0.08), roughness=0.8, texture=pic.grime(),
                         tile=(2.0, 2.0)),
        metal=k.material("Metal", (0.45, 0.46, 0.48), metallic=0.8, roughness=0.4),
        box=k.material("Container", (0.75, 0.28, 0.12), roughness=0.6, texture=pic.ribs(),
                       tile=(2.0, 2.0)),
        box2=k.material("ContainerB", (0.15, 0.35, 0.6), roughness=0.6, texture=pic.ribs(),
                        tile=(2.0, 2.0)),
    )


def van():
    k.reset("van")
    m = mats()
    half = LENGTH / 2
    running_gear(m, half)
    top = 3.9
    k.box("Body", (WIDTH, LENGTH - 0.4, top - FLOOR), (0, 0, (FLOOR + top) / 2), m["livery"])
    for i in range(8):
        for side, x in (("L", -1), ("R", 1)):
            k.box(f"Rib{i + 1}{side}", (0.06, 0.12, top - FLOOR),
                  (x * (WIDTH / 2 + 0.03), -6.1 + i * 1.74, (FLOOR + top) / 2), m["frame"])
    roof = k.section("Roof", k.roof_section(WIDTH / 2 + 0.05, 0.0, 0.35), -half + 0.2, half - 0.2,
                     m["roof"])
    roof.location = (0, 0, top)
    for side, x in (("Left", -1), ("Right", 1)):
        k.box(f"Door{side}Panel", (0.06, 2.4, top - FLOOR - 0.2),
              (x * (WIDTH / 2 + 0.04), 0, (FLOOR + top) / 2), m["roof"])
        k.empty(f"Door{side}", (x * WIDTH / 2, 0, FLOOR))
    k.export("wagons/van.glb")


def tank():
    k.reset("tank")
    m = mats()
    half = LENGTH / 2
    running_gear(m, half)
    r = 1.35
    k.cylinder("Barrel", r, LENGTH - 1.6, (0, 0, FLOOR + 0.2 + r), m["livery"], axis="Y", segments=20)
    for end, sign in (("Front", 1), ("Rear", -1)):
        k.sphere(f"Dome{end}", r, (0, sign * (half - 0.8), FLOOR + 0.2 + r), m["livery"], segments=20,
                 scale=(1, 0.35, 1))
    k.cylinder("Hatch", 0.4, 0.35, (0, 0, FLOOR + 0.2 + 2 * r + 0.1), m["metal"], segments=12)
    k.box("Walkway", (0.6, LENGTH - 2.0, 0.06), (0, 0, FLOOR + 0.2 + 2 * r + 0.02), m["frame"])
    for i, y in enumerate((-4.0, 0.0, 4.0)):
        k.box(f"Saddle{i + 1}", (2.4, 0.4, 0.5), (0, y, FLOOR + 0.25), m["frame"])
    k.empty("Filler", (0, 0, FLOOR + 0.2 + 2 * r + 0.3))
    k.export("wagons/tank.glb")


def container():
    k.reset("container")
    m = mats()
    half = LENGTH / 2
    running_gear(m, half)
    k.box("Deck", (WIDTH, LENGTH - 0.2, 0.2), (0, 0, FLOOR + 0.1), m["livery"])
    for i, (y, mat) in enumerate(((3.2, m["box"]), (-3.2, m["box2"]))):
        k.box(f"Box{i + 1}", (2.44, 6.06, 2.59), (0, y, FLOOR + 0.2 + 1.295), mat, bevel=0.03)
        for r in range(6):
            for side, x in (("L", -1), ("R", 1)):
                k.box(f"Box{i + 1}Rib{r + 1}{side}", (0.04, 0.08, 2.4),
                      (x * 1.23, y - 2.6 + r * 1.04, FLOOR + 0.2 + 1.295), mat)
        k.empty(f"Slot{i + 1}", (0, y, FLOOR + 0.2))
    k.export("wagons/container.glb")


def flat():
    """A flat wagon with a deep deck, its top 1.75 m over the rail, where loose loads
    and a crane's container are set down."""
    k.reset("flat")
    m = mats()
    half = LENGTH / 2
    running_gear(m, half)
    top = 1.75
    k.box("Deck", (WIDTH, LENGTH - 0.2, top - FLOOR), (0, 0, (FLOOR + top) / 2), m["livery"])
    for i in range(8):
        for side, x in (("L", -1), ("R", 1)):
            k.box(f"Stake{i + 1}{side}", (0.08, 0.12, 0.5), (x * (WIDTH / 2 + 0.02), -6.1 + i * 1.74, top + 0.2),
                  m["frame"])
    for i, y in enumerate((-4.5, -1.5, 1.5, 4.5)):
        k.empty(f"Slot{i + 1}", (0, y, top))
    k.export("wagons/flat.glb")


KINDS = {"van": van, "tank": tank, "container": container, "flat": flat}

if __name__ == "__main__":
    for kind in (k.args() or list(KINDS)):
        KINDS[kind]()
