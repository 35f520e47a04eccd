"""The models' contract with the scenes, read from the committed files (standard library
only, no Blender): every model a scene or prefab names exists, each family keeps to its
triangle budget (the software renderer pays per triangle), the parts a scene paints carry
the "Livery" material, and the attachment points the game looks up are there.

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
