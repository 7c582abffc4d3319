#!/usr/bin/env python3
"""Fails when the folders of src/ stop forming layers.

Inside the folders, modules (a header with the source file of the same name)
must not depend on each other in a cycle either: a module depends on every
module whose header one of its two files includes.

Every `#include "folder/..."` from a file in one folder of src/ to a header of
another folder is an edge. The folders must be acyclic, and no folder may
include one that is listed above it in LAYERS (lowest first; folders on one
line are side by side and may not include each other either).

A folder named in SUBLAYERS is layered inside the same way: its subfolders
form layers of their own, and the files directly in the folder sit above all
of them (they may include every subfolder; no subfolder may include them).
"""
import pathlib
import re
import sys

LAYERS = [
    ["common"],
    ["platform"],
    ["startup"],
    ["release", "shell"],
    ["update"],
    ["ui"],
    ["main"],
]

# The download and its checks run before anything of the installed set is
# touched, so they must not reach into the code that changes it.
SUBLAYERS = {
    "update": [
        ["fetch"],
        ["verify", "install"],
    ],
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([A-Za-z0-9_]+)/[^"]+"', re.M)
QUOTED_INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
TOP = "(files at the top)"


def sub_edges(src, folder):
    """Edges between the subfolders of src/folder (and its own top files)."""
    root = src / folder
    edges = {}
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".cpp", ".hpp", ".h") or not path.is_file():
            continue
        rel = path.relative_to(root).parts
        here = rel[0] if len(rel) > 1 else TOP
        for target in QUOTED_INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
            parts = target.split("/")
            if len(parts) < 2 or parts[0] != folder:
                continue
            there = parts[1] if len(parts) > 2 else TOP
            if there != here:
                edges.setdefault((here, there), []).append(path.relative_to(src).as_posix())
    return edges


def sub_problems(src):
    problems = []
    for folder, layers in SUBLAYERS.items():
        if not (src / folder).is_dir():
            continue
        rank = {name: level for level, names in enumerate(layers) for name in names}
        rank[TOP] = len(layers)
        for sub in sorted(p.name for p in (src / folder).iterdir() if p.is_dir()):
            if sub not in rank:
                problems.append(f"src/{folder}/{sub} is not placed in a layer (scripts/check_layers.py)")
        for (a, b), files in sorted(sub_edges(src, folder).items()):
            if a in rank and b in rank and rank[b] >= rank[a]:
                problems.append(f"src/{folder}/{a} includes the higher or sibling src/{folder}/{b}: {', '.join(files)}")
    return problems


def folder_edges(src):
    edges = {}
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".cpp", ".hpp", ".h") or not path.is_file():
            continue
        folder = path.relative_to(src).parts[0]
        for target in INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
            if target != folder and (src / target).is_dir():
                edges.setdefault((folder, target), []).append(path.relative_to(src).as_posix())
    return edges


def find_cycle(edges):
    graph = {}
    for a, b in edges:
        graph.setdefault(a, set()).add(b)
    state = {}

    def visit(node, trail):
        state[node] = "open"
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == "open":
                return trail[trail.index(nxt):] + [nxt] if nxt in trail else trail + [node, nxt]
            if nxt not in state:
                found = visit(nxt, trail + [nxt])
                if found:
                    return found
        state[node] = "done"
        return None

    for node in sorted(graph):
        if node not in state:
            found = visit(node, [node])
            if found:
                return found
    return None


def module_of(src, path):
    """The module a file of src/ belongs to: its path without the extension."""
    return path.relative_to(src).with_suffix("").as_posix()


def module_edges(src):
    root = src.resolve()
    edges = {}
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".cpp", ".hpp", ".h") or not path.is_file():
            continue
        here = module_of(src, path)
        for target in QUOTED_INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
            header = next((c.resolve() for c in (src / target, path.parent / target) if c.is_file()), None)
            if header is None or root not in header.parents:
                continue  # a generated or third-party header
            there = module_of(root, header)
            if there != here:
                edges.setdefault(here, {}).setdefault(there, []).append(path.relative_to(src).as_posix())
    return edges


def module_cycles(edges):
    """The groups of modules that reach each other, each sorted, in order
    (strongly connected components of more than one module)."""
    index, low, stack, on_stack, groups = {}, {}, [], set(), []

    def visit(node):
        # Iterative, so that a long include chain cannot exhaust the stack.
        work = [(node, iter(sorted(edges.get(node, ()))))]
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        while work:
            current, successors = work[-1]
            advanced = False
            for nxt in successors:
                if nxt not in index:
                    index[nxt] = low[nxt] = len(index)
                    stack.append(nxt)
                    on_stack.add(nxt)
                    work.append((nxt, iter(sorted(edges.get(nxt, ())))))
                    advanced = True
                    break
                if nxt in on_stack:
                    low[current] = min(low[current], index[nxt])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[current])
            if low[current] == index[current]:
                group = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    group.append(member)
                    if member == current:
                        break
                if len(group) > 1:
                    groups.append(sorted(group))

    nodes = set(edges) | {b for targets in edges.values() for b in targets}
    for node in sorted(nodes):
        if node not in index:
            visit(node)
    return sorted(groups)


def cycle_problems(src):
    edges = module_edges(src)
    problems = []
    for group in module_cycles(edges):
        members = set(group)
        links = [
            f"{file} includes {b}.hpp"
            for a in group
            for b, files in sorted(edges.get(a, {}).items())
            if b in members
            for file in files
        ]
        problems.append("modules depend on each other in a cycle: " + ", ".join(group) + " (" + "; ".join(links) + ")")
    return problems


def main():
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent / "src")
    rank = {folder: level for level, names in enumerate(LAYERS) for folder in names}
    edges = folder_edges(src)
    problems = []
    for folder in sorted(p.name for p in src.iterdir() if p.is_dir()):
        if folder not in rank:
            problems.append(f"src/{folder} is not placed in a layer (scripts/check_layers.py)")
    cycle = find_cycle(edges)
    if cycle:
        problems.append("folders include each other in a cycle: " + " -> ".join(cycle))
    problems += cycle_problems(src)
    for (a, b), files in sorted(edges.items()):
        if a in rank and b in rank and rank[b] >= rank[a]:
            problems.append(f"src/{a} includes the higher or sibling folder src/{b}: {', '.join(files)}")
    problems += sub_problems(src)
    for p in problems:
        print("check_layers:", p)
    if problems:
        return 1
    print("check_layers: " + " < ".join(", ".join(names) for names in LAYERS))
    for folder, layers in SUBLAYERS.items():
        print(f"check_layers: {folder}: " + " < ".join(", ".join(names) for names in layers) + " < " + TOP)
    return 0


if __name__ == "__main__":
    sys.exit(main())
