#!/usr/bin/env python3
"""The benchmark: whole runs against `mutool merge` and `qpdf --empty --pages`.

Makes three synthetic corpora (200 files of 10 pages, 1000 of 5, 5000 of 2), then
on each runs, alternating, the whole run (through the same seam the tests use,
without windows, page counts on, conversion off), `mutool merge` and `qpdf`, on the
same files in the same order, several times each. Prints the median wall time,
peak memory and output size of each, the ratios to mutool merge, the ratio of the
5000-file run to the 1000-file run, and the output's cross-reference size against
its live objects, and checks the targets. Not a test; not part of the test command.

    python3 bench/run.py [--runs 5] [--work /tmp/tolvaro-bench] [--corpora 200x10,1000x5,5000x2] [--light]
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def build(build_dir):
    subprocess.run(["cmake", "-S", ROOT, "-B", build_dir, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=RelWithDebInfo"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build_dir, "-j8", "--target", "tolvaro_bench"], check=True,
                   stdout=subprocess.DEVNULL)
    return os.path.join(build_dir, "bench", "tolvaro_bench")


def measure(command, stdout=subprocess.DEVNULL):
    """Runs `command`; returns (wall seconds, peak resident memory in MiB)."""
    start = time.perf_counter()
    child = subprocess.Popen(command, stdout=stdout, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    err = child.stderr.read().decode(errors="replace")
    child.stderr.close()
    if child.returncode != 0:
        raise RuntimeError("%s failed (%d): %s" % (command[0], child.returncode, err[-2000:]))
    return wall, usage.ru_maxrss / 1024.0


def trailer_size(path):
    """The /Size of the last trailer: the length of the cross-reference table."""
    with open(path, "rb") as f:
        f.seek(max(0, os.path.getsize(path) - 4096))
        tail = f.read()
    sizes = re.findall(rb"/Size\s+(\d+)", tail)
    return int(sizes[-1]) if sizes else None


def live_objects(path, scratch):
    """Objects reachable from the trailer: qpdf writes only those when it rewrites."""
    subprocess.run(["qpdf", "--object-streams=disable", path, scratch], check=True)
    size = trailer_size(scratch)
    os.remove(scratch)
    return size - 1


def corpus(bench, work, files, pages, light):
    folder = os.path.join(work, "corpus-%dx%d%s" % (files, pages, "-light" if light else ""))
    stamp = folder + ".done"
    if not os.path.exists(stamp):
        shutil.rmtree(folder, ignore_errors=True)
        subprocess.run([bench, "corpus", folder, str(files), str(pages)] + (["light"] if light else []), check=True)
        open(stamp, "w").close()
    order = subprocess.run([bench, "order", folder], check=True, capture_output=True,
                           text=True).stdout.splitlines()
    if len(order) != files:
        raise RuntimeError("corpus %s lists %d files, not %d" % (folder, len(order), files))
    return folder, order


def bench_corpus(bench, work, files, pages, runs, light):
    folder, order = corpus(bench, work, files, pages, light)
    out_dir = os.path.join(work, "out")
    os.makedirs(out_dir, exist_ok=True)
    outputs = {
        "tolvaro": os.path.join(out_dir, "tolvaro.pdf"),
        "mutool merge": os.path.join(out_dir, "mutool.pdf"),
        "qpdf": os.path.join(out_dir, "qpdf.pdf"),
    }
    commands = {
        "tolvaro": [bench, "run", folder, outputs["tolvaro"]],
        "mutool merge": ["mutool", "merge", "-o", outputs["mutool merge"]] + order,
        "qpdf": ["qpdf", "--empty", "--pages"] + order + ["--", outputs["qpdf"]],
    }
    samples = {name: [] for name in commands}
    for _ in range(runs):
        for name, command in commands.items():
            if os.path.exists(outputs[name]):
                os.remove(outputs[name])
            wall, rss = measure(command)
            samples[name].append((wall, rss, os.path.getsize(outputs[name])))
    result = {}
    for name, rows in samples.items():
        result[name] = {
            "wall": statistics.median(r[0] for r in rows),
            "rss": statistics.median(r[1] for r in rows),
            "size": statistics.median(r[2] for r in rows),
        }
    scratch = os.path.join(out_dir, "live.pdf")
    result["tolvaro"]["xref"] = trailer_size(outputs["tolvaro"])
    result["tolvaro"]["live"] = live_objects(outputs["tolvaro"], scratch)
    result["mutool merge"]["xref"] = trailer_size(outputs["mutool merge"])
    result["mutool merge"]["live"] = live_objects(outputs["mutool merge"], scratch)
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--work", default="/tmp/tolvaro-bench")
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "bench"))
    parser.add_argument("--corpora", default="200x10,1000x5,5000x2")
    parser.add_argument("--light", action="store_true",
                        help="pages with a label only: no shared image, no body text")
    args = parser.parse_args()

    bench = build(args.build)
    os.makedirs(args.work, exist_ok=True)
    corpora = [tuple(int(n) for n in c.split("x")) for c in args.corpora.split(",")]
    results = {}
    failures = []
    print("%-9s %-13s %9s %9s %11s %7s %7s %7s %s" %
          ("corpus", "tool", "wall s", "peak MiB", "size B", "wall×", "mem×", "size×", "xref/live"))
    for files, pages in corpora:
        name = "%dx%d" % (files, pages)
        r = bench_corpus(bench, args.work, files, pages, args.runs, args.light)
        results[name] = r
        ref = r["mutool merge"]
        for tool, m in r.items():
            xref = "%d/%d = %.3f" % (m["xref"], m["live"], m["xref"] / m["live"]) if "xref" in m else ""
            print("%-9s %-13s %9.3f %9.1f %11d %7.2f %7.2f %7.3f %s" %
                  (name, tool, m["wall"], m["rss"], m["size"], m["wall"] / ref["wall"], m["rss"] / ref["rss"],
                   m["size"] / ref["size"], xref))
        ours = r["tolvaro"]
        if ours["wall"] > ref["wall"]:
            failures.append("%s: wall %.3f s > mutool merge %.3f s" % (name, ours["wall"], ref["wall"]))
        if ours["rss"] > 1.5 * ref["rss"]:
            failures.append("%s: peak memory %.1f MiB > 1.5 × %.1f MiB" % (name, ours["rss"], ref["rss"]))
        if ours["size"] > 1.02 * ref["size"]:
            failures.append("%s: output %d B > 1.02 × %d B" % (name, ours["size"], ref["size"]))
        if ours["xref"] > 1.1 * ours["live"]:
            failures.append("%s: xref %d > 1.1 × %d live objects" % (name, ours["xref"], ours["live"]))
        sys.stdout.flush()
    if "1000x5" in results and "5000x2" in results:
        scale = results["5000x2"]["tolvaro"]["wall"] / results["1000x5"]["tolvaro"]["wall"]
        print("5000x2 / 1000x5 wall time of the whole run: %.2f (target ≤ 5.5)" % scale)
        if scale > 5.5:
            failures.append("5000-file run %.2f × the 1000-file run" % scale)
    for failure in failures:
        print("TARGET MISSED: " + failure)
    if not failures:
        print("All targets met.")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
