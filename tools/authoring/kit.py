"""The authoring kit: what every scene and prefab script under tools/authoring shares.

The scripts are the one way to write the game's scene and prefab files: build.py runs
them and they write only through an Output, under the folder it was given. The JSON they
write is committed and is what the game reads; the loader expands nothing, so anything
repeated (copies along a line, track pieces) is expanded here, by repeat() and track().

Standard library only.
"""
import copy
import json
import math
import os
import re

# --- writing -------------------------------------------------------------------------------

_NAME = re.compile(r"^[A-Za-z0-9_][A-Za-z0-9_ .-]*$")


class Output:
    """Writes scenes to <folder>/scenes/<Name>.json and prefabs to <folder>/prefabs/<Name>.json,
    and nowhere else; remembers what it wrote."""

    def __init__(self, folder):
        self.folder = os.path.abspath(folder)
        self.written = []  # paths relative to the folder, in writing order

    def scene(self, name, data):
        self._write("scenes", name, data)

    def prefab(self, name, data):
        self._write("prefabs", name, data)

    def _write(self, kind, name, data):
        # The same rule as the loader's asset names: a name, never a path.
        if not _NAME.match(name) or ".." in name:
            raise ValueError(f"{name!r} is not a {kind[:-1]} name")
        rel = f"{kind}/{name}.json"
        if rel in self.written:
            raise ValueError(f"{rel} is written twice")
        os.makedirs(os.path.join(self.folder, kind), exist_ok=True)
        with open(os.path.join(self.folder, rel), "w", encoding="utf-8", newline="\n") as f:
            json.dump(data, f, indent=1)
        self.written.append(rel)


# --- components and UI -----------------------------------------------------------------------

def comp(type_name, enabled=True, **fields):
    """A component entry; "fields" only when some are given, "enabled" only when off."""
    c = {"type": type_name}
    if not enabled:
        c["enabled"] = False
    if fields:
        c["fields"] = fields
    return c


def node(name, components=(), children=(), active=True, **extra):
    """An object node; "active" only when off, other node keys (position, tag, ...) as given."""
    n = {"name": name}
    if not active:
        n["active"] = False
    n.update(extra)
    if components:
        n["components"] = list(components)
    if children:
        n["children"] = list(children)
    return n


def rect(pos=(0, 0), size=(100, 100), anchor=(0.5, 0.5), anchor_max=None, pivot=(0.5, 0.5)):
    """A UiRect with every field written: the pivot `pos` reference pixels from the anchor
    point (or from the anchors' span when `anchor_max` differs)."""
    return comp("UiRect", anchorMin=list(anchor), anchorMax=list(anchor_max or anchor), pivot=list(pivot),
                anchoredPosition=list(pos), size=list(size))


def fill():
    """A UiRect covering its parent exactly."""
    return rect((0, 0), (0, 0), (0, 0), (1, 1))


def stretch():
    """A UiRect on its parent's corners that keeps the default size of 100 on top, so it
    overhangs the parent by 50 reference pixels on each side (the driving scenes' panels)."""
    return comp("UiRect", anchorMin=[0, 0], anchorMax=[1, 1])


def bind(target, component, method, kind="none", **value):
    """A widget's call (onClick, onPress, ...): `kind` is the argument's kind, `value` its
    intValue / floatValue / boolValue / stringValue."""
    arg = {"kind": kind}
    arg.update(value)
    return {"target": target, "component": component, "method": method, "argument": arg}


# --- the driving scenes' HUD and line --------------------------------------------------------

def label(name, words, anchor=(0.5, 0.5), pos=(0, 0), size=(400, 80), font=36, active=True):
    """A centred text object."""
    return {"name": name, "active": active,
            "components": [rect(pos, size, anchor), comp("Label", text=words, fontSize=font, alignment=1)]}


def hud_button(name, anchor, pos, size, sprite, caption=None, active=True, key=None, **calls):
    """A button of the driving HUD: `calls` are its onClick / onPress / onRelease lists, `key`
    the control (CONTROLS) whose keys and gamepad buttons work it."""
    fields = {"sprite": sprite}
    fields.update(calls)
    components = [rect(pos, size, anchor), comp("Image", sprite="button", color=[0.15, 0.18, 0.24, 0.9]),
                  comp("Button", **fields)]
    if key:
        components.append(keys(key))
    n = {"name": name, "active": active, "components": components}
    if caption:
        n["children"] = [label("Label", caption, size=size)]
    return n


# --- the mode scenes' buttons and panels -----------------------------------------------------

def button(name, anchor, pos, size, calls, key=None, caption=None, sprite="button",
           color=(0.15, 0.18, 0.24, 0.9), active=True, extra=()):
    """A button: `calls` are its onClick / onPress / onRelease lists, `key` its KeyBinding
    component (or None), `caption` its one child (a label) or None. `extra` components come
    between the Button and the KeyBinding."""
    components = [rect(pos, size, anchor), comp("Image", sprite=sprite, color=list(color)),
                  comp("Button", **calls)] + list(extra)
    if key:
        components.append(key)
    n = {"name": name, "components": components, "children": [caption] if caption else []}
    if not active:
        n["active"] = False
    return n


def panel(name, title, buttons, active=False, extra=()):
    """A panel over the whole screen, opaque (one panel at a time, nothing showing through):
    its title, then `extra`, then a row of big buttons, each
    (name, caption, onClick list, KeyBinding component or None)."""
    children = [label("Title", title, pos=(0, 180), size=(1000, 120), font=60)] + list(extra)
    x = -(len(buttons) - 1) * 150
    for i, (bname, text, on_click, key) in enumerate(buttons):
        children.append(button(bname, (0.5, 0.5), (x + 300 * i, -160), (260, 110), {"onClick": on_click}, key,
                               caption=label("Label", text, size=(260, 110), font=40)))
    return {"name": name, "active": active,
            "components": [stretch(), comp("Image", sprite="panel", color=[0.05, 0.07, 0.1, 1])],
            "children": children}


def rail(name, points, active=True):
    """A line of track the trains run on: a smooth spline through `points`."""
    return {"name": name, "tag": "Rails", "active": active,
            "components": [comp("TrackPiece", points=points, smooth=True), comp("RailCollider"),
                           comp("Renderer", mesh="track", sharedMaterial="Rail")]}


# --- keys and gamepad buttons ----------------------------------------------------------------

# Key names as SDL spells them, and SDL's game controller button names.
KEY_NAMES = {"Up", "Down", "Left", "Right", "Page Up", "Page Down", "Space", "Escape", "Left Shift",
             "Return", "Tab", "Backspace", "Delete"} | set("ABCDEFGHIJKLMNOPQRSTUVWXYZ")
PAD_BUTTONS = {"a", "b", "x", "y", "back", "guide", "start", "leftstick", "rightstick", "leftshoulder",
               "rightshoulder", "dpup", "dpdown", "dpleft", "dpright"}

# The controls of the game, by action (docs/controls.md lists the same). Each becomes a
# KeyBinding on the widget that performs the action.
CONTROLS = {
    "speed": {"keys": ["Up", "Page Up"], "padButtons": ["dpup"], "decreaseKeys": ["Down", "Page Down"],
              "decreasePadButtons": ["dpdown"], "padTriggers": True},
    "brake": {"keys": ["Space"], "padButtons": ["a"], "hold": True},
    "horn": {"keys": ["H"], "padButtons": ["b"], "hold": True},
    # Back works whichever of forward and reverse is shown.
    "forward": {"keys": ["F"], "padButtons": ["back"]},
    "reverse": {"keys": ["R"], "padButtons": ["back"]},
    "lamps": {"keys": ["L"], "padButtons": ["x"]},
    "camera": {"keys": ["C"], "padButtons": ["y"]},
    # Pause and resume share the keys: only one of them is on screen at a time.
    "pause": {"keys": ["Escape", "P"], "padButtons": ["start"]},
    # A menu panel's way back (the settings' BACK).
    "back": {"keys": ["Escape"], "padButtons": ["b"]},
    "junction_left": {"keys": ["Left"], "padButtons": ["leftshoulder"]},
    "junction_right": {"keys": ["Right"], "padButtons": ["rightshoulder"]},
    "boost": {"keys": ["B", "Left Shift"], "padButtons": ["rightstick"]},
    # The arrow pads of the walking driver and the crane (AxisButtons hold while the key is down).
    "axis_left": {"keys": ["A"], "hold": True},
    "axis_right": {"keys": ["D"], "hold": True},
    "axis_forward": {"keys": ["W"], "hold": True},
    "axis_back": {"keys": ["S"], "hold": True},
    "axis_up": {"keys": ["E"], "hold": True},
    "axis_down": {"keys": ["Q"], "hold": True},
}

# (axis name, sign of the button's axis value) -> action.
AXIS_ACTIONS = {("Horizontal", -1): "axis_left", ("Horizontal", 1): "axis_right",
                ("Vertical", 1): "axis_forward", ("Vertical", -1): "axis_back",
                ("Vertical1", 1): "axis_up", ("Vertical1", -1): "axis_down"}

_KEY_FIELDS = ("keys", "padButtons", "decreaseKeys", "decreasePadButtons", "padTriggers", "hold")


def keys(action=None, axis=None):
    """The KeyBinding component of a widget: keys(action) with an action of CONTROLS, or
    keys(axis=(axis name, axis value)) for an AxisButton."""
    if axis is not None:
        name, value = axis
        action = AXIS_ACTIONS.get((name, (value > 0) - (value < 0)))
        if action is None:
            raise ValueError(f"no keys for the axis {name!r} at {value}")
    if action not in CONTROLS:
        raise ValueError(f"unknown control {action!r} (known: {', '.join(CONTROLS)})")
    control = CONTROLS[action]
    for field in ("keys", "decreaseKeys"):
        bad = [k for k in control.get(field, []) if k not in KEY_NAMES]
        if bad:
            raise ValueError(f"{action}: {bad} are not SDL key names")
    for field in ("padButtons", "decreasePadButtons"):
        bad = [b for b in control.get(field, []) if b not in PAD_BUTTONS]
        if bad:
            raise ValueError(f"{action}: {bad} are not SDL game controller buttons")
    return comp("KeyBinding", **{f: copy.deepcopy(control[f]) for f in _KEY_FIELDS if f in control})


# --- repeated objects and track lines ----------------------------------------------------------

def _vec3(value, what):
    if not isinstance(value, (list, tuple)) or len(value) != 3 or not all(
            isinstance(v, (int, float)) and not isinstance(v, bool) for v in value):
        raise ValueError(f"{what} must be 3 numbers, got {value!r}")
    return list(value)


def _numbered(pattern, number):
    return pattern.replace("{i}", str(number)) if "{i}" in pattern else pattern + str(number)


def _set_field(node_, key, value):
    """Gives a copy the value of "Component.field": on a prefab instance as an override of its
    root, on an object on its first component of that type."""
    component, dot, field = key.partition(".")
    if not component or not dot or not field:
        raise ValueError(f"vary keys are Component.field, got {key!r}")
    if "prefab" in node_:
        node_.setdefault("overrides", {}).setdefault("", {})[key] = value
        return
    for c in node_.get("components", []):
        if c.get("type") == component:
            c.setdefault("fields", {})[field] = value
            return
    raise ValueError(f"{node_.get('name')!r} has no {component} component for {key!r}")


def repeat(template, count, first=0, offset=(0, 0, 0), rotation_step=(0, 0, 0), vary=None):
    """`count` copies of `template` (an object node or a prefab instance).

    Copy i is named after the template with "{i}" replaced by first + i (or the number
    appended), sits at the template's position + i * offset, is turned by i * rotation_step
    (only written when that is not zero), and takes the i-th value of each "Component.field"
    list in `vary`."""
    if not isinstance(count, int) or isinstance(count, bool) or count < 0:
        raise ValueError(f"repeat needs a count of 0 or more, got {count!r}")
    offset = _vec3(offset, "offset")
    rotation_step = _vec3(rotation_step, "rotation_step")
    base_pos = _vec3(template.get("position", [0, 0, 0]), "the template's position")
    base_rot = _vec3(template.get("rotation", [0, 0, 0]), "the template's rotation")
    pattern = template.get("name", template.get("prefab", "Copy"))
    vary = vary or {}
    for key, values in vary.items():
        if len(values) < count:
            raise ValueError(f"vary {key} needs {count} values, has {len(values)}")
    copies = []
    for i in range(count):
        c = copy.deepcopy(template)
        c["name"] = _numbered(pattern, first + i)
        c["position"] = [b + i * o for b, o in zip(base_pos, offset)]
        if any(rotation_step):
            c["rotation"] = [b + i * s for b, s in zip(base_rot, rotation_step)]
        for key, values in vary.items():
            _set_field(c, key, copy.deepcopy(values[i]))
        copies.append(c)
    return copies


def track_pieces(points, piece=None):
    """One copy of `piece` per segment of the line through `points`: named after the piece
    ("{i}" is the segment's index from 0; default "Piece{i}"), at the segment's start, facing
    along it (its +z runs to the next point) and scaled along z by the segment's length, since
    a "track" mesh is one unit long on +z."""
    if len(points) < 2:
        raise ValueError("a track needs at least 2 points")
    pts = [_vec3(p, "every track point") for p in points]
    piece = piece if piece is not None else {"name": "Piece{i}"}
    pattern = piece.get("name", "Piece")
    sx, sy, sz = _vec3(piece.get("scale", [1, 1, 1]), "the piece's scale")
    pieces = []
    for k, (a, b) in enumerate(zip(pts, pts[1:])):
        dx, dy, dz = b[0] - a[0], b[1] - a[1], b[2] - a[2]
        length = math.sqrt(dx * dx + dy * dy + dz * dz)
        if not length > 1e-6 or not math.isfinite(length):
            raise ValueError(f"track points {k} and {k + 1} coincide")
        p = copy.deepcopy(piece)
        p["name"] = _numbered(pattern, k)
        p["position"] = list(a)
        # Euler angles of the engine (engine/core/Math.h): pitch about x, then yaw about y.
        p["rotation"] = [math.degrees(math.asin(max(-1.0, min(1.0, -dy / length)))),
                         math.degrees(math.atan2(dx, dz)), 0]
        p["scale"] = [sx, sy, sz * length]
        pieces.append(p)
    return pieces


def track_line(name, points, piece=None, **extra):
    """An object `name` (with the other node keys given) holding the pieces of
    track_pieces(points, piece), then its own `children`."""
    t = {"name": name}
    t.update({k: v for k, v in extra.items() if k != "children"})
    t["children"] = track_pieces(points, piece) + list(extra.get("children", []))
    return t
