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
_images = {}
# Materials that wear a picture: their meshes get a UV map, (u, v) in metres over
# the picture's repeat length (see `_box_uvs`).
_tiles = {}
_root = None
# Where the painted part reads the paint's picture (see `_object`).
LIVERY_UV = (0.5, 0.2)


def args():
    """The script's own arguments (after Blender's "--")."""
    return sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []


def reset(root_name):
    """Empties the scene and starts a model whose top node is `root_name`."""
    global _root
    bpy.ops.wm.read_factory_settings(use_empty=True)
    _materials.clear()
    _images.clear()
    _tiles.clear()
    _root = empty(root_name, (0, 0, 0), parent=False)
    return _root


def material(name, color, emissive=None, metallic=0.0, roughness=0.6, texture=None, tile=(1.0, 1.0)):
    """A principled material; `emissive` (rgb) makes lamps and windows glow.
    The material named "Livery" is the one the game tints with the paint colour.

    `texture` (a picture from `picture`) is the part's detail: the file keeps
    `color` as the base colour factor, and the picture multiplies it, so a reader
    that ignores textures still draws the part in its colour. `tile` is the
    picture's repeat in metres (across, up) on every face."""
    if name in _materials:
        return _materials[name]
    m = bpy.data.materials.new(name)
    m.use_nodes = True
    bsdf = m.node_tree.nodes["Principled BSDF"]
    bsdf.inputs["Base Color"].default_value = (*color, 1.0)
    if texture is not None:
        if name == "Livery":
            raise ValueError("the Livery part is painted by the game; it takes no picture")
        nodes, links = m.node_tree.nodes, m.node_tree.links
        tex = nodes.new("ShaderNodeTexImage")
        tex.image = texture
        tex.interpolation = "Linear"
        # The exporter writes a multiply by a constant colour as the base colour
        # factor beside the texture.
        mix = nodes.new("ShaderNodeMix")
        mix.data_type = "RGBA"
        mix.blend_type = "MULTIPLY"
        mix.inputs[0].default_value = 1.0
        mix.inputs[7].default_value = (*color, 1.0)
        links.new(tex.outputs["Color"], mix.inputs[6])
        links.new(mix.outputs[2], bsdf.inputs["Base Color"])
        _tiles[name] = tile
    bsdf.inputs["Metallic"].default_value = metallic
    bsdf.inputs["Roughness"].default_value = roughness
    if emissive:
        bsdf.inputs["Emission"].default_value = (*emissive, 1.0)
        bsdf.inputs["Emission Strength"].default_value = 1.0
    _materials[name] = m
    return m


def picture(name, texel, size=128):
    """A generated square picture, embedded in the exported file as PNG.
    `texel(u, v)` gives (r, g, b) in 0..1 for u, v in [0, 1), v upwards; keep
    it tileable (what leaves at u = 1 comes back at u = 0) and of a mean near
    white, since it multiplies the part's colour."""
    if name in _images:
        return _images[name]
    img = bpy.data.images.new(name, size, size, alpha=False)
    px = []
    for y in range(size):
        v = (y + 0.5) / size
        for x in range(size):
            r, g, b = texel((x + 0.5) / size, v)
            px += (min(max(r, 0.0), 1.0), min(max(g, 0.0), 1.0), min(max(b, 0.0), 1.0), 1.0)
    img.pixels = px
    img.pack()
    _images[name] = img
    return img


def _hash(ix, iy, seed):
    h = (ix * 374761393 + iy * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0


def noise(u, v, cells, seed=0):
    """Smooth value noise in 0..1 that repeats every `cells` cells across [0, 1)."""
    x, y = u * cells, v * cells
    ix, iy = math.floor(x), math.floor(y)
    fx, fy = x - ix, y - iy
    fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
    def at(i, j):
        return _hash(i % cells, j % cells, seed)
    a = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * fx
    b = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * fx
    return a + (b - a) * fy


def grain(u, v, seed=0):
    """Two octaves of noise: the small irregularity of a worn surface."""
    return 0.65 * noise(u, v, 8, seed) + 0.35 * noise(u, v, 32, seed + 1)


def _box_uvs(bm, tile):
    """Each face's UVs from the two axes it faces across, in metres over `tile`:
    sides run along their length and up, tops and bottoms across x and y, so a
    picture keeps its size on every box and the parts of a model line up."""
    uv = bm.loops.layers.uv.verify()
    tu, tv = tile
    for f in bm.faces:
        n = f.normal
        ax, ay, az = abs(n.x), abs(n.y), abs(n.z)
        for loop in f.loops:
            p = loop.vert.co
            if az >= ax and az >= ay:
                loop[uv].uv = (p.x / tu, p.y / tv)
            elif ax >= ay:
                loop[uv].uv = (p.y / tu, p.z / tv)
            else:
                loop[uv].uv = (p.x / tu, p.z / tv)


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
    if mat.name in _tiles:
        bm.normal_update()
        _box_uvs(bm, _tiles[mat.name])
    elif mat.name == "Livery":
        # The game draws the painted part with the paint's material, whose picture
        # is laid out for its plain boxes (a pale body, a band, a dark skirt): every
        # corner reads one texel of the pale body, so the paint shows its own colour
        # (without a UV map all would read the picture's corner, where the
        # filtering mixes in the skirt).
        uv = bm.loops.layers.uv.verify()
        for f in bm.faces:
            for loop in f.loops:
                loop[uv].uv = LIVERY_UV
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
