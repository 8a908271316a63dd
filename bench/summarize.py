#!/usr/bin/python3
"""Prints the benchmark table and the one summary line from the files that
bench/run collected: Google Benchmark's JSON, the maths call counts, the
callgrind instruction counts, the start-up timings of the lean harness and the
pseudo-terminal timings.

  summarize.py --bench FILE --counts FILE --instructions FILE [--startup FILE] [--pty FILE]
"""

import argparse
import json

SYSTEMS = ("placidus", "koch", "equal")


def medians(path):
    """Median time (ns) and counters of every benchmark, by run name."""
    with open(path) as f:
        data = json.load(f)
    result = {}
    for b in data["benchmarks"]:
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        name = b["run_name"].replace("/manual_time", "")
        scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[b["time_unit"]]
        entry = dict(b)
        entry["ns"] = b["real_time"] * scale
        entry["error"] = b.get("error_occurred", False)
        result[name] = entry
    return result


def read_pairs(path):
    pairs = {}
    with open(path) as f:
        for line in f:
            fields = line.split()
            if len(fields) == 2:
                pairs[fields[0]] = float(fields[1])
    return pairs


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bench", required=True)
    parser.add_argument("--counts", required=True)
    parser.add_argument("--instructions", required=True)
    parser.add_argument("--startup")
    parser.add_argument("--pty")
    args = parser.parse_args()

    runs = medians(args.bench)
    instructions = read_pairs(args.instructions)
    pty = {}
    if args.pty:
        try:
            with open(args.pty) as f:
                pty = json.load(f)
        except (OSError, ValueError):
            pty = {}

    # label: (median ms, fastest ms), from startup_timing
    startup = {}
    if args.startup:
        try:
            with open(args.startup) as f:
                for line in f:
                    fields = line.split()
                    if len(fields) == 3:
                        startup[fields[0]] = (float(fields[1]), float(fields[2]))
        except (OSError, ValueError):
            startup = {}

    def ns(name):
        r = runs.get(name)
        return None if r is None or r["error"] else r["ns"]

    def fmt(value, pattern):
        return "-" if value is None else format(value, pattern)

    print("Maths library calls per chart (as built; the floor replays them):")
    with open(args.counts) as f:
        for line in f:
            print("  " + line.rstrip())
    print()
    row = "%-30s %10s %9s %9s %10s %14s"
    print(row % ("benchmark", "ns/op", "/floor", "/chain", "allocs/op", "instructions"))
    ratios = {}
    fresh_ratios = {}
    for system in SYSTEMS:
        chart = ns("chart/" + system)
        floor = ns("mathFloor/" + system)
        chain = ns("mathChain/" + system)
        ratio = chart / floor if chart and floor else None
        ratios[system] = ratio
        allocs = runs.get("chart/" + system, {}).get("allocs_per_chart")
        print(row % ("chart/" + system, fmt(chart, ".0f"), fmt(ratio, ".2f"),
                     fmt(chart / chain if chart and chain else None, ".2f"), fmt(allocs, ".1f"),
                     fmt(instructions.get("chart/" + system), ".0f")))
        # a fresh birth against the floor of fresh births' calls
        fresh = ns("chartFresh/" + system)
        fresh_floor = ns("mathFloorFresh/" + system)
        fresh_ratios[system] = fresh / fresh_floor if fresh and fresh_floor else None
        print(row % ("chartFresh/" + system, fmt(fresh, ".0f"), fmt(fresh_ratios[system], ".2f"),
                     "", "", ""))
        calls = runs.get("mathFloor/" + system, {}).get("calls_per_chart")
        print(row % ("mathFloor/" + system, fmt(floor, ".0f"), "", "", "", fmt(calls, ".0f") + " calls"))
        calls = runs.get("mathFloorFresh/" + system, {}).get("calls_per_chart")
        print(row % ("mathFloorFresh/" + system, fmt(fresh_floor, ".0f"), "", "", "",
                     fmt(calls, ".0f") + " calls"))
        print(row % ("mathChain/" + system, fmt(chain, ".0f"), "", "", "", ""))
    report = ns("report")
    print(row % ("report", fmt(report, ".0f"), "", "",
                 fmt(runs.get("report", {}).get("allocs_per_report"), ".1f"),
                 fmt(instructions.get("report"), ".0f")))
    cycle = ns("cycle")
    print(row % ("cycle", fmt(cycle, ".0f"), "", "",
                 fmt(runs.get("cycle", {}).get("allocs_per_cycle"), ".1f"), ""))
    for n in (1, 10, 100):
        name = "session/cycles:%d" % n
        r = runs.get(name, {})
        per_cycle = ns(name) / n if ns(name) else None
        print(row % ("session of %d, per cycle" % n, fmt(per_cycle, ".0f"), "", "",
                     fmt(r.get("allocs_per_cycle"), ".1f"), ""))
    print()
    program = startup.get("program", (None, None))
    floor_cxx = startup.get("curses_cxx", (None, None))
    floor_c = startup.get("curses_c", (None, None))
    ratio = program[0] / floor_cxx[0] if program[0] and floor_cxx[0] else None
    ratio_c = program[0] / floor_c[0] if program[0] and floor_c[0] else None
    print("start-up under a pseudo-terminal, lean harness (medians):")
    print("  program to complete form    %s ms (min %s)" % (fmt(program[0], ".2f"),
                                                              fmt(program[1], ".2f")))
    print("  smallest curses program C++ %s ms (min %s); program / that %s" % (
        fmt(floor_cxx[0], ".2f"), fmt(floor_cxx[1], ".2f"), fmt(ratio, ".2f")))
    print("  smallest curses program C   %s ms (min %s); program / that %s" % (
        fmt(floor_c[0], ".2f"), fmt(floor_c[1], ".2f"), fmt(ratio_c, ".2f")))
    print()
    print("real program under a pseudo-terminal (%s runs, medians):" % pty.get("runs", "-"))
    print("  Data correct to first page  %s ms (min %s)" % (
        fmt(pty.get("first_page_ms"), ".2f"), fmt(pty.get("first_page_ms_min"), ".2f")))
    print("  peak RSS over the session   %s MB (max %s)" % (
        fmt(pty.get("rss_mb"), ".1f"), fmt(pty.get("rss_mb_max"), ".1f")))
    print("  atlas loaded without a name %s of %s runs" % (
        fmt(pty.get("atlas_loaded_runs"), "d"), pty.get("runs", "-")))
    print()

    chart_report = ns("chart/placidus") + report if ns("chart/placidus") and report else None
    fresh = ns("chartFresh/placidus")
    print("summary: chart/mathFloor %s; chartFresh/mathFloorFresh %s; %s; chart+report_us=%s; "
          "chart_fresh_us=%s; cycle_us=%s; startup_ms=%s; startup_ratio=%s; startup_ratio_c=%s; "
          "first_page_ms=%s; rss_mb=%s" % (
              " ".join("%s=%s" % (s, fmt(ratios[s], ".2f")) for s in SYSTEMS),
              " ".join("%s=%s" % (s, fmt(fresh_ratios[s], ".2f")) for s in SYSTEMS),
              "; ".join("instructions_%s=%s" % (s, fmt(instructions.get("chart/" + s), ".0f"))
                        for s in SYSTEMS),
              fmt(chart_report / 1000.0 if chart_report else None, ".1f"),
              fmt(fresh / 1000.0 if fresh else None, ".1f"),
              fmt(cycle / 1000.0 if cycle else None, ".1f"),
              fmt(program[0], ".2f"),
              fmt(ratio, ".2f"),
              fmt(ratio_c, ".2f"),
              fmt(pty.get("first_page_ms"), ".1f"),
              fmt(pty.get("rss_mb"), ".1f")))


if __name__ == "__main__":
    main()
