"""The scenes of the build order whose levels are still to come: a root object of the
scene's name and nothing else. build.py runs this."""

EMPTY = []


def write(out):
    for name in EMPTY:
        out.scene(name, {"name": name})
