#!/usr/bin/python3
"""The layout check catches what breaks the layering: an include against the
table, quoted or in angle brackets, or through ".."; a target compiling a file
of another folder; a link line that differs from the table's row or links a
folder none of its files include; curses outside the real console; a folder
the table lacks. Each case edits a copy of src/ with the
check beside it and compares the check's own lines, whole, with those
expected. The untouched copy passes, so each failure is the edit's.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # keep the source folder clean

SOURCE_DIR = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


def write(path, text):
    def edit(tree):
        os.makedirs(os.path.dirname(os.path.join(tree, path)), exist_ok=True)
        with open(os.path.join(tree, path), "w", encoding="utf-8") as out:
            out.write(text)
    return edit


def replace(path, old, new):
    def edit(tree):
        with open(os.path.join(tree, path), encoding="utf-8") as source:
            text = source.read()
        if old not in text:
            raise AssertionError(f"{path} holds no {old!r}")
        with open(os.path.join(tree, path), "w", encoding="utf-8") as out:
            out.write(text.replace(old, new, 1))
    return edit


def line_after(text):
    """The number of the line after `text` in src/main.cpp."""
    with open(os.path.join(SOURCE_DIR, "src", "main.cpp"), encoding="utf-8") as main:
        return main.read().splitlines().index(text) + 2


BUILD_SETTINGS = '#include "build_settings.hpp"'
CONTROL_LINK = "velorin_control PUBLIC velorin_report"
MAIN_LINK = "velorin_control velorin_zones velorin_terminal velorin_printer velorin_console)"
TEXT_HEADER = "#pragma once\n\n#include {}\n"

# (what is done, the edits, the check's lines)
INCLUDE_CASES = [
    ("a quoted include of a folder above",
     [write("src/text/upward.hpp", TEXT_HEADER.format('"chart/chart_state.hpp"'))],
     ["check-layout: src/text/upward.hpp:3 includes chart/, which text may not use"]),
    ("an angle-bracket include of a folder above",
     [write("src/text/upward.hpp", TEXT_HEADER.format("<chart/chart_state.hpp>"))],
     ["check-layout: src/text/upward.hpp:3 includes chart/, which text may not use"]),
    ("an angle-bracket include of a system library",
     [write("src/text/system.hpp", TEXT_HEADER.format("<sys/types.h>"))],
     []),
    ("a quoted include of a folder that is no project folder",
     [write("src/text/other.hpp", TEXT_HEADER.format('"vendor/thing.hpp"'))],
     ["check-layout: src/text/other.hpp:3 includes vendor/, which text may not use"]),
    ("main.cpp including a folder its row does not name",
     [replace("src/main.cpp", BUILD_SETTINGS, BUILD_SETTINGS + '\n#include "chart/chart.hpp"')],
     [f"check-layout: src/main.cpp:{line_after(BUILD_SETTINGS)} includes chart/, "
      "which main.cpp may not use"]),
    ("curses outside the real console",
     [write("src/console/raw.cpp", "#include <curses.h>\n")],
     ["check-layout: src/console/raw.cpp:1:#include <curses.h>: "
      "only src/terminal/terminal_console.cpp includes curses"]),
    ("a path through .. past the folder it names",
     [write("src/text/upward.hpp", TEXT_HEADER.format('"text/../chart/chart_state.hpp"'))],
     ["check-layout: src/text/upward.hpp:3 includes a path through .., "
      "which the table cannot see"]),
    ("a path that begins with ..",
     [write("src/text/upward.hpp", TEXT_HEADER.format('"../chart/chart_state.hpp"'))],
     ["check-layout: src/text/upward.hpp:3 includes ../, which text may not use",
      "check-layout: src/text/upward.hpp:3 includes a path through .., "
      "which the table cannot see"]),
    ("a folder the table lacks",
     [write("src/extra/extra.hpp", "#pragma once\n")],
     ["check-layout: src/extra/ is not in the layout table"]),
]

LINK_CASES = [
    ("a library its row does not name",
     [replace("src/control/CMakeLists.txt", CONTROL_LINK, CONTROL_LINK + " velorin_houses")],
     ["check-layout: src/control/CMakeLists.txt: velorin_control links velorin_houses, "
      "which its row does not name"]),
    ("a library its row names left out",
     [replace("src/analysis/CMakeLists.txt", "velorin_text", "")],
     ["check-layout: src/analysis/CMakeLists.txt: velorin_analysis does not link velorin_text, "
      "which its row names"]),
    ("the program without a library its row names",
     [replace("src/CMakeLists.txt", MAIN_LINK,
              "velorin_control velorin_zones velorin_terminal velorin_printer)")],
     ["check-layout: src/CMakeLists.txt: velorin does not link velorin_console, "
      "which its row names"]),
    ("a row and link line naming a folder no file includes",
     [replace("scripts/check-layout", "\ncontrol: report ", "\ncontrol: houses report "),
      replace("src/control/CMakeLists.txt", CONTROL_LINK, CONTROL_LINK + " velorin_houses")],
     ["check-layout: src/control/CMakeLists.txt: velorin_control links velorin_houses, "
      "but no file of control includes houses/"]),
    ("a link line of a target that is no folder's",
     [write("src/text/CMakeLists.txt",
            "target_link_libraries(velorin_extra PUBLIC velorin_maths)\n"
            "velorin_library(velorin_text text.cpp number_text.cpp)\n"
            "target_link_libraries(velorin_text PUBLIC velorin_maths)\n")],
     ["check-layout: src/text/CMakeLists.txt links velorin_extra, which is no folder's target"]),
    ("a folder's library declared in another folder",
     [replace("src/text/CMakeLists.txt", "velorin_library(velorin_text",
              "velorin_library(velorin_maths")],
     ["check-layout: src/text/CMakeLists.txt declares velorin_maths, "
      "which belongs in src/maths/CMakeLists.txt"]),
    ("a link line of a target that is no folder's library",
     [replace("src/zones/CMakeLists.txt", "target_link_libraries(velorin_zones",
              "target_link_libraries(velorin-zones PRIVATE velorin_places)\n"
              "target_link_libraries(velorin_zones")],
     ["check-layout: src/zones/CMakeLists.txt links velorin-zones, which is no folder's target"]),
    ("a link in a comment",
     [replace("src/control/CMakeLists.txt", CONTROL_LINK, CONTROL_LINK + " # velorin_houses\n")],
     []),
]


ZONE_SOURCES = "database_resolver.cpp)"
MAIN_SOURCES = "add_executable(velorin main.cpp)"

SOURCE_CASES = [
    ("a library compiling another folder's file by its full path",
     [replace("src/zones/CMakeLists.txt", ZONE_SOURCES,
              "database_resolver.cpp ${PROJECT_SOURCE_DIR}/src/places/name_key.cpp)")],
     ["check-layout: src/zones/CMakeLists.txt: velorin_zones compiles "
      "${PROJECT_SOURCE_DIR}/src/places/name_key.cpp, which is no file of src/zones/"]),
    ("a library compiling another folder's file through ..",
     [replace("src/zones/CMakeLists.txt", ZONE_SOURCES, "database_resolver.cpp ../console/key.cpp)")],
     ["check-layout: src/zones/CMakeLists.txt: velorin_zones compiles ../console/key.cpp, "
      "which is no file of src/zones/"]),
    ("a second target of a folder compiling another folder's file",
     [replace("src/zones/CMakeLists.txt", "velorin_library(velorin_zones",
              "add_library(velorin-zones MODULE posix_rule.cpp ../places/name_key.cpp)\n"
              "velorin_library(velorin_zones")],
     ["check-layout: src/zones/CMakeLists.txt: velorin-zones compiles ../places/name_key.cpp, "
      "which is no file of src/zones/"]),
    ("a source list through a variable",
     [replace("src/zones/CMakeLists.txt", "velorin_library(velorin_zones posix_rule.cpp",
              "set(zone_sources posix_rule.cpp)\nvelorin_library(velorin_zones ${zone_sources}")],
     ["check-layout: src/zones/CMakeLists.txt: velorin_zones compiles ${zone_sources}, "
      "which is no file of src/zones/"]),
    ("the program compiling a library's file",
     [replace("src/CMakeLists.txt", MAIN_SOURCES, "add_executable(velorin main.cpp places/atlas.cpp)")],
     ["check-layout: src/CMakeLists.txt: velorin compiles places/atlas.cpp, which is no file of src/"]),
]


class CheckLayout(unittest.TestCase):
    def run_check(self, edits):
        """The check's own lines on a copy of src/ with the edits made."""
        with tempfile.TemporaryDirectory(prefix="velorin-layout.") as tree:
            shutil.copytree(os.path.join(SOURCE_DIR, "src"), os.path.join(tree, "src"))
            for folder in ("scripts", "tests", "bench"):
                os.makedirs(os.path.join(tree, folder))
            shutil.copy2(os.path.join(SOURCE_DIR, "scripts", "check-layout"),
                         os.path.join(tree, "scripts"))
            shutil.copy2(os.path.join(SOURCE_DIR, ".clang-format"), tree)
            for edit in edits:
                edit(tree)
            result = subprocess.run(["bash", os.path.join(tree, "scripts", "check-layout")],
                                    capture_output=True, text=True, check=False)
        lines = [line for line in result.stderr.splitlines() if line.startswith("check-layout:")]
        return result.returncode, lines

    def check_cases(self, cases):
        for what, edits, expected in cases:
            with self.subTest(what):
                status, lines = self.run_check(edits)
                self.assertEqual(lines, expected)
                self.assertEqual(status, 1 if expected else 0)

    def test_the_untouched_tree_passes(self):
        self.assertEqual(self.run_check([]), (0, []))

    def test_includes_against_the_table(self):
        self.check_cases(INCLUDE_CASES)

    def test_link_lines_against_the_table(self):
        self.check_cases(LINK_CASES)

    def test_source_lists_against_the_folders(self):
        self.check_cases(SOURCE_CASES)

    def test_formatting_drift(self):
        drift = write("src/text/drift.hpp", "#pragma once\nint  drift ;\n")
        drifts = "check-layout: clang-format-14: the files above drift from .clang-format"
        self.assertEqual(self.run_check([drift]), (1, [drifts]))


if __name__ == "__main__":
    unittest.main()
