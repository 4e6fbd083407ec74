#!/usr/bin/env python3
"""Checks the include layering of the source tree against the rule table of docs/ARCHITECTURE.md.

Reads every quoted #include of src/, tests/, tools/, bench/ and fuzz/ and fails when one runs the
wrong way:
  - src/platform/desktop/ includes only src/platform/ (the seam) and itself;
  - src/platform/ includes only itself: never a game folder, never the test kit;
  - no product code (src/ outside src/testkit/) includes src/testkit/;
  - nothing outside tools/ includes a file of tools/ through a relative path;
  - a game folder includes only folders below it in LAYERS, except the upward includes that
    UPWARD names (each with the reason the game's structure makes it unavoidable); an upward
    include into app/ may reach only app's shared-state headers, which include only platform/.
Every include cycle between folders runs through an upward include, so the cycles are exactly
the ones UPWARD names.

  scripts/check_layers.py            check; prints each fault, exit status 1 when there is one
  scripts/check_layers.py --report   the figures too: includes per folder pair, cycles
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
GAME_FOLDERS = ["app", "items", "console", "ui", "weapon", "firing", "render"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCE_EXT = (".h", ".hpp", ".cpp", ".cc", ".inc")

# The game folders from the bottom up (the desktop backend belongs to platform, the test kit sits
# above everything).
LAYERS = ["platform", "ui", "items", "weapon", "render", "firing", "console", "app"]
# app's shared state: the globals every screen reads and writes (settings, game state, graphics
# objects, cameras, sounds) and the log.
APP_STATE = {"app/settings.h", "app/log.h", "app/game_state.h", "app/graphics.h", "app/camera.h",
             "app/sound.h"}
# The upward includes the game's structure makes unavoidable, each with its reason (the same table
# is in docs/ARCHITECTURE.md).
UPWARD = {
    ("ui", "app"): "shared state: GameState, the settings and the graphics objects live in app/",
    ("items", "app"): "shared state",
    ("weapon", "app"): "shared state",
    ("render", "app"): "shared state",
    ("firing", "app"): "shared state",
    ("console", "app"): "shared state",
    ("items", "weapon"): "an Item carries a WeaponPart by value; the inventory screen draws with "
                         "the content's textures and meshes",
    ("items", "render"): "the held-item carousel draws the test weapon with DrawWeapon",
    ("weapon", "render"): "the workshop frame draws the weapon and its overlays",
}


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
    if path[len("src/"):] in APP_STATE and target not in ("app", "platform"):
        return "app's shared state includes " + describe(target)
    if source in LAYERS and target in LAYERS and LAYERS.index(target) > LAYERS.index(source):
        if (source, target) not in UPWARD:
            return "%s/ includes %s/, which sits above it (not in the layer table)" % (source, target)
        if target == "app" and target_path[len("src/"):] not in APP_STATE:
            return "%s/ includes app/ beyond its shared state" % source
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
            up = (a, b) if (a, b) in UPWARD else (b, a)
            print("  %s <-> %s: %s" % (a, b, UPWARD.get(up, "not named")))
        print("wrong-way includes: %d" % len(faults))
    for f in faults:
        print(f)
    if faults:
        print("layering check: %d fault(s); the rule table is in docs/ARCHITECTURE.md" % len(faults))
        return 1
    if not report:
        print("layering check: every include runs the right way")
    return 0


if __name__ == "__main__":
    sys.exit(main())
