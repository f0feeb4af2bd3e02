#!/usr/bin/env python3
"""The fault-injection suite: fault_suite.py --programs DIR --scratch DIR MODE...

For each mode (modes.py) the run's system calls are learnt from plain
strace runs on the fixture; then each call is made to fail in turn with
each error it can plausibly return, at the N-th call of its kind (strace
-e inject=CALL:error=E:when=N), one run each on a fresh fixture, and the
checks of checks.py are made after every run.

The tier (AGECUT_FAULT_TIER, or AGECUT_FAULT_FULL=1 for full) says which N:
  ci     (default) each site of a call, its first and last N, every error;
         each error lasting from the call's first N on
  full   every N of each call from its first to its last in the run,
         spread over at most 60, every error; and the ci points
  smoke  the first N of each site, one error (for the sanitizer builds)

Exit 0 when no run violates a check, 1 when one does, 77 (skipped) when
strace is missing or a mode cannot run here (no pid namespace). With
--results DIR a summary of each mode goes to DIR/MODE.json; --summary DIR
adds those up (the modes not run are named, not failed).

A run that violates a check keeps its fixture (and strace's record of the
injected call, trace.txt) under the scratch directory for a look.
"""

import argparse
import json
import multiprocessing
import os
import shutil
import subprocess
import sys

sys.dont_write_bytecode = True

import calls  # noqa: E402
import checks  # noqa: E402
import modes  # noqa: E402
import runner  # noqa: E402

SKIPPED = 77
TRACE_RUNS = 3


def tier(default):
    if os.environ.get("AGECUT_FAULT_FULL") == "1":
        return "full"
    return os.environ.get("AGECUT_FAULT_TIER") or default


def work(job):
    settings, mode_name, index, point, trace = job
    return runner.run(settings, modes.MODES[mode_name], index, point, trace)


def describe(result):
    point = result["point"]
    if point is None:
        where = "no fault"
    else:
        call, error, n, lasting = point
        where = f"{call} {error} N={n}{'+' if lasting else ''}"
    injected = result["injected"][:110]
    text = f"{result['mode']}: {where}: exit {result['status']}: " + "; ".join(result["problems"])
    if injected:
        text += f"\n    injected: {injected}"
    return text


def unshare_works():
    try:
        return subprocess.run(["unshare", "--pid", "--fork", "--mount-proc", "true"], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, timeout=20).returncode == 0
    except (OSError, subprocess.TimeoutExpired):
        return False


def run_mode(pool, settings, mode, the_tier, sanitized=False):
    # The calls of the run: learnt from plain strace runs, checked as runs too.
    results = pool.map(work, [(settings, mode.name, i, None, True) for i in range(TRACE_RUNS)])
    results.append(work((settings, mode.name, TRACE_RUNS, None, False)))
    seen = []
    for result in results[:TRACE_RUNS]:
        seen += calls.parse_trace(result["trace"], modes.classify)
        result["trace"] = ""
    # A call the mode fails throughout is not failed once more.
    points = [p for p in calls.points(seen, the_tier) if p[0] not in {c for c, _ in mode.faults}]
    # A sanitizer's runtime maps memory of its own between the program's
    # mappings, and not as often from run to run: the N-th mmap of a run
    # may be the runtime's, whose failure ends the process. Its builds
    # leave the program's own mappings to the other builds.
    if sanitized:
        points = [p for p in points if p[0] != "mmap"]
    jobs = [(settings, mode.name, TRACE_RUNS + 1 + i, point, False) for i, point in enumerate(points)]
    results += pool.map(work, jobs, chunksize=1)
    violations = [r for r in results if r["problems"]]
    call_names = sorted({c for c, _, _ in seen})
    pairs = sorted({(p[0], p[1]) for p in points})
    summary = {
        "mode": mode.name, "tier": the_tier, "calls": call_names, "sites": len(calls.sites(seen)),
        "pairs": len(pairs), "points": len(points), "runs": len(results), "violations": len(violations),
        "details": [describe(r) for r in violations],
    }
    return summary


def print_summary(summary):
    for line in summary["details"][:60]:
        print(line)
    if len(summary["details"]) > 60:
        print(f"... and {len(summary['details']) - 60} more")
    print(f"{summary['mode']}: {len(summary['calls'])} calls ({', '.join(summary['calls'])}), "
          f"{summary['sites']} sites, {summary['pairs']} call x error pairs, "
          f"{summary['points']} injections (call x error x N), {summary['runs']} runs, "
          f"{summary['violations']} violations [tier {summary['tier']}]")


def add_up(directory, wanted):
    total = {"calls": set(), "pairs": 0, "points": 0, "runs": 0, "violations": 0}
    missing = []
    for name in wanted:
        path = os.path.join(directory, f"{name}.json")
        if not os.path.exists(path):
            missing.append(name)
            continue
        with open(path) as f:
            summary = json.load(f)
        if summary.get("skipped"):
            print(f"{name}: skipped: {summary['skipped']}")
            continue
        total["calls"].update(summary["calls"])
        for key in ("pairs", "points", "runs", "violations"):
            total[key] += summary[key]
        print(f"{name}: {summary['points']} injections, {summary['runs']} runs, {summary['violations']} violations")
    print(f"fault suite: {len(total['calls'])} calls ({', '.join(sorted(total['calls']))}), {total['pairs']} call x "
          f"error pairs over the modes, {total['points']} injections (call x error x N), {total['runs']} runs, "
          f"{total['violations']} violations" + (f"; not run: {', '.join(missing)}" if missing else ""))
    return 1 if total["violations"] else 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--programs", help="the directory of agecut-os2 and agecut-dos")
    parser.add_argument("--scratch", help="where the fixtures are made (on the file system under test)")
    parser.add_argument("--readme", help="README.md, for the exit codes it lists")
    parser.add_argument("--results", help="a directory for MODE.json")
    parser.add_argument("--summary", help="add up the MODE.json of this directory")
    parser.add_argument("--tier", default="ci", choices=["smoke", "ci", "full"],
                        help="the tier when neither AGECUT_FAULT_FULL=1 nor AGECUT_FAULT_TIER says")
    parser.add_argument("--jobs", type=int, default=int(os.environ.get("AGECUT_FAULT_JOBS", os.cpu_count() or 2)))
    parser.add_argument("--sanitized", action="store_true",
                        help="the programs are built with a sanitizer: no mmap is failed")
    parser.add_argument("modes", nargs="*")
    options = parser.parse_args()
    wanted = options.modes or list(modes.MODES)
    if options.summary:
        return add_up(options.summary, wanted)
    with open(options.readme) as f:
        exits = checks.exit_codes_listed(f.read())
    if shutil.which("strace") is None:
        print("skipped: strace is not installed")
        return SKIPPED
    the_tier = tier(options.tier)
    status = 0
    settings = runner.Settings(options.programs, options.scratch, exits)
    with multiprocessing.Pool(options.jobs) as pool:
        for name in wanted:
            mode = modes.MODES[name]
            if mode.namespace and not unshare_works():
                print(f"{name}: skipped: cannot unshare a pid namespace here")
                summary = {"mode": name, "skipped": "cannot unshare a pid namespace here"}
                status = status or SKIPPED
            else:
                shutil.rmtree(os.path.join(options.scratch, name), ignore_errors=True)
                summary = run_mode(pool, settings, mode, the_tier, options.sanitized)
                print_summary(summary)
                if summary["violations"]:
                    status = 1
            if options.results:
                os.makedirs(options.results, exist_ok=True)
                with open(os.path.join(options.results, f"{name}.json"), "w") as f:
                    json.dump(summary, f, indent=1)
    return status


if __name__ == "__main__":
    sys.exit(main())
