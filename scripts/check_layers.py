#!/usr/bin/env python3
"""Checks the include layering of the source tree (the rule table in docs/ARCHITECTURE.md).

Reads every quoted #include of src/, tests/, tools/, bench/ and fuzz/ and fails when one runs the
wrong way:
  - src/platform/desktop/ includes only src/platform/ (the seam) and itself;
  - src/platform/ includes only itself (never a game folder, never the test kit);
  - no product code (src/ outside src/testkit/) includes src/testkit/;
  - nothing includes a file of tools/ through a ../ path.
It also fails on an include cycle between source folders that the table below does not name.

  scripts/check_layers.py            check; prints each fault, exit status 1 when there is one
  scripts/check_layers.py --report   the figures as well: includes per folder pair, cycles
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
GAME_FOLDERS = ["app", "items", "console", "ui", "weapon", "firing", "render"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCE_EXT = (".h", ".hpp", ".cpp", ".cc", ".inc")

# Folder cycles the game's own structure makes unavoidable, each with its reason (also in
# docs/ARCHITECTURE.md). A cycle is named by its folders in sorted order.
ALLOWED_CYCLES = {}


def unit_of(path):
    """The layer unit of a repository-relative path under src/, or None outside src/."""
    parts = path.split("/")
    if parts[0] != "src" or len(parts) < 3:
        return None
    if parts[1] == "platform" and len(parts) > 3 and parts[2] == "desktop":
        return "desktop"
    return parts[1]


def resolve(including, target):
    """Repository-relative path of a quoted include (src/ is the include root)."""
    here = os.path.dirname(including)
    candidates = [os.path.normpath(os.path.join(here, target)), os.path.normpath("src/" + target)]
    for c in candidates:
        if os.path.exists(os.path.join(ROOT, c)):
            return c
    return os.path.normpath("src/" + target) if "/" in target else candidates[0]


def includes():
    """(file, line number, include text, resolved path) for every quoted include."""
    for top in ["src", "tests", "tools", "bench", "fuzz"]:
        for folder, _, files in os.walk(os.path.join(ROOT, top)):
            for name in sorted(files):
                if not name.endswith(SOURCE_EXT):
                    continue
                full = os.path.join(folder, name)
                rel = os.path.relpath(full, ROOT)
                with open(full, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if m:
                            yield rel, number, m.group(1), resolve(rel, m.group(1))


def fault(path, target_path, text):
    """Why an include runs the wrong way, or None."""
    source, target = unit_of(path), unit_of(target_path)
    if text.startswith("../") and target_path.startswith("tools/") and not path.startswith("tools/"):
        return "reaches into tools/ through a relative path"
    if source == "desktop" and target not in ("desktop", "platform"):
        return "the desktop backend includes " + describe(target)
    if source == "platform" and target != "platform":
        return "the platform layer includes " + describe(target)
    if source is not None and source != "testkit" and target == "testkit":
        return "product code includes the test kit"
    return None


def describe(unit):
    if unit == "desktop":
        return "the desktop backend"
    if unit in GAME_FOLDERS:
        return "a game folder (%s/)" % unit
    return "%s/" % unit


def cycles(edges):
    """Strongly connected components with more than one folder (Tarjan)."""
    index, low, stack, on, result, counter = {}, {}, [], set(), [], [0]
    nodes = sorted({a for a, _ in edges} | {b for _, b in edges})
    graph = {n: sorted({b for a, b in edges if a == n}) for n in nodes}

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in graph[v]:
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = []
            while True:
                w = stack.pop()
                on.discard(w)
                component.append(w)
                if w == v:
                    break
            if len(component) > 1:
                result.append(sorted(component))

    for n in nodes:
        if n not in index:
            visit(n)
    return sorted(result)


def main():
    report = "--report" in sys.argv[1:]
    faults, pairs = [], {}
    for path, number, text, target_path in includes():
        why = fault(path, target_path, text)
        if why:
            faults.append("%s:%d: #include \"%s\": %s" % (path, number, text, why))
        source, target = unit_of(path), unit_of(target_path)
        if source and target and source != target:
            pairs[(source, target)] = pairs.get((source, target), 0) + 1
    # Folder cycles: the desktop backend counts as part of the platform folder.
    fold = lambda u: "platform" if u == "desktop" else u
    edges = {(fold(a), fold(b)) for a, b in pairs if fold(a) != fold(b)}
    found = cycles(edges)
    for component in found:
        key = tuple(component)
        if key not in ALLOWED_CYCLES:
            faults.append("include cycle between folders not named in the layer table: " +
                          " <-> ".join(component))
    if report:
        print("includes between folders (from -> to: count):")
        for (a, b), n in sorted(pairs.items()):
            print("  %-8s -> %-8s %3d" % (a, b, n))
        print("folder cycles: %d" % len(found))
        for component in found:
            reason = ALLOWED_CYCLES.get(tuple(component), "not named")
            print("  %s (%d folders): %s" % (" <-> ".join(component), len(component), reason))
        print("wrong-way includes: %d" % len(faults_of_kind(faults)))
    for f in faults:
        print(f)
    if faults:
        print("layering check: %d fault(s); the rule table is in docs/ARCHITECTURE.md" % len(faults))
        return 1
    if not report:
        print("layering check: every include runs the right way")
    return 0


def faults_of_kind(faults):
    return [f for f in faults if "#include" in f]


if __name__ == "__main__":
    sys.exit(main())
