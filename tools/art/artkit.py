"""Shared helpers for the model scripts: run inside Blender in background mode.

Axes while modelling: X right, Y forward (the model's front), Z up, metres, the
origin on the ground (rail top for rolling stock) under the model's centre.
The game's loader turns the exported file back into these axes.
"""
import math
import os
import sys

import bmesh
import bpy
from mathutils import Matrix, Vector

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
MODELS = os.environ.get("ART_OUT") or os.path.join(REPO, "assets", "models")

_materials = {}
_root = None


def args():
    """The script's own arguments (after Blender's "--")."""
    return sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []


def reset(root_name):
    """Empties the scene and starts a model whose top node is `root_name`."""
    global _root
    bpy.ops.wm.read_factory_settings(use_empty=True)
    _materials.clear()
    _root = empty(root_name, (0, 0, 0), parent=False)
    return _root


def material(name, color, emissive=None, metallic=0.0, roughness=0.6):
    """A principled material; `emissive` (rgb) makes lamps and windows glow.
    The material named "Livery" is the one the game tints with the paint colour."""
    if name in _materials:
        return _materials[name]
    m = bpy.data.materials.new(name)
    m.use_nodes = True
    bsdf = m.node_tree.nodes["Principled BSDF"]
    bsdf.inputs["Base Color"].default_value = (*color, 1.0)
    bsdf.inputs["Metallic"].default_value = metallic
    bsdf.inputs["Roughness"].default_value = roughness
    if emissive:
        bsdf.inputs["Emission"].default_value = (*emissive, 1.0)
        bsdf.inputs["Emission Strength"].default_value = 1.0
    _materials[name] = m
    return m


def empty(name, loc, parent=True):
    """A named node with no mesh: an attachment point the game can look up."""
    o = bpy.data.objects.new(name, None)
    o.location = loc
    bpy.context.scene.collection.objects.link(o)
    if parent and _root is not None:
        o.parent = _root
    return o


def _object(name, bm, mat, smooth=False):
    me = bpy.data.meshes.new(name)
    bmesh.ops.recalc_face_normals(bm, faces=bm.faces)
    bm.to_mesh(me)
    bm.free()
    for p in me.polygons:
        p.use_smooth = smooth
    me.materials.append(mat)
    o = bpy.data.objects.new(name, me)
    bpy.context.scene.collection.objects.link(o)
    o.parent = _root
    return o


def box(name, size, loc, mat, bevel=0.0):
    """An axis-aligned box `size` (x, y, z) centred on `loc`."""
    bm = bmesh.new()
    bmesh.ops.create_cube(bm, size=1.0)
    bmesh.ops.scale(bm, vec=Vector(size), verts=bm.verts)
    if bevel > 0:
        bmesh.ops.bevel(bm, geom=bm.edges[:] + bm.verts[:], offset=bevel, segments=1,
                        affect="EDGES", profile=0.5)
    bmesh.ops.translate(bm, vec=Vector(loc), verts=bm.verts)
    return _object(name, bm, mat)


def cylinder(name, radius, depth, loc, mat, axis="Z", segments=16, radius_top=None, caps=True):
    """A cylinder (a cone when radius_top differs) along `axis`, centred on `loc`;
    without caps it is an open tube (a lamp hood)."""
    bm = bmesh.new()
    bmesh.ops.create_cone(bm, cap_ends=caps, cap_tris=False, segments=segments, radius1=radius,
                          radius2=radius if radius_top is None else radius_top, depth=depth)
    if axis == "X":
        bmesh.ops.rotate(bm, verts=bm.verts, cent=(0, 0, 0), matrix=Matrix.Rotation(math.pi / 2, 3, "Y"))
    elif axis == "Y":
        bmesh.ops.rotate(bm, verts=bm.verts, cent=(0, 0, 0), matrix=Matrix.Rotation(math.pi / 2, 3, "X"))
    bmesh.ops.translate(bm, vec=Vector(loc), verts=bm.verts)
    return _object(name, bm, mat, smooth=True)


def sphere(name, radius, loc, mat, segments=12, scale=(1, 1, 1)):
    bm = bmesh.new()
    bmesh.ops.create_uvsphere(bm, u_segments=segments, v_segments=max(segments // 2, 4), radius=radius)
    bmesh.ops.scale(bm, vec=Vector(scale), verts=bm.verts)
    bmesh.ops.translate(bm, vec=Vector(loc), verts=bm.verts)
    return _object(name, bm, mat, smooth=True)


def _prism(name, outline, lo, hi, axis, mat):
    """A closed outline (2D points) swept straight from `lo` to `hi` along `axis`."""
    bm = bmesh.new()
    def point(p, t):
        if axis == "X":
            return (t, p[0], p[1])
        return (p[0], t, p[1])
    a = [bm.verts.new(point(p, lo)) for p in outline]
    b = [bm.verts.new(point(p, hi)) for p in outline]
    bm.faces.new(a)
    bm.faces.new(list(reversed(b)))
    n = len(outline)
    for i in range(n):
        j = (i + 1) % n
        bm.faces.new([a[i], a[j], b[j], b[i]])
    return _object(name, bm, mat)


def side_profile(name, outline_yz, width, mat, x=0.0):
    """A body seen from the side: outline in (forward, up), `width` across."""
    return _prism(name, outline_yz, x - width / 2, x + width / 2, "X", mat)


def section(name, outline_xz, y0, y1, mat):
    """A body seen end on: cross-section outline in (right, up), swept from y0 to y1."""
    return _prism(name, outline_xz, y0, y1, "Y", mat)


def roof_section(half_width, eave, crown, steps=6):
    """A cross-section with straight sides up to `eave` and an arched roof to `crown`."""
    pts = [(-half_width, 0.0), (half_width, 0.0)]
    for i in range(steps + 1):
        a = math.pi * i / steps
        pts.append((half_width * math.cos(a), eave + (crown - eave) * math.sin(a)))
    # the first arch point repeats the side's top corner only once
    return pts


def export(relpath):
    """Writes the scene as a binary glTF under assets/models/."""
    path = os.path.join(MODELS, relpath)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    bpy.ops.export_scene.gltf(filepath=path, export_format="GLB", export_yup=True,
                              export_apply=True, export_cameras=False, export_lights=False,
                              export_extras=False, export_animations=False)
    print(f"art: wrote {relpath}")


def turned(obj, pivot, rotation):
    """Turns an object made about the origin by `rotation` (radians about x, y, z) and
    moves it so that the origin lands on `pivot`: a limb about its joint, a leaning pane."""
    obj.location = pivot
    obj.rotation_euler = rotation
    return obj


def object_at(name, loc):
    """Moves an object made earlier (by name) to `loc`."""
    bpy.data.objects[name].location = loc
