#!/usr/bin/env python3
"""Holds the engine's layers to what engine/CMakeLists.txt declares.

Reads the layer list CMake writes (build/tovel_layers.txt) and fails when
- a file under engine/source includes a header of a subsystem its target
  does not name in USES,
- a source file under engine/source is in no target's list (or in two),
- the README's section "How the engine is put together" differs from the
  declared layers (tools/check_layers.py --readme prints what it must say).
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"/]+)/[^"]*"', re.M)
README_BEGIN = "<!-- layers: begin -->"
README_END = "<!-- layers: end -->"


def read_layers(path):
    """target -> (folder, uses) in declaration order, and file -> target."""
    layers, owner = {}, {}
    target = None
    with open(path) as listing:
        for line in listing:
            words = line.split()
            if not words:
                continue
            if words[0] == "layer":
                target, folder = words[1], words[2]
                layers[target] = (folder, words[4:])
            elif words[0] == "source":
                if words[1] in owner:
                    raise SystemExit(f"{words[1]} is listed by {owner[words[1]]} and {target}")
                owner[words[1]] = target
    return layers, owner


def readme_lines(layers):
    """The README's list: each layer with what it may use."""
    lines = ["```"]
    width = max(len(target) for target in layers)
    for target, (_, uses) in layers.items():
        lines.append(f"{target.ljust(width)}  uses  {' '.join(uses) or '-'}")
    lines.append("```")
    return lines


def check_includes(source_root, layers, owner, problems):
    subsystems = {folder for folder, _ in layers.values()}
    folder_target = {folder: target for target, (folder, _) in layers.items() if target == "tovel_" + folder}
    for dirpath, _, files in os.walk(source_root):
        for name in sorted(files):
            if not name.endswith((".cpp", ".c", ".h")):
                continue
            relative = os.path.relpath(os.path.join(dirpath, name), source_root)
            folder = relative.split(os.sep)[0]
            target = owner.get(relative, folder_target.get(folder))
            if target is None:
                problems.append(f"{relative}: its folder is no subsystem of engine/CMakeLists.txt")
                continue
            if name.endswith((".cpp", ".c")) and relative not in owner:
                problems.append(f"{relative}: in no source list of engine/CMakeLists.txt")
            own, uses = layers[target]
            with open(os.path.join(dirpath, name), errors="replace") as source:
                text = source.read()
            for match in INCLUDE.finditer(text):
                used = match.group(1)
                if used in subsystems and used != own and used not in uses:
                    line = text.count("\n", 0, match.start()) + 1
                    problems.append(f"{relative}:{line}: includes {used}/, which {target} does not use")


def check_readme(readme, layers, problems):
    with open(readme) as file:
        text = file.read()
    if README_BEGIN not in text or README_END not in text:
        problems.append(f"{readme}: the layer list's markers are missing")
        return
    shown = text.split(README_BEGIN, 1)[1].split(README_END, 1)[0].strip().splitlines()
    if shown != readme_lines(layers):
        problems.append(f"{readme}: the layer list differs from engine/CMakeLists.txt; it should read:\n"
                        + "\n".join(readme_lines(layers)))


def main(argv):
    if len(argv) < 2:
        raise SystemExit("usage: check_layers.py <tovel_layers.txt> [--readme]")
    layers, owner = read_layers(argv[1])
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    if "--readme" in argv:
        print("\n".join(readme_lines(layers)))
        return 0
    problems = []
    check_includes(os.path.join(root, "engine", "source"), layers, owner, problems)
    check_readme(os.path.join(root, "README.md"), layers, problems)
    for problem in problems:
        print(problem)
    if not problems:
        print(f"{len(layers)} layers, {len(owner)} listed files: every include within its layer's uses")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
