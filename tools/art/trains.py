"""The garage's four trains, a locomotive and a coach each, as
assets/models/trains/<style>_loco.glb and <style>_coach.glb.

    blender -b --factory-startup -P tools/art/trains.py [-- style ...]

Every car is 14 m over the body and 3 m wide (the cars' colliders), stands on
the rail top (z = 0) and faces +y. The painted shell uses the material
"Livery", which the game tints with the chosen paint.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import artkit as k  # noqa: E402
import pictures as pic  # noqa: E402

LENGTH = 14.0
WIDTH = 3.0
FLOOR = 1.1       # underframe top, body bottom
WHEEL_R = 0.45
AXLES = (5.0, 3.0, -3.0, -5.0)  # two bogies a car, where the cars' physics wheels run

STYLES = {
    #           body top, nose length, cab windows, accent colour, roof colour
    "shunter": dict(top=4.0, nose=0.0, accent=(0.95, 0.8, 0.1), roof=(0.2, 0.2, 0.22)),
    "express": dict(top=4.0, nose=1.6, accent=(0.92, 0.92, 0.9), roof=(0.35, 0.36, 0.38)),
    "freight": dict(top=4.2, nose=0.5, accent=(0.95, 0.55, 0.1), roof=(0.25, 0.25, 0.25)),
    "bullet": dict(top=3.7, nose=4.0, accent=(0.1, 0.2, 0.45), roof=(0.85, 0.86, 0.88)),
}


def mats(style):
    s = STYLES[style]
    return dict(
        livery=k.material("Livery", (1.0, 1.0, 1.0), roughness=0.4),
        accent=k.material("Accent", s["accent"], roughness=0.5),
        roof=k.material("Roof", s["roof"], roughness=0.7, texture=pic.ribs(), tile=(2.0, 2.0)),
        frame=k.material("Underframe", (0.07, 0.07, 0.08), roughness=0.8, texture=pic.grime(),
                         tile=(2.0, 2.0)),
        metal=k.material("Metal", (0.45, 0.46, 0.48), metallic=0.8, roughness=0.4),
        window=k.material("Window", (0.06, 0.08, 0.12), emissive=(0.3, 0.26, 0.16), roughness=0.1,
                          texture=pic.glass(), tile=(1.2, 1.2)),
        cab=k.material("CabGlass", (0.1, 0.14, 0.2), roughness=0.05, texture=pic.glass(),
                       tile=(1.2, 1.2)),
        lamp=k.material("Lamp", (1.0, 0.95, 0.8), emissive=(1.0, 0.92, 0.7)),
        tail=k.material("TailLamp", (0.8, 0.1, 0.1), emissive=(0.9, 0.08, 0.05)),
    )


def running_gear(m, half):
    """Frame, two bogie frames, couplers and buffers. The wheelsets are a model of
    their own (wheelset.glb), drawn where the Wheel<n> nodes are, so a car's
    wheels can turn."""
    k.box("Frame", (WIDTH - 0.2, LENGTH, 0.3), (0, 0, FLOOR - 0.15), m["frame"])
    for b, y in (("Front", 4.0), ("Rear", -4.0)):
        k.box(f"Bogie{b}", (2.0, 2.8, 0.35), (0, y, WHEEL_R + 0.25), m["frame"])
        for side, x in (("L", -1.0), ("R", 1.0)):
            k.box(f"Bogie{b}Side{side}", (0.12, 3.0, 0.5), (x, y, WHEEL_R), m["frame"])
    for i, y in enumerate(AXLES):
        k.empty(f"Wheel{i + 1}", (0, y, WHEEL_R))
    for end, sign in (("Front", 1), ("Rear", -1)):
        y = sign * (half + 0.25)
        k.box(f"Coupler{end}Bar", (0.3, 0.5, 0.25), (0, y, 1.0), m["metal"])
        k.empty(f"Coupler{end}", (0, sign * (half + 0.5), 1.0))
        for side, x in (("L", -0.9), ("R", 0.9)):
            k.cylinder(f"Buffer{end}{side}", 0.17, 0.4, (x, y, 1.05), m["metal"], axis="Y",
                       segments=10)


def window_row(m, half, z0, z1, count, y0=None, y1=None, prefix="Window"):
    """Glazing on both sides, `count` panes spread from y0 to y1."""
    y0 = -half + 1.2 if y0 is None else y0
    y1 = half - 1.2 if y1 is None else y1
    pitch = (y1 - y0) / count
    for i in range(count):
        y = y0 + pitch * (i + 0.5)
        for side, x in (("L", -WIDTH / 2 - 0.01), ("R", WIDTH / 2 + 0.01)):
            k.box(f"{prefix}{i + 1}{side}", (0.04, pitch * 0.78, z1 - z0), (x, y, (z0 + z1) / 2),
                  m["window"])


def doors(m, ys, top):
    for i, y in enumerate(ys):
        for side, x in (("Left", -1), ("Right", 1)):
            k.box(f"Door{side}{i + 1}Panel", (0.05, 1.0, top - FLOOR - 0.3),
                  (x * (WIDTH / 2 + 0.015), y, (FLOOR + top - 0.3) / 2 + 0.05), m["accent"])
            k.empty(f"Door{side}{i + 1}", (x * WIDTH / 2, y, FLOOR))


def head_lamps(m, y, z):
    for side, x in (("Left", -0.9), ("Right", 0.9)):
        k.cylinder(f"Lamp{side}Glass", 0.17, 0.1, (x, y, z), m["lamp"], axis="Y", segments=12)
        k.empty(f"Lamp{side}", (x, y + 0.1, z))


def locomotive(style):
    s = STYLES[style]
    k.reset(f"{style}_loco")
    m = mats(style)
    half = LENGTH / 2
    running_gear(m, half)
    top = s["top"]
    if style == "shunter":
        # A long low hood ahead of a tall cab at the rear.
        k.box("Hood", (2.3, 8.6, 2.0), (0, 1.9, FLOOR + 1.0), m["livery"], bevel=0.08)
        k.box("Cab", (WIDTH, 3.6, top - FLOOR), (0, -4.6, (FLOOR + top) / 2), m["livery"], bevel=0.06)
        k.box("CabRoof", (WIDTH + 0.1, 3.8, 0.12), (0, -4.6, top + 0.06), m["roof"])
        k.box("Walkway", (WIDTH, LENGTH - 0.2, 0.08), (0, 0, FLOOR + 0.04), m["accent"])
        for i in range(6):
            k.box(f"Grille{i + 1}", (2.34, 0.6, 1.1), (0, 5.2 - i * 1.3, FLOOR + 1.1), m["frame"])
        k.box("CabGlassFront", (2.4, 0.04, 0.9), (0, -2.79, top - 0.8), m["cab"])
        for side, x in (("L", -1), ("R", 1)):
            k.box(f"CabGlassSide{side}", (0.04, 1.4, 0.9), (x * (WIDTH / 2 + 0.01), -4.6, top - 0.8),
                  m["cab"])
        k.cylinder("Exhaust", 0.15, 0.6, (0, 4.5, FLOOR + 2.3), m["frame"], segments=8)
        head_lamps(m, 6.2, FLOOR + 1.6)
        k.empty("CabCamera", (-0.6, -4.0, top - 0.9))
    else:
        nose = s["nose"]
        # Side outline (forward, up): a cab at the front end, sloped by the nose length.
        outline = [(-half, FLOOR), (half, FLOOR), (half, FLOOR + 1.0)]
        if nose > 2.0:  # a long pointed nose
            outline += [(half - nose * 0.35, FLOOR + 1.9), (half - nose, top)]
        else:
            outline += [(half - nose, top - 0.2), (half - nose - 0.4, top)]
        outline += [(-half, top)]
        k.side_profile("Body", outline, WIDTH, m["livery"])
        k.box("RoofLine", (WIDTH - 0.5, LENGTH - nose - 1.2, 0.25), (0, -(nose + 0.6) / 2 + 0.0,
              top + 0.12), m["roof"])
        k.box("Stripe", (WIDTH + 0.04, LENGTH - nose - 0.4, 0.22), (0, -nose / 2 - 0.2, FLOOR + 0.7),
              m["accent"])
        # The windscreen follows the nose slope: a thin slab just in front of it.
        wy = half - nose * (0.75 if nose > 2.0 else 0.6) - 0.15
        k.box("CabGlassFront", (WIDTH - 0.5, 0.5, 0.75), (0, wy, top - 0.55), m["cab"])
        for side, x in (("L", -1), ("R", 1)):
            k.box(f"CabGlassSide{side}", (0.04, 1.2, 0.8), (x * (WIDTH / 2 + 0.01), wy - 1.2, top - 0.8),
                  m["cab"])
        if style == "freight":
            for i in range(5):
                for side, x in (("L", -1), ("R", 1)):
                    k.box(f"Grille{i + 1}{side}", (0.05, 1.4, 1.2),
                          (x * (WIDTH / 2 + 0.015), 2.4 - i * 1.8, FLOOR + 1.9), m["frame"])
            k.box("RoofFan", (1.6, 2.0, 0.3), (0, -2.0, top + 0.3), m["frame"])
        else:
            window_row(m, half, FLOOR + 1.5, FLOOR + 2.2, 4, y0=-half + 0.8, y1=wy - 2.2)
        k.box("TailLampL", (0.3, 0.05, 0.2), (-0.9, -half - 0.01, FLOOR + 0.6), m["tail"])
        k.box("TailLampR", (0.3, 0.05, 0.2), (0.9, -half - 0.01, FLOOR + 0.6), m["tail"])
        head_lamps(m, half + 0.02, FLOOR + 0.6)
        k.empty("CabCamera", (-0.6, wy - 0.9, top - 0.9))
    k.export(f"trains/{style}_loco.glb")


def coach(style):
    s = STYLES[style]
    k.reset(f"{style}_coach")
    m = mats(style)
    half = LENGTH / 2
    running_gear(m, half)
    top = s["top"]
    if style == "freight":
        # The heavy hauler pulls a covered van in the garage.
        k.box("Body", (WIDTH, LENGTH - 0.4, top - FLOOR - 0.3), (0, 0, (FLOOR + top - 0.3) / 2),
              m["livery"])
        for i in range(8):
            for side, x in (("L", -1), ("R", 1)):
                k.box(f"Rib{i + 1}{side}", (0.06, 0.12, top - FLOOR - 0.3),
                      (x * (WIDTH / 2 + 0.03), -6.1 + i * 1.74, (FLOOR + top - 0.3) / 2), m["frame"])
        k.section("Roof", k.roof_section(WIDTH / 2 + 0.05, 0.0, 0.35), -half + 0.2, half - 0.2, m["roof"])
        k.object_at("Roof", (0, 0, top - 0.3))
        doors(m, (0.0,), top)
    else:
        section = k.roof_section(WIDTH / 2, top - FLOOR - 0.45, top - FLOOR)
        body = k.section("Body", section, -half + 0.1, half - 0.1, m["livery"])
        body.location = (0, 0, FLOOR)
        k.box("Stripe", (WIDTH + 0.04, LENGTH - 0.6, 0.2), (0, 0, FLOOR + 0.7), m["accent"])
        k.box("RoofLine", (1.4, LENGTH - 1.0, 0.12), (0, 0, top + 0.02), m["roof"])
        count = 8 if style != "bullet" else 10
        window_row(m, half, FLOOR + 1.3, FLOOR + 2.1, count, y0=-half + 1.6, y1=half - 1.6)
        doors(m, (half - 0.8, -half + 0.8), top - 0.35)
        for end, sign in (("Front", 1), ("Rear", -1)):
            k.box(f"Gangway{end}", (1.4, 0.3, 2.2), (0, sign * (half - 0.05), FLOOR + 1.2), m["frame"])
        k.box("TailLampL", (0.3, 0.05, 0.2), (-0.9, -half + 0.08, FLOOR + 0.6), m["tail"])
        k.box("TailLampR", (0.3, 0.05, 0.2), (0.9, -half + 0.08, FLOOR + 0.6), m["tail"])
        k.empty("InteriorLamp", (0, 0, top - 0.5))
    k.export(f"trains/{style}_coach.glb")


def wheelset():
    """One axle with its two wheels, made for the cars' wheel objects: those are
    turned a quarter round the forward axis and scaled (0.9, 1.5, 0.9), so the
    axle lies along z here and the sizes are divided by that scale."""
    k.reset("wheelset")
    steel = k.material("Metal", (0.45, 0.46, 0.48), metallic=0.8, roughness=0.4)
    dark = k.material("Underframe", (0.07, 0.07, 0.08), roughness=0.8)
    sx, sy = 0.9, 1.5
    for side, z in (("L", -0.78), ("R", 0.78)):
        k.cylinder(f"Wheel{side}", WHEEL_R / sx, 0.14 / sy, (0, 0, z / sy), steel, segments=16)
        k.cylinder(f"Flange{side}", (WHEEL_R + 0.05) / sx, 0.03 / sy,
                   (0, 0, (z - 0.085 * (1 if z > 0 else -1)) / sy), steel, segments=16)
        k.cylinder(f"Hub{side}", 0.14 / sx, 0.2 / sy, (0, 0, z * 1.1 / sy), dark, segments=8)
    k.cylinder("Axle", 0.08 / sx, 1.5 / sy, (0, 0, 0), dark, segments=8)
    k.export("trains/wheelset.glb")


if __name__ == "__main__":
    if not k.args():
        wheelset()
    for style in (k.args() or list(STYLES)):
        locomotive(style)
        coach(style)
