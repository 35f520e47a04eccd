"""The authoring kit (tools/authoring/kit.py) and its build entry point.

repeat() and track_pieces() stand for the level blocks the scene loader once expanded;
these cases pin what they write. The freshness check is exercised on a copy of assets/.
"""
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from unittest import mock

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
AUTHORING = os.path.join(ROOT, "tools", "authoring")
sys.path.insert(0, AUTHORING)
sys.dont_write_bytecode = True

import kit  # noqa: E402


def rotate(euler_degrees, v):
    """The engine's rotation (engine/core/Math.h: qy * qx * qz) applied to v."""
    x, y, z = (math.radians(a) for a in euler_degrees)

    def rz(p):
        return [p[0] * math.cos(z) - p[1] * math.sin(z), p[0] * math.sin(z) + p[1] * math.cos(z), p[2]]

    def rx(p):
        return [p[0], p[1] * math.cos(x) - p[2] * math.sin(x), p[1] * math.sin(x) + p[2] * math.cos(x)]

    def ry(p):
        return [p[0] * math.cos(y) + p[2] * math.sin(y), p[1], -p[0] * math.sin(y) + p[2] * math.cos(y)]

    return ry(rx(rz(v)))


class Repeat(unittest.TestCase):
    def test_copies_are_numbered_placed_and_turned(self):
        template = {"name": "Coin{i}", "position": [5, 0, 0], "components": [kit.comp("TLamp", range=1)]}
        copies = kit.repeat(template, 3, first=1, offset=(0, 0, 10))
        self.assertEqual([c["name"] for c in copies], ["Coin1", "Coin2", "Coin3"])
        self.assertEqual([c["position"] for c in copies], [[5, 0, 0], [5, 0, 10], [5, 0, 20]])
        self.assertTrue(all("rotation" not in c for c in copies))
        turned = kit.repeat({"name": "Zone", "rotation": [0, 10, 0]}, 2, rotation_step=(0, 90, 0))
        self.assertEqual([c["name"] for c in turned], ["Zone0", "Zone1"])  # no {i}: the number is appended
        self.assertEqual([c["rotation"] for c in turned], [[0, 10, 0], [0, 100, 0]])
        self.assertEqual(template["name"], "Coin{i}")  # the template itself is never changed
        self.assertEqual(kit.repeat({"prefab": "Coin"}, 1)[0]["name"], "Coin0")
        self.assertEqual(kit.repeat(template, 0), [])

    def test_vary_sets_a_field_on_each_copy(self):
        node = {"name": "Zone{i}", "components": [kit.comp("Other"), kit.comp("TLamp", range=1),
                                                   kit.comp("TLamp", range=7)]}
        copies = kit.repeat(node, 2, vary={"TLamp.range": [1.5, 2.5], "Other.flag": [True, False]})
        # The first component of the type, as a prefab override would.
        self.assertEqual([c["components"][1]["fields"]["range"] for c in copies], [1.5, 2.5])
        self.assertEqual([c["components"][2]["fields"]["range"] for c in copies], [7, 7])
        self.assertEqual([c["components"][0]["fields"]["flag"] for c in copies], [True, False])
        instance = {"prefab": "Coin", "name": "Coin{i}", "overrides": {"": {"TKinds.count": 1, "Kept.x": 2}}}
        copies = kit.repeat(instance, 3, vary={"TKinds.count": [10, 20, 50]})
        self.assertEqual([c["overrides"][""] for c in copies],
                         [{"TKinds.count": n, "Kept.x": 2} for n in (10, 20, 50)])

    def test_broken_repeats_are_refused(self):
        for args, kwargs in [(({"name": "x"}, -1), {}),
                             (({"name": "x"}, True), {}),
                             (({"name": "x"}, 3), {"vary": {"TLamp.range": [1, 2]}}),
                             (({"name": "x"}, 1), {"vary": {"TLamp.range": [1]}}),  # no TLamp to vary
                             (({"name": "x"}, 1), {"vary": {"range": [1]}}),
                             (({"name": "x"}, 1), {"offset": (0, 1)})]:
            with self.subTest(args=args, kwargs=kwargs), self.assertRaises(ValueError):
                kit.repeat(*args, **kwargs)


class Track(unittest.TestCase):
    def test_each_piece_runs_from_its_point_to_the_next(self):
        points = [[0, 0, 0], [0, 0, 100], [30, 0, 140], [30, 12, 180], [10, 4, 150]]
        pieces = kit.track_pieces(points, {"name": "Rail{i}", "scale": [2, 1, 1],
                                           "components": [kit.comp("Renderer", mesh="track")]})
        self.assertEqual([p["name"] for p in pieces], ["Rail0", "Rail1", "Rail2", "Rail3"])
        for p, a, b in zip(pieces, points, points[1:]):
            with self.subTest(piece=p["name"]):
                self.assertEqual(p["position"], a)
                self.assertEqual(p["scale"][:2], [2, 1])
                self.assertAlmostEqual(p["scale"][2], math.dist(a, b))
                # A "track" mesh is one unit long on +z: its far end lands on the next point.
                end = rotate(p["rotation"], [0, 0, p["scale"][2]])
                for axis in range(3):
                    self.assertAlmostEqual(a[axis] + end[axis], b[axis], places=9)
                self.assertEqual(p["components"][0]["type"], "Renderer")
        self.assertEqual([p["name"] for p in kit.track_pieces([[0, 0, 0], [0, 0, 1], [0, 0, 2]])],
                         ["Piece0", "Piece1"])

    def test_a_line_holds_its_pieces_then_its_own_children(self):
        line = kit.track_line("MainLine", [[0, 0, 0], [0, 0, 50], [0, 0, 90]], tag="Rails", active=False,
                              components=[kit.comp("RailCollider")], children=[{"name": "Buffer"}])
        self.assertEqual([c["name"] for c in line["children"]], ["Piece0", "Piece1", "Buffer"])
        self.assertEqual((line["name"], line["tag"], line["active"]), ("MainLine", "Rails", False))
        self.assertEqual(line["components"], [{"type": "RailCollider"}])

    def test_broken_lines_are_refused(self):
        for points in ([[0, 0, 0]], [[0, 0, 0], [0, 0, 0]], [[0, 0, 0], [0, 0]], [[0, 0, 0], [0, "1", 0]]):
            with self.subTest(points=points), self.assertRaises(ValueError):
                kit.track_pieces(points)


class Keys(unittest.TestCase):
    def test_every_control_makes_a_key_binding(self):
        for action in kit.CONTROLS:
            with self.subTest(action=action):
                binding = kit.keys(action)
                self.assertEqual(binding["type"], "KeyBinding")
                self.assertTrue(binding["fields"].get("keys") or binding["fields"].get("padButtons"))
        self.assertEqual(kit.keys("speed")["fields"],
                         {"keys": ["Up", "Page Up"], "padButtons": ["dpup"], "decreaseKeys": ["Down", "Page Down"],
                          "decreasePadButtons": ["dpdown"], "padTriggers": True})
        self.assertEqual(kit.keys("brake")["fields"], {"keys": ["Space"], "padButtons": ["a"], "hold": True})

    def test_axis_buttons_take_the_keys_of_their_axis_and_sign(self):
        cases = {("Horizontal", -1): "A", ("Horizontal", 0.5): "D", ("Vertical", 1): "W", ("Vertical", -2): "S",
                 ("Vertical1", 1): "E", ("Vertical1", -1): "Q"}
        for axis, key in cases.items():
            with self.subTest(axis=axis):
                self.assertEqual(kit.keys(axis=axis)["fields"], {"keys": [key], "hold": True})
        for axis in (("Horizontal", 0), ("Mouse X", 1)):
            with self.subTest(axis=axis), self.assertRaises(ValueError):
                kit.keys(axis=axis)

    def test_unknown_controls_and_names_are_refused(self):
        with self.assertRaises(ValueError):
            kit.keys("jump")
        with mock.patch.dict(kit.CONTROLS, {"typo": {"keys": ["Spacebar"]}}), self.assertRaises(ValueError):
            kit.keys("typo")
        with mock.patch.dict(kit.CONTROLS, {"typo": {"padButtons": ["A"]}}), self.assertRaises(ValueError):
            kit.keys("typo")
        # A table entry is copied, so one scene cannot change another's keys.
        kit.keys("pause")["fields"]["keys"].append("Q")
        self.assertEqual(kit.CONTROLS["pause"]["keys"], ["Escape", "P"])


class Writing(unittest.TestCase):
    def test_files_go_under_the_folder_and_nowhere_else(self):
        with tempfile.TemporaryDirectory() as tmp:
            out = kit.Output(os.path.join(tmp, "assets"))
            out.scene("Level One", {"name": "L"})
            out.prefab("Coach.v2", {"name": "C"})
            self.assertEqual(out.written, ["scenes/Level One.json", "prefabs/Coach.v2.json"])
            for bad in ("../Boot", "a/b", "", ".hidden", "x..y", "a\\b"):
                with self.subTest(name=bad), self.assertRaises(ValueError):
                    out.scene(bad, {})
            with self.assertRaises(ValueError):
                out.scene("Level One", {"name": "again"})
            self.assertEqual(sorted(os.listdir(tmp)), ["assets"])


def run_build(*args):
    return subprocess.run([sys.executable, "-B", os.path.join(AUTHORING, "build.py"), *args],
                          capture_output=True, text=True)


class Freshness(unittest.TestCase):
    """build.py --check against a copy of the committed assets, as the authoring_fresh test runs it."""

    def setUp(self):
        self.tmp = tempfile.mkdtemp()
        self.assets = os.path.join(self.tmp, "assets")
        shutil.copytree(os.path.join(ROOT, "assets"), self.assets)

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def test_the_committed_files_pass(self):
        result = run_build("--check", "--out", self.assets)
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_each_file_out_of_step_is_named(self):
        scene = os.path.join(self.assets, "scenes", "SampleScene.json")
        with open(scene) as f:
            text = f.read()
        with open(scene, "w") as f:  # a hand edit of one value
            f.write(text.replace('"maxValue": 120', '"maxValue": 150', 1))
        os.remove(os.path.join(self.assets, "prefabs", "TrackJunction.json"))
        with open(os.path.join(self.assets, "scenes", "Handmade.json"), "w") as f:
            json.dump({"name": "Handmade"}, f)
        result = run_build("--check", "--out", self.assets)
        self.assertEqual(result.returncode, 1)
        self.assertIn("scenes/SampleScene.json: differs from what the scripts write", result.stderr)
        self.assertIn("prefabs/TrackJunction.json: written by the scripts but not committed", result.stderr)
        self.assertIn("scenes/Handmade.json: committed but written by no script", result.stderr)
        self.assertNotIn("MainMenu", result.stderr)

    def test_the_written_key_bindings_sit_on_widgets(self):
        out = os.path.join(self.tmp, "written")
        self.assertEqual(run_build("--out", out).returncode, 0)
        found = 0
        for kind in ("scenes", "prefabs"):
            for name in os.listdir(os.path.join(out, kind)):
                with open(os.path.join(out, kind, name)) as f:
                    doc = json.load(f)
                stack = list(doc.get("roots", [doc]))
                while stack:
                    node = stack.pop()
                    stack += node.get("children", [])
                    types = [c["type"] for c in node.get("components", [])]
                    if "KeyBinding" not in types:
                        continue
                    found += 1
                    fields = node["components"][types.index("KeyBinding")].get("fields", {})
                    with self.subTest(file=name, node=node["name"]):
                        self.assertEqual(types.count("KeyBinding"), 1)
                        if "Slider" in types:
                            self.assertNotIn("hold", fields)
                        else:
                            self.assertTrue({"Button", "AxisButton"} & set(types), types)
                            for slider_only in ("decreaseKeys", "decreasePadButtons", "padTriggers"):
                                self.assertNotIn(slider_only, fields)
        self.assertGreater(found, 0)


if __name__ == "__main__":
    unittest.main()
