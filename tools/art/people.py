"""People: a low-poly figure standing and one in mid-stride, as
assets/models/people/{standing,walking}.glb.

    blender -b --factory-startup -P tools/art/people.py [-- pose ...]

1.75 m tall, facing +y, the feet on the ground (z = 0). The coat is "Livery", so
each passenger or driver takes the colour of its renderer's material.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import artkit as k  # noqa: E402

HIP = 0.92
SHOULDER = 1.45


def limb(name, size, joint, swing, mat):
    """A box hanging down from its joint, swung forward by `swing` degrees."""
    w, d, length = size
    o = k.box(name, (w, d, length), (0, 0, -length / 2), mat)
    return k.turned(o, joint, (math.radians(-swing), 0, 0))


def figure(name, stride):
    """`stride`: how far (degrees) the legs and arms swing from hanging straight."""
    k.reset(name)
    coat = k.material("Livery", (1.0, 1.0, 1.0), roughness=0.7)
    skin = k.material("Skin", (0.86, 0.66, 0.52), roughness=0.7)
    # Three parts, three draws a figure: a platform holds many of them. Trousers,
    # shoes and hair share the dark material.
    legs = shoes = hair = k.material("Dark", (0.14, 0.13, 0.15), roughness=0.85)
    for side, x, sign in (("L", -0.1, 1), ("R", 0.1, -1)):
        leg = limb(f"Leg{side}", (0.15, 0.17, HIP - 0.06), (x, 0, HIP), sign * stride, legs)
        foot = k.box(f"Foot{side}", (0.13, 0.26, 0.08), (0, 0.05, -(HIP - 0.06) - 0.02), shoes)
        foot.parent = leg
        limb(f"Arm{side}", (0.1, 0.12, 0.6), (x * 2.3, 0, SHOULDER - 0.03), -sign * stride * 0.8, coat)
        k.box(f"Hand{side}", (0.08, 0.09, 0.1), (0, 0, -0.62), skin).parent = k.bpy.data.objects[f"Arm{side}"]
    k.box("Hips", (0.38, 0.22, 0.16), (0, 0, HIP + 0.02), legs)
    k.box("Torso", (0.42, 0.24, 0.55), (0, 0, HIP + 0.36), coat, bevel=0.03)
    k.cylinder("Neck", 0.05, 0.08, (0, 0, SHOULDER + 0.04), skin, segments=6)
    k.sphere("Head", 0.11, (0, 0.01, SHOULDER + 0.18), skin, segments=8, scale=(0.9, 1.0, 1.15))
    k.sphere("Hair", 0.115, (0, -0.015, SHOULDER + 0.22), hair, segments=8, scale=(0.95, 1.0, 0.9))
    k.empty("Eyes", (0, 0.1, SHOULDER + 0.2))
    k.export(f"people/{name}.glb")


POSES = {"standing": lambda: figure("standing", 0), "walking": lambda: figure("walking", 24)}

if __name__ == "__main__":
    for pose in (k.args() or list(POSES)):
        POSES[pose]()
