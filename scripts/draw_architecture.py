#!/usr/bin/env python3
"""Draws the two pictures at the top of docs/ARCHITECTURE.md from the code itself, so that they
cannot drift from it:

  docs/layers.dot, docs/layers.png  the layers: the libraries CMakeLists.txt builds and the links
                                    between them, as CMake's own --graphviz output gives them
  docs/frame.dot, docs/frame.png    one frame's path: the calls of RunFrame (src/app/frame.cpp)
                                    in their order, each with the layer that declares it

  scripts/draw_architecture.py          writes the .dot files and, where Graphviz's dot is
                                        installed, renders them to PNG
  scripts/draw_architecture.py --check  fails (exit status 1) when a committed .dot file is not
                                        what the code gives today (run by the test suite)
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DOCS = os.path.join(ROOT, "docs")
# The game's own libraries, one per layer; the link checks beside them are left out.
LAYER_TARGET = re.compile(r"^(cinder_[a-z]+|cinder-hollow)$")


def cmake_links():
    """{library: set of libraries it links} for the layer libraries, from CMake's graph."""
    with tempfile.TemporaryDirectory() as build:
        dot = os.path.join(build, "targets.dot")
        subprocess.run(["cmake", "-S", ROOT, "-B", build, "-G", "Ninja", "-DCINDER_LINK_CHECK=OFF",
                        "--graphviz=" + dot], check=True, stdout=subprocess.DEVNULL)
        with open(dot, encoding="utf-8") as f:
            text = f.read()
    names = dict(re.findall(r'"(node\d+)" \[ label = "([^"]+)"', text))
    links = {}
    for a, b in re.findall(r'"(node\d+)" -> "(node\d+)"', text):
        source, target = names.get(a, ""), names.get(b, "")
        if LAYER_TARGET.match(source):
            links.setdefault(source, set())
            if LAYER_TARGET.match(target):
                links[source].add(target)
    for library in list(links):
        for below in links[library]:
            links.setdefault(below, set())
    return links


def folder_of(library):
    if library == "cinder-hollow":
        return "the game binary: src/app/main.cpp"
    with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as f:
        m = re.search(r"cinder_layer\(%s (FOLDER|SOURCES) ([\w/.]+)" % library, f.read())
    if not m:
        return ""
    return "src/%s%s" % (m.group(2), "/" if m.group(1) == "FOLDER" else "")


def layers_dot(links):
    lines = ["// Drawn by scripts/draw_architecture.py from the build's targets; do not edit.",
             "digraph layers {", '  rankdir=TB;', '  node [shape=box, fontname="Helvetica"];']
    for library in sorted(links):
        lines.append('  "%s" [label="%s\\n%s"];' % (library, library, folder_of(library)))
    for library in sorted(links):
        # Only the direct links CMakeLists.txt names matter for the picture: drop a link that
        # another link already implies.
        implied = set()
        for below in links[library]:
            implied |= reachable(links, below)
        for below in sorted(links[library] - implied):
            lines.append('  "%s" -> "%s";' % (library, below))
    lines.append("}")
    return "\n".join(lines) + "\n"


def reachable(links, start):
    seen, todo = set(), [start]
    while todo:
        for below in links.get(todo.pop(), ()):
            if below not in seen:
                seen.add(below)
                todo.append(below)
    return seen


def run_frame_body():
    """The text of RunFrame's body, without its braces."""
    with open(os.path.join(ROOT, "src/app/frame.cpp"), encoding="utf-8") as f:
        text = f.read()
    start = text.index("{", text.index("void RunFrame() {"))
    depth = 0
    for i in range(start, len(text)):
        depth += {"{": 1, "}": -1}.get(text[i], 0)
        if depth == 0:
            return text[start + 1:i]
    raise ValueError("RunFrame has no end")


def balanced(text, i, opening, closing):
    """The index just past the bracket that closes the one at text[i]."""
    depth = 0
    for j in range(i, len(text)):
        depth += 1 if text[j] == opening else -1 if text[j] == closing else 0
        if depth == 0:
            return j + 1
    raise ValueError("unbalanced " + opening)


def calls_in(expression):
    """Calls of an expression in the order they run: an argument's call before its caller's."""
    found = []
    for m in re.finditer(r"(->|\.)?\b([A-Z][A-Za-z0-9]*)\(", expression):
        end = balanced(expression, m.end() - 1, "(", ")")
        found.append((end, m.group(2), bool(m.group(1))))
    return [(name, method) for _, name, method in sorted(found)]


def parse_statements(text):
    """RunFrame's body as a list of steps: ("call", name, method), ("end",) for a return, or
    ("if", [(condition, steps), ...]) for an if / else if / else chain."""
    steps, i = [], 0
    while True:
        while i < len(text) and text[i].isspace():
            i += 1
        if i >= len(text):
            return steps
        if text.startswith("if", i) and re.match(r"if\s*\(", text[i:]):
            branches = []
            while True:
                open_paren = text.index("(", i)
                close = balanced(text, open_paren, "(", ")")
                condition = " ".join(text[open_paren + 1:close - 1].split())
                body, i = one_statement(text, close)
                branches.append((condition, parse_statements(body)))
                rest = text[i:].lstrip()
                if not rest.startswith("else"):
                    break
                i = len(text) - len(rest) + len("else")
                if not re.match(r"\s*if\s*\(", text[i:]):
                    body, i = one_statement(text, i)
                    # An if with one condition: its else is that condition's negation.
                    label = "not " + branches[0][0] if len(branches) == 1 else "else"
                    branches.append((label, parse_statements(body)))
                    break
                i = text.index("if", i)
            steps.append(("if", branches))
            continue
        if text[i] == "{":
            end = balanced(text, i, "{", "}")
            steps.extend(parse_statements(text[i + 1:end - 1]))
            i = end
            continue
        end = text.index(";", i)
        statement = text[i:end]
        if statement.strip() == "return":
            steps.append(("end",))
        for name, method in calls_in(statement):
            steps.append(("call", name, method))
        i = end + 1


def one_statement(text, i):
    """(the statement starting at or after i, the index after it)."""
    while text[i].isspace():
        i += 1
    if text[i] == "{":
        end = balanced(text, i, "{", "}")
        return text[i + 1:end - 1], end
    if re.match(r"if\s*\(", text[i:]):
        # A nested if without braces: up to the end of its own chain.
        open_paren = text.index("(", i)
        _, after = one_statement(text, balanced(text, open_paren, "(", ")"))
        while re.match(r"\s*else\b", text[after:]):
            after = text.index("else", after) + len("else")
            _, after = one_statement(text, after)
        return text[i:after], after
    end = text.index(";", i) + 1
    return text[i:end], end


def declaring_folder(name, method):
    """Where a function is declared: the src/ folder of its header."""
    if method:
        return "GraphicsDevice, platform/"
    declaration = re.compile(r"^[A-Za-z].*\b%s\(" % name, re.M)
    for folder, _, files in sorted(os.walk(os.path.join(ROOT, "src"))):
        for header in sorted(files):
            if header.endswith(".h"):
                with open(os.path.join(folder, header), encoding="utf-8") as f:
                    if declaration.search(f.read()):
                        return os.path.relpath(folder, os.path.join(ROOT, "src")) + "/"
    return "app/frame.cpp"


class FrameGraph:
    def __init__(self):
        self.nodes, self.edges = [], []

    def node(self, label):
        name = "n%d" % len(self.nodes)
        self.nodes.append((name, label))
        return name

    def steps(self, steps, entries):
        """Draws steps after the (node, edge label) entries; returns the open ends."""
        for step in steps:
            if step[0] == "call":
                node = self.node("%s\\n%s" % (step[1], declaring_folder(step[1], step[2])))
                for source, label in entries:
                    self.edges.append((source, node, label))
                entries = [(node, "")]
            elif step[0] == "end":
                node = self.node("the pass ends\\n(nothing presented)")
                for source, label in entries:
                    self.edges.append((source, node, label))
                return []
            else:
                ends = []
                for condition, branch in step[1]:
                    ends += self.steps(branch, [(s, join(l, condition)) for s, l in entries])
                if not step[1][-1][0].startswith(("else", "not ")):
                    ends += [(s, join(l, "otherwise")) for s, l in entries]
                # The branches meet again at a point before the next step.
                point = self.node("")
                for source, label in ends:
                    self.edges.append((source, point, label))
                entries = [(point, "")]
        return entries


def join(a, b):
    return b if not a else a + "; " + b


def frame_dot():
    graph = FrameGraph()
    start = graph.node("RunFrame\\napp/")
    graph.steps(parse_statements(run_frame_body()), [(start, "")])
    lines = ["// Drawn by scripts/draw_architecture.py from RunFrame in src/app/frame.cpp; do not edit.",
             "digraph frame {", "  rankdir=TB;", '  node [shape=box, fontname="Helvetica"];',
             '  edge [fontname="Helvetica", fontsize=10];']
    for name, label in graph.nodes:
        shape = "" if label else ", shape=point"
        lines.append('  %s [label="%s"%s];' % (name, label, shape))
    for a, b, label in graph.edges:
        lines.append('  %s -> %s%s;' % (a, b, ' [label="%s"]' % label if label else ""))
    lines.append("}")
    return "\n".join(lines) + "\n"


def main():
    pictures = {"layers": layers_dot(cmake_links()), "frame": frame_dot()}
    if "--check" in sys.argv[1:]:
        stale = []
        for name, text in pictures.items():
            path = os.path.join(DOCS, name + ".dot")
            if not os.path.exists(path) or open(path, encoding="utf-8").read() != text:
                stale.append(path)
        for path in stale:
            print("%s is not what the code gives today: run scripts/draw_architecture.py" % path)
        return 1 if stale else 0
    dot = shutil.which("dot")
    for name, text in pictures.items():
        path = os.path.join(DOCS, name + ".dot")
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        if dot:
            subprocess.run([dot, "-Tpng", "-Gdpi=80", path, "-o",
                            os.path.join(DOCS, name + ".png")], check=True)
        print("wrote " + path + (" and its PNG" if dot else " (no Graphviz: no PNG)"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
