#!/usr/bin/env python3
"""Writes every scene and prefab file of the game from the scripts in this folder.

    tools/authoring/build.py                 # into the repository's assets/
    tools/authoring/build.py --out DIR       # into DIR/scenes and DIR/prefabs
    tools/authoring/build.py --check         # write into a temporary folder and compare with assets/

The scripts are the source of the scene files: change a script, run this, commit both.
--check (the authoring_fresh test) fails naming every committed file that differs from
what the scripts write, that no script writes, or that is missing. Standard library only.
"""
import argparse
import os
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # nothing beside the scripts but what they write

import kit  # noqa: E402

# In the order they run: the driven train first, since the passenger train starts from it.
SCRIPTS = ["driven_train", "passenger_scene", "train_test_scene", "main_menu", "boot_scene", "track_prefabs",
           "cargo_scene", "traffic_scene", "race_scene", "empty_scenes"]
ASSETS = os.path.normpath(os.path.join(HERE, "..", "..", "assets"))


def build(folder):
    """Runs every script into `folder`; returns the files written, relative to it."""
    out = kit.Output(folder)
    for name in SCRIPTS:
        __import__(name).write(out)
    return out.written


def committed(folder):
    files = []
    for kind in ("scenes", "prefabs"):
        d = os.path.join(folder, kind)
        if os.path.isdir(d):
            files += [f"{kind}/{f}" for f in sorted(os.listdir(d)) if f.endswith(".json")]
    return files


def first_difference(committed_file, written_file):
    with open(committed_file, encoding="utf-8", errors="replace") as f:
        committed_lines = f.read().splitlines()
    with open(written_file, encoding="utf-8", errors="replace") as f:
        written_lines = f.read().splitlines()
    for n, (c, w) in enumerate(zip(committed_lines, written_lines), 1):
        if c != w:
            return f"line {n}: committed {c.strip()!r}, the scripts write {w.strip()!r}"
    n = min(len(committed_lines), len(written_lines)) + 1
    return f"line {n}: one of them ends there"


def check(against):
    with tempfile.TemporaryDirectory(prefix="ih-authoring-") as tmp:
        written = build(tmp)
        problems = []
        for rel in written:
            mine, theirs = os.path.join(tmp, rel), os.path.join(against, rel)
            if not os.path.exists(theirs):
                problems.append(f"{rel}: written by the scripts but not committed")
                continue
            with open(mine, "rb") as a, open(theirs, "rb") as b:
                if a.read() != b.read():
                    problems.append(f"{rel}: differs from what the scripts write ({first_difference(theirs, mine)})")
        for rel in committed(against):
            if rel not in written:
                problems.append(f"{rel}: committed but written by no script in tools/authoring")
    if problems:
        print(f"{len(problems)} scene file(s) out of step with tools/authoring:", file=sys.stderr)
        for p in problems:
            print("  " + p, file=sys.stderr)
        print("Change the script, not the JSON, then run tools/authoring/build.py and commit both.", file=sys.stderr)
        return 1
    print(f"{len(written)} scene and prefab files match tools/authoring")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--out", default=ASSETS, help="folder to write scenes/ and prefabs/ into (default: assets/)")
    parser.add_argument("--check", action="store_true",
                        help="write into a temporary folder and compare with the --out folder instead")
    args = parser.parse_args()
    if args.check:
        return check(args.out)
    for rel in build(args.out):
        print(os.path.join(args.out, rel))
    return 0


if __name__ == "__main__":
    sys.exit(main())
