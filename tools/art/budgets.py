"""The models' contract with the scenes, read from the committed files (standard library
only, no Blender): every model a scene or prefab names exists, each family keeps to its
triangle budget (the software renderer pays per triangle), the parts a scene paints carry
the "Livery" material, the attachment points the game looks up are there, and every
detail picture is small, embedded, mapped, and over the part's own colour.

    python3 tools/art/budgets.py [MODELS_DIR [ASSETS_DIR]]

Exit 0 when all hold, 1 with one line per finding.
"""
import json
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.abspath(os.path.join(HERE, "..", ".."))

# (files, most triangles together): a car, a person, the whole crane.
BUDGETS = [
    (["vehicles/car.glb"], 800),
    (["vehicles/van.glb"], 800),
    (["vehicles/lorry.glb"], 1000),
    (["people/standing.glb"], 300),
    (["people/walking.glb"], 300),
    (["cargo/gantry.glb", "cargo/trolley.glb", "cargo/spreader.glb"], 2000),
    (["cargo/container.glb"], 500),
]

# Models whose colour the scene chooses: without a Livery part every copy is one colour.
PAINTED = ["vehicles/car.glb", "vehicles/lorry.glb", "vehicles/van.glb", "cargo/container.glb",
           "cargo/load.glb", "boats/boat.glb", "people/standing.glb", "people/walking.glb"]

# Nodes the game or the scenes' placement depend on.
NODES = {
    "cargo/spreader.glb": ["Hook", "Handle"],
    "nature/windmill.glb": ["Hub"],
    "nature/turbine.glb": ["Hub"],
}


def read_glb(path):
    """(triangles, material names, node names) of a binary glTF file."""
    with open(path, "rb") as f:
        data = f.read()
    magic, _version, _length = struct.unpack_from("<4sII", data, 0)
    if magic != b"glTF":
        raise ValueError("not a binary glTF file")
    size, kind = struct.unpack_from("<I4s", data, 12)
    if kind != b"JSON":
        raise ValueError("no JSON chunk first")
    doc = json.loads(data[20:20 + size])
    triangles = 0
    for mesh in doc.get("meshes", []):
        for prim in mesh["primitives"]:
            triangles += doc["accessors"][prim["indices"]]["count"] // 3
    materials = {m.get("name", "") for m in doc.get("materials", [])}
    nodes = {n.get("name", "") for n in doc.get("nodes", [])}
    return triangles, materials, nodes


# Detail pictures stay small: the software renderer and the download pay for them.
PICTURE_SIDES = (16, 256)


def read_glb_chunks(path):
    """The JSON document and the binary chunk of a binary glTF file."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"glTF":
        raise ValueError("not a binary glTF file")
    size, _kind = struct.unpack_from("<I4s", data, 12)
    doc = json.loads(data[20:20 + size])
    binary = b""
    at = 20 + size
    if at + 8 <= len(data):
        bsize, bkind = struct.unpack_from("<I4s", data, at)
        if bkind == b"BIN\0":
            binary = data[at + 8:at + 8 + bsize]
    return doc, binary


def picture_findings(rel, doc, binary):
    """A textured part keeps its colour as the base colour factor (readers that
    draw no textures show that), carries a UV map, and its picture is an
    embedded square PNG of a small size; the painted part takes no picture."""
    out = []
    materials = doc.get("materials", [])
    for m in materials:
        pbr = m.get("pbrMetallicRoughness", {})
        if "baseColorTexture" not in pbr:
            continue
        name = m.get("name", "")
        if name == "Livery":
            out.append(f"{rel}: the Livery part has a picture; the game paints it")
        if "baseColorFactor" not in pbr:
            out.append(f"{rel}: {name} has a picture but no base colour: without textures it draws white")
        tex = doc["textures"][pbr["baseColorTexture"]["index"]]
        img = doc["images"][tex["source"]]
        if "bufferView" not in img or img.get("mimeType") != "image/png":
            out.append(f"{rel}: {name}'s picture is not an embedded PNG")
            continue
        view = doc["bufferViews"][img["bufferView"]]
        start = view.get("byteOffset", 0)
        png = binary[start:start + view["byteLength"]]
        if png[:8] != b"\x89PNG\r\n\x1a\n" or len(png) < 24:
            out.append(f"{rel}: {name}'s picture is not a PNG")
            continue
        w, h = struct.unpack(">II", png[16:24])
        if w != h or not PICTURE_SIDES[0] <= w <= PICTURE_SIDES[1]:
            out.append(f"{rel}: {name}'s picture is {w} x {h}; pictures are square, "
                       f"{PICTURE_SIDES[0]} to {PICTURE_SIDES[1]} texels")
    for mesh in doc.get("meshes", []):
        for prim in mesh["primitives"]:
            mi = prim.get("material")
            if mi is None:
                continue
            pbr = materials[mi].get("pbrMetallicRoughness", {})
            if "baseColorTexture" in pbr and "TEXCOORD_0" not in prim["attributes"]:
                out.append(f"{rel}: {mesh.get('name', '')} wears {materials[mi].get('name', '')}'s "
                           "picture without a UV map")
    return out


def referenced_models(assets):
    """(file, model) for every Renderer "model" field in the scene and prefab files."""
    out = []

    def walk(value, where):
        if isinstance(value, dict):
            if value.get("type") == "Renderer" and isinstance(value.get("fields"), dict):
                model = value["fields"].get("model")
                if model:
                    out.append((where, model))
            for v in value.values():
                walk(v, where)
        elif isinstance(value, list):
            for v in value:
                walk(v, where)

    for kind in ("scenes", "prefabs"):
        folder = os.path.join(assets, kind)
        for name in sorted(os.listdir(folder)) if os.path.isdir(folder) else []:
            if name.endswith(".json"):
                with open(os.path.join(folder, name), encoding="utf-8") as f:
                    walk(json.load(f), f"{kind}/{name}")
    return out


def check(models, assets):
    findings = []
    cache = {}

    def info(rel):
        if rel not in cache:
            path = os.path.join(models, rel)
            try:
                cache[rel] = read_glb(path)
            except (OSError, ValueError, KeyError, struct.error) as e:
                findings.append(f"{rel}: unreadable ({e})")
                cache[rel] = None
        return cache[rel]

    for where, model in referenced_models(assets):
        if ".." in model.split("/") or os.path.isabs(model) or not os.path.isfile(os.path.join(models, model)):
            findings.append(f"{where}: names the model {model!r}, which is not under assets/models")
    for files, most in BUDGETS:
        got = [info(f) for f in files]
        if all(got):
            total = sum(g[0] for g in got)
            if total > most:
                findings.append(f"{' + '.join(files)}: {total} triangles, the budget is {most}")
    for rel in PAINTED:
        got = info(rel)
        if got and "Livery" not in got[1]:
            findings.append(f"{rel}: no Livery material, so the scene's colour is lost")
    for folder, _dirs, files in sorted(os.walk(models)):
        for name in sorted(files):
            if not name.endswith(".glb"):
                continue
            rel = os.path.relpath(os.path.join(folder, name), models).replace(os.sep, "/")
            try:
                findings += picture_findings(rel, *read_glb_chunks(os.path.join(folder, name)))
            except (OSError, ValueError, KeyError, IndexError, struct.error) as e:
                findings.append(f"{rel}: unreadable ({e})")
    for rel, names in NODES.items():
        got = info(rel)
        for n in names if got else []:
            if n not in got[2]:
                findings.append(f"{rel}: no node {n!r}")
    return findings


def main(argv):
    models = argv[1] if len(argv) > 1 else os.path.join(REPO, "assets", "models")
    assets = argv[2] if len(argv) > 2 else os.path.join(REPO, "assets")
    findings = check(models, assets)
    for f in findings:
        print(f"art budgets: {f}")
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
