#!/usr/bin/env python3
"""Runs a libFuzzer target on a fresh copy of a seed corpus and tells, every interval, how many
inputs it has run, how fast, and where its coverage and features stand; then when the coverage
and the features last grew (where the plateau starts).

Usage: tests/fuzz/rate.py FUZZER SECONDS [--seeds DIR] [--keep DIR] [--interval S]
                          [-- FUZZER OPTIONS...]
--keep leaves the corpus the run grew in DIR (emptied first), to replay through another build:
FUZZER -runs=0 DIR tells the coverage and features that build counts for it.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

LINE = re.compile(r"^#(\d+)\s+\w+\s+cov: (\d+) ft: (\d+)")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("fuzzer")
    parser.add_argument("seconds", type=int)
    parser.add_argument("--seeds", default=os.path.join(os.path.dirname(__file__), "corpus"))
    parser.add_argument("--keep")
    parser.add_argument("--interval", type=float, default=60)
    parser.add_argument("options", nargs="*", default=["-max_len=8192", "-timeout=20",
                                                       "-rss_limit_mb=4096"])
    args = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="corvane-fuzz-rate-") as work:
        corpus = args.keep or os.path.join(work, "corpus")
        shutil.rmtree(corpus, ignore_errors=True)
        shutil.copytree(args.seeds, corpus)
        env = dict(os.environ, ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=0")
        command = [args.fuzzer, f"-max_total_time={args.seconds}", "-print_final_stats=1",
                   f"-artifact_prefix={work}/", *args.options, corpus]
        start = time.monotonic()
        fuzzer = subprocess.Popen(command, stderr=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                  text=True, env=env)
        print(f"{'s':>6} {'inputs':>10} {'inputs/s':>9} {'cov':>5} {'ft':>6}")
        last = None  # (seconds, inputs, cov, ft) of the latest status line
        history = []  # (seconds, cov, ft) of every status line
        shown_at = 0.0
        final = {}
        for line in fuzzer.stderr:
            now = time.monotonic() - start
            match = LINE.match(line)
            if match:
                inputs, cov, ft = (int(g) for g in match.groups())
                history.append((now, cov, ft))
                last = (now, inputs, cov, ft)
                if now - shown_at >= args.interval:
                    shown_at = now
                    print(f"{now:6.0f} {inputs:10d} {inputs / now:9.0f} {cov:5d} {ft:6d}",
                          flush=True)
            elif line.startswith("stat::"):
                key, value = line[len("stat::"):].split(":", 1)
                final[key.strip()] = value.strip()
            elif "ERROR" in line or "check failed" in line or "deadly signal" in line:
                sys.stderr.write(line)
        status = fuzzer.wait()
        if last:
            now, inputs, cov, ft = last
            print(f"{now:6.0f} {inputs:10d} {inputs / now:9.0f} {cov:5d} {ft:6d}")
            # The plateau: when each figure came within 1 % of where it ended, and last grew.
            for index, key in ((1, "cov"), (2, "ft")):
                final_value = history[-1][index]
                near = next(h[0] for h in history if h[index] >= 0.99 * final_value)
                grew = next(h[0] for h in history if h[index] == final_value)
                print(f"{key}: within 1 % of its final {final_value} at {near:.0f} s, "
                      f"last grew at {grew:.0f} s")
        for key in ("number_of_executed_units", "average_exec_per_sec", "peak_rss_mb"):
            if key in final:
                print(f"{key}: {final[key]}")
        return status


if __name__ == "__main__":
    sys.exit(main())
