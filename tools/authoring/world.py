"""The living world's kit: clips for Animators, and the road traffic and scenery animators
that the driving scenes place (roads with cars and lorries, windmills, ponds, birds, rain,
landslides). Scene scripts import it; docs/scenes.md describes the clip format."""
from kit import comp


# --- clips ----------------------------------------------------------------------------------

def _keys(keys, what):
    out = []
    for k in keys or ():
        t, v = k
        if len(v) != 3:
            raise ValueError(f"{what} key at {t}: three numbers, not {v}")
        out.append([t, *v])
    times = [k[0] for k in out]
    if times != sorted(times):
        raise ValueError(f"{what} keys out of time order: {times}")
    return out


def clip(parameter=None, target=None, seconds=None, loop=False, position=None, rotation=None, scale=None):
    """One clip: keys are (time, (x, y, z)) pairs, local position, Euler degrees or scale.
    `parameter` plays it (a bool or a trigger of the Animator; None: while it is live),
    `target` is a path below the Animator's object (None: the object itself). A clip that
    does not loop starts from wherever its target stands, so its keys say where it goes."""
    c = {}
    if parameter:
        c["parameter"] = parameter
    if target:
        c["target"] = target
    if seconds:
        c["duration"] = seconds
    if loop:
        c["loop"] = True
    for name, keys in (("position", position), ("rotation", rotation), ("scale", scale)):
        if keys:
            c[name] = _keys(keys, name)
    if not any(k in c for k in ("position", "rotation", "scale")):
        raise ValueError(f"clip {parameter or '(live)'}: no keys")
    return c


def animator(controller, parameters, clips, enabled=True):
    """An Animator with its clips; every clip's parameter must be one of `parameters`."""
    for c in clips:
        if c.get("parameter") and c["parameter"] not in parameters:
            raise ValueError(f"{controller}: clip parameter {c['parameter']} is not in {parameters}")
    return comp("Animator", enabled=enabled, controller=controller, parameters=list(parameters), clips=list(clips))


def swing(parameter, pose, seconds=1.0, target=None):
    """A clip that moves its target to `pose` (position, rotation) over `seconds`, by way of
    the optional midway pose: pose = ((x, y, z), (rx, ry, rz)) or [(mid...), (end...)]."""
    poses = pose if isinstance(pose, list) else [pose]
    step = seconds / len(poses)
    return clip(parameter, target,
                position=[(step * (i + 1), p[0]) for i, p in enumerate(poses)],
                rotation=[(step * (i + 1), p[1]) for i, p in enumerate(poses)])


def menu_camera_animator():
    """The menu camera's slow look round while the menu's first panel shows ("rotate")."""
    return animator("MenuCamera", ["rotate"], [
        clip("rotate", seconds=16, loop=True,
             rotation=[(0, (13, 35, 0)), (8, (13, 60, 0)), (16, (13, 35, 0))])])
