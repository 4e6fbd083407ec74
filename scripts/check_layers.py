#!/usr/bin/env python3
"""Checks the include layering of the source tree: the rule the linker cannot see.

The build links every layer of src/ as a library that names only the layers below it, and checks
each at link time against those alone, so a wrong-way call or global fails to link. What the
linker cannot see is an include of a header whose inline code, types or constants are used
without a call: this script reads every quoted #include of src/, tests/, tools/, bench/ and fuzz/
and fails when one runs the wrong way:
  - a layer of src/ includes only itself and the layers below it in LAYERS;
  - the desktop backend sits beside the game: it includes only the platform seam, and of the
    game only the binary's entry point (src/app/main.cpp) includes it;
  - no product code (src/ outside src/testkit/) includes src/testkit/;
  - nothing outside tools/ includes a file of tools/ through a relative path.
There is no list of allowed exceptions, so there is no include cycle between folders either.

  scripts/check_layers.py            check; prints each fault, exit status 1 when there is one
  scripts/check_layers.py --quiet    the same, silent when there is no fault (the build runs it)
  scripts/check_layers.py --report   the figures too: includes per folder pair, cycles
  scripts/check_layers.py --root DIR the same for the tree in DIR
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# --root DIR checks another tree laid out as this one (the tests check a copy with a fault).
if "--root" in sys.argv[1:]:
    ROOT = os.path.abspath(sys.argv[sys.argv.index("--root") + 1])
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCE_EXT = (".h", ".hpp", ".cpp", ".cc", ".inc")

# The layers of src/ from the bottom up, as CMakeLists.txt links them. The desktop backend is
# beside the game (it links only the platform seam) and is placed here for the order only.
LAYERS = ["platform", "desktop", "state", "model", "ui", "render", "screens", "firing", "console",
          "content", "saves", "app", "testkit"]
# The one file of the game that may include the desktop backend: the binary's entry point.
DESKTOP_USERS = {"src/app/main.cpp"}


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
    if source is None or target is None or source == target:
        return None
    if source not in LAYERS or target not in LAYERS:
        return "%s/ or %s/ is no layer of the table" % (source, target)
    if source == "desktop" and target != "platform":
        return "the desktop backend includes " + describe(target)
    if target == "testkit":
        return "product code includes the test kit"
    if target == "desktop" and path not in DESKTOP_USERS and source != "testkit":
        return "%s/ includes the desktop backend (only the binary's entry point may)" % source
    if LAYERS.index(target) > LAYERS.index(source):
        return "%s/ includes %s/, which sits above it" % (source, target)
    return None


def describe(unit):
    if unit == "desktop":
        return "the desktop backend"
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
    quiet = "--quiet" in sys.argv[1:]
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
    both_ways = sorted((a, b) for a, b in edges if a < b and (b, a) in edges)
    if report:
        print("includes between folders (from -> to: count):")
        for (a, b), n in sorted(pairs.items()):
            print("  %-8s -> %-8s %3d" % (a, b, n))
        print("folder cycles (strongly connected folders): %d" % len(found))
        for component in found:
            print("  %s (%d folders)" % (" <-> ".join(component), len(component)))
        print("folder pairs that include each other: %d" % len(both_ways))
        for a, b in both_ways:
            print("  %s <-> %s" % (a, b))
        print("wrong-way includes: %d" % len(faults))
    for f in faults:
        print(f)
    if faults:
        print("layering check: %d fault(s); the layers are in docs/ARCHITECTURE.md" % len(faults))
        return 1
    if found:
        for component in found:
            print("layering check: folders include each other: %s" % " <-> ".join(component))
        return 1
    if not report and not quiet:
        print("layering check: every include runs the right way")
    return 0


if __name__ == "__main__":
    sys.exit(main())
