"""Road vehicles: a car, a lorry and the cargo yard's box van, as
assets/models/vehicles/<kind>.glb.

    blender -b --factory-startup -P tools/art/vehicles.py [-- kind ...]

Each stands with its wheels on the ground (z = 0) and faces +y. The paintwork
(bonnet, roof and body sides) is "Livery", so a scene picks each vehicle's colour,
and the roof is painted too: from the traffic board's top view a vehicle reads by
its colour. The wheels are part of the body and do not turn.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import artkit as k  # noqa: E402


def mats():
    return dict(
        livery=k.material("Livery", (1.0, 1.0, 1.0), roughness=0.35),
        glass=k.material("Glass", (0.08, 0.11, 0.15), roughness=0.05),
        trim=k.material("Trim", (0.1, 0.1, 0.11), roughness=0.7),
        tyre=k.material("Trim", (0.1, 0.1, 0.11), roughness=0.7),  # one dark part with the trim
        hub=k.material("Hub", (0.6, 0.62, 0.64), metallic=0.7, roughness=0.35),
        lamp=k.material("Lamp", (1.0, 0.95, 0.8), emissive=(1.0, 0.92, 0.7)),
        tail=k.material("TailLamp", (0.8, 0.1, 0.1), emissive=(0.7, 0.06, 0.04)),
    )


def wheels(m, radius, width, half_track, axles, segments=10):
    for i, y in enumerate(axles):
        for side, x in (("L", -1), ("R", 1)):
            k.cylinder(f"Tyre{i + 1}{side}", radius, width, (x * half_track, y, radius), m["tyre"], axis="X",
                       segments=segments)
            k.cylinder(f"Hub{i + 1}{side}", radius * 0.55, 0.04, (x * (half_track + width / 2), y, radius),
                       m["hub"], axis="X", segments=6)


def lamps(m, half_width, front, rear, z, inset=0.25):
    for side, x in (("L", -1), ("R", 1)):
        k.box(f"Head{side}", (0.35, 0.04, 0.16), (x * (half_width - inset), front + 0.01, z), m["lamp"])
        k.box(f"Tail{side}", (0.3, 0.04, 0.14), (x * (half_width - inset), rear - 0.01, z), m["tail"])
        k.empty(f"Lamp{'Left' if x < 0 else 'Right'}", (x * (half_width - inset), front, z))


def car():
    """A 4.2 m saloon, 1.9 m wide and 1.45 m high."""
    k.reset("car")
    m = mats()
    w, half = 1.9, 2.1
    # The lower body seen from the side: a sloping bonnet and boot.
    body = [(-half, 0.32), (half, 0.32), (half, 0.75), (half - 0.25, 0.92), (0.9, 0.98),
            (-1.35, 0.98), (-half + 0.15, 0.9), (-half, 0.75)]
    k.side_profile("Body", body, w, m["livery"])
    # The glasshouse: windscreen and rear screen raked, the roof painted on top.
    cabin = [(-1.3, 0.98), (0.85, 0.98), (0.3, 1.38), (-1.0, 1.38)]
    k.side_profile("Cabin", cabin, w - 0.16, m["glass"])
    k.box("Roof", (w - 0.22, 1.22, 0.07), (0, -0.35, 1.4), m["livery"])
    for i, y in enumerate((-0.6, 0.2)):
        k.box(f"Pillar{i + 1}", (w - 0.12, 0.08, 0.4), (0, y, 1.18), m["livery"])
    k.box("BumperFront", (w + 0.02, 0.14, 0.18), (0, half, 0.4), m["trim"])
    k.box("BumperRear", (w + 0.02, 0.14, 0.18), (0, -half, 0.4), m["trim"])
    k.box("Sills", (w + 0.02, 2.4, 0.1), (0, -0.05, 0.36), m["trim"])
    lamps(m, w / 2, half, -half, 0.7)
    wheels(m, 0.33, 0.24, w / 2 - 0.14, (1.35, -1.35))
    k.export("vehicles/car.glb")


def lorry():
    """An 8 m box lorry, 2.4 m wide, 3.5 m high: a cab ahead of a tall box body."""
    k.reset("lorry")
    m = mats()
    m["box"] = k.material("BoxBody", (0.88, 0.88, 0.86), roughness=0.6)
    w, half = 2.4, 4.0
    k.box("Chassis", (w - 0.6, 7.6, 0.35), (0, 0.1, 0.75), m["trim"])
    cab = [(2.1, 0.6), (half, 0.6), (half, 2.2), (half - 0.15, 2.9), (2.1, 3.0)]
    k.side_profile("Cab", cab, w, m["livery"])
    k.box("Windscreen", (w - 0.3, 0.04, 0.72), (0, half + 0.01, 1.84), m["glass"])
    for side, x in (("L", -1), ("R", 1)):
        k.box(f"CabWindow{side}", (0.04, 0.8, 0.6), (x * (w / 2 + 0.01), 3.45, 2.45), m["glass"])
    k.box("Grille", (1.4, 0.04, 0.5), (0, half + 0.01, 1.2), m["trim"])
    k.box("BumperFront", (w + 0.02, 0.16, 0.3), (0, half + 0.05, 0.7), m["trim"])
    k.box("Box", (w, 5.7, 2.6), (0, -1.1, 2.25), m["box"], bevel=0.03)
    # The box's roof and a band round it carry the paint, for the top view.
    k.box("BoxRoof", (w - 0.1, 5.6, 0.06), (0, -1.1, 3.57), m["livery"])
    for side, x in (("L", -1), ("R", 1)):
        k.box(f"Band{side}", (0.03, 5.6, 0.5), (x * (w / 2 + 0.01), -1.1, 2.9), m["livery"])
    k.box("RearDoors", (w - 0.2, 0.03, 2.4), (0, -3.96, 2.25), m["trim"])
    lamps(m, w / 2, half + 0.13, -3.97, 0.9, inset=0.3)
    wheels(m, 0.5, 0.34, w / 2 - 0.2, (2.9, -1.6, -2.9), segments=12)
    k.export("vehicles/lorry.glb")


def van():
    """The cargo yard's 5.6 m box van, 2.4 m wide and 2.6 m high, its cab ahead."""
    k.reset("van")
    m = mats()
    w, half = 2.3, 2.75
    k.box("Chassis", (w - 0.4, 5.4, 0.3), (0, 0, 0.6), m["trim"])
    cab = [(1.15, 0.45), (half, 0.45), (half, 1.3), (half - 0.4, 2.3), (1.15, 2.4)]
    k.side_profile("Cab", cab, w, m["livery"])
    # the windscreen leans back with the cab's front
    k.turned(k.box("Windscreen", (w - 0.3, 0.04, 0.8), (0, 0, 0), m["glass"]), (0, half - 0.19, 1.8),
             (0.38, 0, 0))
    for side, x in (("L", -1), ("R", 1)):
        k.box(f"CabWindow{side}", (0.04, 0.9, 0.55), (x * (w / 2 + 0.01), 1.75, 1.8), m["glass"])
    k.box("BumperFront", (w + 0.02, 0.14, 0.25), (0, half + 0.02, 0.55), m["trim"])
    k.box("Box", (w + 0.1, 3.9, 2.0), (0, -0.8, 1.6), m["livery"], bevel=0.03)
    k.box("BoxRoof", (w, 3.8, 0.05), (0, -0.8, 2.62), m["trim"])
    k.box("RearDoors", (w - 0.1, 0.03, 1.8), (0, -2.76, 1.6), m["trim"])
    lamps(m, w / 2, half + 0.1, -2.78, 0.7)
    wheels(m, 0.45, 0.3, w / 2 - 0.12, (1.8, -1.6), segments=12)
    k.export("vehicles/van.glb")


KINDS = {"car": car, "lorry": lorry, "van": van}

if __name__ == "__main__":
    for kind in (k.args() or list(KINDS)):
        KINDS[kind]()
