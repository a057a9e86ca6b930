#!/usr/bin/env python3
"""Times the strip in process (tamsel_bench) beside the built VST3 and LV2 and
the peer chain (tamsel_host_bench), case by case in interleaved rounds, and
prints the minimum and median of the rounds per case in microseconds per block.

    bench/host/compare_hosts.py --build build-tests --rounds 5 [--cpu 3]

Each round runs every case once in each executable, one case after another,
the order of the executables alternating between rounds, so that a change in
the machine's load falls on all of them alike."""

import argparse
import json
import os
import re
import statistics
import subprocess
import sys

BLOCK = 512


def cases(sets, rates):
    for rate in rates:
        yield f"processBlock/{rate}k/{BLOCK}"
        for name in sets:
            yield f"everySection/{name}/{rate}k/{BLOCK}"


def in_process_name(case):
    parts = case.split("/")
    return f"Processor/{'/'.join(parts[:-2])}/float/{'/'.join(parts[-2:])}"


def run(command, cpu, min_time):
    if cpu is not None:
        command = ["taskset", "-c", str(cpu)] + command
    command += [f"--benchmark_min_time={min_time}", "--benchmark_format=json"]
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        print(f"{' '.join(command)} ended with {result.returncode}: {result.stderr.strip()[-500:]}", file=sys.stderr)
        return {}
    report = json.loads(result.stdout)
    times = {}
    for entry in report["benchmarks"]:
        if entry.get("error_occurred"):
            print(f"{entry['name']}: {entry.get('error_message')}", file=sys.stderr)
            continue
        scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3}[entry["time_unit"]]
        times[entry["name"]] = entry["real_time"] * scale
    return times


def one_round(args, round_index, in_process, host, all_cases, rates):
    times = {}
    for index, case in enumerate(all_cases):
        runs = [
            [in_process, f"--benchmark_filter=^{re.escape(in_process_name(case))}$"],
            [host, f"--benchmark_filter=^Host/(VST3|LV2)/{re.escape(case)}$"],
        ]
        if (index + round_index) % 2:
            runs.reverse()
        for command in runs:
            times.update(run(command, args.cpu, args.min_time))
    for rate in rates:
        times.update(run([host, f"--benchmark_filter=^Host/Peer/everySection/{rate}k/{BLOCK}$"],
                         args.cpu, args.min_time))
    return times


def summary(samples):
    if not samples:
        return None
    return min(samples), statistics.median(samples)


def cell(stat):
    return "–" if stat is None else f"{stat[0]:.0f} / {stat[1]:.0f}"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build-tests", help="the build folder")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--min-time", type=float, default=0.3, help="seconds per case and run")
    parser.add_argument("--cpu", type=int, help="run every benchmark on this core (taskset)")
    parser.add_argument("--sets", default="OmbraX2,OmbraX2T,OmbraX8,OmbraX8T1,OmbraX8T2,"
                                          "CreskX2,CreskX2T,CreskX8,CreskX8T1,CreskX8T2")
    parser.add_argument("--rates", default="48,96")
    args = parser.parse_args()

    in_process = os.path.join(args.build, "bench", "tamsel_bench")
    host = os.path.join(args.build, "bench", "host", "tamsel_host_bench")
    rates = args.rates.split(",")
    all_cases = list(cases(args.sets.split(","), rates))

    samples = {}
    loads = []
    for round_index in range(args.rounds):
        load = os.getloadavg()[0]
        loads.append(load)
        for name, value in one_round(args, round_index, in_process, host, all_cases, rates).items():
            samples.setdefault(name, []).append(value)
        print(f"round {round_index + 1} of {args.rounds} done (load average before it {load:.2f})", file=sys.stderr)

    print(f"µs per {BLOCK}-sample stereo float block, minimum / median of {args.rounds} interleaved rounds\n")
    print("| case | in process | VST3 | LV2 | peer chain | VST3 / in process | VST3 real time | VST3 / peer |")
    print("|---|---|---|---|---|---|---|---|")
    for case in all_cases:
        rate = int(case.split("/")[-2].rstrip("k")) * 1000
        local = summary(samples.get(in_process_name(case), []))
        vst3 = summary(samples.get(f"Host/VST3/{case}", []))
        lv2 = summary(samples.get(f"Host/LV2/{case}", []))
        peer = summary(samples.get(f"Host/Peer/everySection/{rate // 1000}k/{BLOCK}", []))
        ratio = f"{vst3[1] / local[1]:.2f}" if vst3 and local else "–"
        realtime = f"{BLOCK / rate * 1e6 / vst3[1]:.0f}x" if vst3 else "–"
        versus_peer = f"{vst3[1] / peer[1]:.2f}" if vst3 and peer else "–"
        print(f"| {case} | {cell(local)} | {cell(vst3)} | {cell(lv2)} | {cell(peer)} | {ratio} | {realtime} | {versus_peer} |")

    print("\nThe peer chain does the jobs of every section at that rate; ratios and real time are of the medians.")
    print("Load average (1 min) before each round: " + ", ".join(f"{load:.1f}" for load in loads))


if __name__ == "__main__":
    main()
