#!/usr/bin/env python3
# CPython's parser on the program that bench_ovscript_parser.cpp parses, written in Python with the
# same statement mix (one twelve-line function per index, every name new). Each size is written to a
# file and ast.parse is timed on that file's text, best of a few runs, so that the figures stand
# beside the ns/line of BM_OVScriptParse. Usage: python3 bench/bench_ovscript_python.py [folder]

import ast
import os
import sys
import tempfile
import time

SIZES = (1000, 10000, 100000)


def function(index):
    n = str(index)
    return (
        f"def compute_{n}(a, b: int) -> int:\n"
        "\tvalue = a + b * 2 - (a % 3)\n"
        '\tlabel = "hello world, plain"\n'
        "\tif value > 10 and a != b:\n"
        "\t\tvalue = value - 1\n"
        "\telse:\n"
        "\t\tvalue = value + 1\n"
        "\tfor i in range(10):\n"
        "\t\tvalue += items[i] * 0.5\n"
        '\tprint(label, value, {"k": a, "n": [1, 2, 3]})\n'
        "\treturn value\n"
        "\n"
    )


def program(lines):
    parts = []
    count = 0
    index = 0
    while count < lines:
        text = function(index)
        parts.append(text)
        count += text.count("\n")
        index += 1
    return "".join(parts), count


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else tempfile.mkdtemp(prefix="ovscript_bench_")
    os.makedirs(folder, exist_ok=True)
    print(f"CPython {sys.version.split()[0]} ast.parse, files in {folder}")
    print(f"{'lines':>8} {'ms':>10} {'ns/line':>10}")
    for size in SIZES:
        text, lines = program(size)
        path = os.path.join(folder, f"bench_{size}.py")
        with open(path, "w", encoding="utf-8") as file:
            file.write(text)
        with open(path, encoding="utf-8") as file:
            source = file.read()
        runs = max(3, 100000 // size)
        best = float("inf")
        for _ in range(runs):
            start = time.perf_counter()
            ast.parse(source, filename=path)
            best = min(best, time.perf_counter() - start)
        print(f"{lines:>8} {best * 1e3:>10.2f} {best * 1e9 / lines:>10.1f}")


if __name__ == "__main__":
    main()
