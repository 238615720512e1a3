#!/usr/bin/env python3
"""The benchmark: whole runs against mutool merge, qpdf, pdfunite and pdftk.

Makes the corpora of bench/corpora.py once (below --work), then on each runs the
whole run (through the seam the tests use, without windows, page counts on,
conversion off) and the four peers on the same files in the same order, --runs
rounds, the tools in a different order each round (a peer far slower than the
fastest runs once). Prints per corpus and tool the
median wall time, the median peak resident memory, the output size, the wall time
against the fastest peer, the memory against mutool merge, and how many of the
sources' outline items and links the output holds; then checks the targets. Not a
test; not part of the test command.

    python3 bench/run.py [--runs 5] [--work /work/bench-corpora] [--corpora office,scans,...]
                         [--tools tolvaro,mutool,...] [--keep DIR]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import corpora  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PEERS = ["mutool", "qpdf", "pdfunite", "pdftk"]
# The whole run again with every flush to disk made a no-op (Debian's eatmydata),
# where installed: the atomic saves flush both the temporary and the output file,
# which the peers never do, so this shows what the flushes cost.
NO_FLUSH = "tolvaro-noflush"
# Corpora whose whole run is to be no slower than the fastest peer.
FASTEST_PEER_TARGET = {"office", "outlines", "files10000", "huge"}
TIMEOUT = 900


def build(build_dir):
    subprocess.run(["cmake", "-S", ROOT, "-B", build_dir, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=RelWithDebInfo"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build_dir, "-j4", "--target", "tolvaro_bench"], check=True,
                   stdout=subprocess.DEVNULL)
    return os.path.join(build_dir, "bench", "tolvaro_bench")


def measure(command, cwd):
    """Runs `command` in `cwd`; returns (wall seconds, peak resident MiB), or None
    after TIMEOUT seconds."""
    start = time.perf_counter()
    child = subprocess.Popen(command, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    deadline = start + TIMEOUT
    while True:
        pid, status, usage = os.wait4(child.pid, os.WNOHANG)
        if pid != 0:
            break
        if time.perf_counter() > deadline:
            child.kill()
            os.wait4(child.pid, 0)
            return None
        time.sleep(0.002)
    wall = time.perf_counter() - start
    code = os.waitstatus_to_exitcode(status)
    err = child.stderr.read().decode(errors="replace")
    child.stderr.close()
    if code != 0:
        raise RuntimeError("%s failed (%d): %s" % (command[0], code, err[-2000:]))
    return wall, usage.ru_maxrss / 1024.0


def inspect(bench, paths):
    """(outline items, link annotations) summed over `paths`."""
    words = subprocess.run([bench, "inspect"] + paths, check=True, capture_output=True, text=True).stdout.split()
    return int(words[1]), int(words[3])


def corpus(bench, work, shape):
    """The corpus folder, its files in merge order (relative to it), and what the
    sources hold (outline items, links), counted once."""
    folder = corpora.make(shape, work)
    order = subprocess.run([bench, "order", folder], check=True, capture_output=True, text=True).stdout.splitlines()
    counts = folder + ".sources"
    if not os.path.exists(counts):
        with open(counts, "w") as f:
            f.write("%d %d\n" % inspect(bench, order))
    with open(counts) as f:
        sources = tuple(int(n) for n in f.read().split())
    return folder, [os.path.relpath(p, folder) for p in order], sources


def too_slow_to_repeat(samples, tool):
    """A peer that timed out, or took over 5 s and 4 times the fastest peer, is not
    run again: more rounds would not change what its figure says, and they would
    make the benchmark run for the better part of an hour."""
    first = samples[tool][0]
    if first is None:
        return True
    fastest = min(samples[p][0][0] for p in PEERS if p in samples and samples[p] and samples[p][0])
    return first[0] > 5 and first[0] > 4 * fastest


def commands(bench, folder, order, out):
    return {
        "tolvaro": [bench, "run", folder, out["tolvaro"]],
        NO_FLUSH: ["eatmydata", bench, "run", folder, out[NO_FLUSH]],
        "mutool": ["mutool", "merge", "-o", out["mutool"]] + order,
        "qpdf": ["qpdf", "--empty", "--pages"] + order + ["--", out["qpdf"]],
        "pdfunite": ["pdfunite"] + order + [out["pdfunite"]],
        "pdftk": ["pdftk"] + order + ["cat", "output", out["pdftk"]],
    }


def bench_corpus(bench, work, shape, tools, runs, keep):
    folder, order, sources = corpus(bench, work, shape)
    out_dir = os.path.join(work, "out")
    os.makedirs(out_dir, exist_ok=True)
    out = {tool: os.path.join(out_dir, tool + ".pdf") for tool in ["tolvaro", NO_FLUSH] + PEERS}
    command = commands(bench, folder, order, out)
    samples = {tool: [] for tool in tools}
    for r in range(runs):
        for tool in tools[r % len(tools):] + tools[:r % len(tools)]:
            if r > 0 and tool in PEERS and too_slow_to_repeat(samples, tool):
                continue
            if os.path.exists(out[tool]):
                os.remove(out[tool])
            sample = measure(command[tool], folder)
            samples[tool].append(None if sample is None else sample + (os.path.getsize(out[tool]),))
    result = {}
    for tool, rows in samples.items():
        rows = [row for row in rows if row is not None]
        if not rows:
            result[tool] = None
            continue
        result[tool] = {
            "wall": statistics.median(r[0] for r in rows),
            "rss": statistics.median(r[1] for r in rows),
            "size": statistics.median(r[2] for r in rows),
            "kept": inspect(bench, [out[tool]]),
            "rounds": len(rows),
        }
    if keep and os.path.exists(out["tolvaro"]):
        os.makedirs(keep, exist_ok=True)
        shutil.copyfile(out["tolvaro"], os.path.join(keep, shape + ".pdf"))
    return result, sources, len(order)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--work", default="/work/bench-corpora")
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--corpora", default=",".join(corpora.SHAPES))
    own = ["tolvaro", NO_FLUSH] if shutil.which("eatmydata") else ["tolvaro"]
    parser.add_argument("--tools", default=",".join(own + PEERS))
    parser.add_argument("--keep", help="copy each corpus's output of the whole run into this folder")
    args = parser.parse_args()

    bench = build(os.path.abspath(args.build))
    os.makedirs(args.work, exist_ok=True)
    tools = args.tools.split(",")
    results = {}
    failures = []
    print("| corpus | tool | rounds | wall s | peak MiB | size MB | wall ÷ fastest peer | mem ÷ mutool | outline items | links |")
    print("|---|---|---|---|---|---|---|---|---|---|")
    for shape in args.corpora.split(","):
        r, sources, files = bench_corpus(bench, args.work, shape, tools, args.runs, args.keep)
        results[shape] = r
        peers = [t for t in PEERS if r.get(t)]
        fastest = min((r[t]["wall"] for t in peers), default=None)
        mutool = r.get("mutool")
        for tool in tools:
            m = r[tool]
            if m is None:
                print("| %s | %s | 1 | > %d | | | | | | |" % (shape, tool, TIMEOUT))
                continue
            print("| %s | %s | %d | %.2f | %.0f | %.1f | %s | %s | %d / %d | %d / %d |" % (
                shape, tool, m["rounds"], m["wall"], m["rss"], m["size"] / 1e6,
                "%.2f" % (m["wall"] / fastest) if fastest else "",
                "%.2f" % (m["rss"] / mutool["rss"]) if mutool else "",
                m["kept"][0], sources[0], m["kept"][1], sources[1]))
        sys.stdout.flush()
        ours = r.get("tolvaro")
        if ours is None:
            continue
        if shape in FASTEST_PEER_TARGET and fastest and ours["wall"] > fastest:
            failures.append("%s: wall %.2f s > fastest peer %.2f s" % (shape, ours["wall"], fastest))
        if shape == "scans" and mutool and ours["wall"] > 1.5 * mutool["wall"]:
            failures.append("scans: wall %.2f s > 1.5 × mutool merge %.2f s" % (ours["wall"], mutool["wall"]))
        if mutool and ours["rss"] > 1.5 * mutool["rss"]:
            failures.append("%s: peak memory %.0f MiB > 1.5 × mutool merge %.0f MiB" % (shape, ours["rss"],
                                                                                       mutool["rss"]))
    if results.get("files10000", {}).get("tolvaro") and results.get("files1250", {}).get("tolvaro"):
        scale = results["files10000"]["tolvaro"]["wall"] / results["files1250"]["tolvaro"]["wall"]
        print("\n10 000 files ÷ 1 250 files, wall time of the whole run: %.2f (target ≤ 8.5)" % scale)
        if scale > 8.5:
            failures.append("10 000 files take %.2f × the 1 250-file run" % scale)
    for failure in failures:
        print("TARGET MISSED: " + failure)
    if not failures:
        print("All targets met.")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
