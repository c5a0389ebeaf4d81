#!/usr/bin/env python3
"""Turns q9bench's JSON output into the tables of bench/README.md.

Times are the process's CPU time (user and system) per pass: the machine is
shared, and CPU time is what the work itself costs. Wall time per record is
shown beside it. A ratio is the row's time per record divided by the
baseline's, on the same file: below 1 the row is faster.
"""
import argparse
import datetime
import json
import platform
import re
import sys

BASELINES = {
    "seq": ["raw", "stdio", "stdio64k", "pread", "sys42"],
    "back": ["raw", "stdio", "pread", "sys42"],
    "rand": ["stdio", "pread", "sys42"],
    "append": ["raw", "stdio", "stdio64k", "pwrite", "sys42"],
    "update": [],
    "frame": [],
}
TITLES = {
    "seq": "Sequential read (OP_SET, then OP_NEXT to the end)",
    "back": "Backward read (OP_SET, then OP_PREVIOUS to the start)",
    "rand": "Random read (200,000 OP_GET at seeded positions)",
    "append": "Append (OP_ADD of every record to an emptied file)",
    "update": "Update in place (OP_NEXT and OP_PUT of every record)",
    "frame": "Frame cost (one call per iteration, open file, 100-byte records)",
}
# (description, workload, variant, length, baseline or None, limit, kind)
# kind "max": ratio to the baseline at most limit; "speedup": the baseline's
# time over the row's at least limit; "ns": ns per call at most limit;
# "info": the ratio alone, to explain the others.
TARGETS = [
    ("OP_NOOP_92 (the bare frame) at most 12 ns per call", "frame", "OP_NOOP_92", 100, None, 12.0, "ns"),
    ("OP_NEXT /FILEBUFFERS=128 within 4x raw, 100-byte records", "seq", "dos12fb128", 100, "raw", 4.0, "max"),
    ("OP_NEXT /FILEBUFFERS=128 at most 0.5x stdio fread, 100-byte records", "seq", "dos12fb128", 100, "stdio", 0.5, "max"),
    ("OP_NEXT /FILEBUFFERS=128 within 8x raw, 16-byte records", "seq", "dos12fb128", 16, "raw", 8.0, "max"),
    ("OP_NEXT /FILEBUFFERS=128 within 1.3x raw, 1024-byte records", "seq", "dos12fb128", 1024, "raw", 1.3, "max"),
    ("customer fields within 1.1x the same read without fields", "seq", "dos12fb128fields", 150, "dos12fb128", 1.1, "max"),
    ("customer fields with OEM conversion within 1.3x the read without fields", "seq", "dos12fb128oem", 150, "dos12fb128", 1.3, "max"),
    ("OP_PREVIOUS default window at least 3x faster than pread per record", "back", "dos12", 100, "pread", 3.0, "speedup"),
    ("OP_NEXT default window at least 3x faster than pread per record", "seq", "dos12", 100, "pread", 3.0, "speedup"),
    ("OP_ADD mode 0x12 /FILEBUFFERS=128 within 1.2x stdio 64 KiB", "append", "dos12fb128", 100, "stdio64k", 1.2, "max"),
    ("OP_NEXT mode 0x42 within 1.05x its system calls made directly", "seq", "dos42", 100, "sys42", 1.05, "max"),
    ("OP_ADD mode 0x42 within 1.05x its system calls made directly", "append", "dos42", 100, "sys42", 1.05, "max"),
    ("OP_GET within 1.3x pread per record", "rand", "dos12", 100, "pread", 1.3, "max"),
    ("OP_POINTER at most 50 ns per call", "frame", "OP_POINTER", 100, None, 50.0, "ns"),
    ("(context) OP_NEXT /FILEBUFFERS=128 against stdio 64 KiB", "seq", "dos12fb128", 100, "stdio64k", None, "info"),
    ("(context) OP_ADD mode 0x12 /FILEBUFFERS=128 against stdio's default buffer", "append", "dos12fb128", 100, "stdio", None, "info"),
    ("(context) the system calls of mode 0x42 against pwrite", "append", "sys42", 100, "pwrite", None, "info"),
]
ZERO_ALLOC_WORKLOADS = ("seq", "back", "rand", "append", "update")

SCALE = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def load(path):
    with open(path) as f:
        data = json.load(f)
    rows = {}
    for b in data["benchmarks"]:
        m = re.fullmatch(r"([a-z]+)/([A-Za-z0-9_]+)/(\d+)", b["name"])
        if not m:
            continue
        key = (m.group(1), m.group(2), int(m.group(3)))
        if b.get("error_occurred"):
            rows[key] = {"error": b.get("error_message", "error")}
            continue
        records = b.get("records", 1) or 1
        scale = SCALE[b.get("time_unit", "ns")]
        rows[key] = {
            "ns": b["cpu_time"] * scale / records,
            "wall_ns": b["real_time"] * scale / records,
            "mbps": b.get("bytes_per_second", 0) / 1e6,
            "calls": b.get("host_calls_rec", 0),
            "allocs": b.get("allocs_per_call", 0),
            "blocks": b.get("driver_blocks", 0),
            "rss": b.get("peak_rss_kib", 0),
        }
    return data.get("context", {}), rows


def fmt(x, digits=3):
    if x is None:
        return "-"
    if x >= 100:
        return f"{x:.0f}"
    return f"{x:.{digits}g}"


def workload_tables(rows):
    out = []
    for wl, title in TITLES.items():
        lengths = sorted({k[2] for k in rows if k[0] == wl})
        for length in lengths:
            names = [k for k in rows if k[0] == wl and k[2] == length]
            if not names:
                continue
            bases = [b for b in BASELINES[wl] if (wl, b, length) in rows]
            label = f"{title}, {length}-byte records" if wl != "frame" else title
            out.append(f"\n#### {label}\n")
            head = ["variant", "ns/record (CPU)", "ns/record (wall)", "MB/s"]
            head += [f"x {b}" for b in bases]
            head += ["host calls/record", "allocs/call", "peak RSS KiB"]
            out.append("| " + " | ".join(head) + " |")
            out.append("|" + "---|" * len(head))
            order = {b: i for i, b in enumerate(BASELINES[wl])}
            for key in sorted(names, key=lambda k: (order.get(k[1], 99), k[1])):
                r = rows[key]
                if "error" in r:
                    out.append(f"| {key[1]} | error: {r['error']} |")
                    continue
                base_row = key[1] in BASELINES[wl]
                cells = [key[1], fmt(r["ns"]), fmt(r["wall_ns"]),
                         fmt(r["mbps"]) if wl != "frame" else "-"]
                for b in bases:
                    br = rows[(wl, b, length)]
                    cells.append(fmt(r["ns"] / br["ns"]) if "ns" in br else "-")
                cells += ["-" if base_row else fmt(r["calls"]),
                          "-" if base_row else fmt(r["allocs"]),
                          fmt(r["rss"])]
                out.append("| " + " | ".join(cells) + " |")
    return out


def target_table(rows, small_rows):
    out = ["| target | measured | result |", "|---|---|---|"]
    for desc, wl, var, length, base, limit, kind in TARGETS:
        r = rows.get((wl, var, length))
        b = rows.get((wl, base, length)) if base else None
        if r is None or "error" in r or (base and (b is None or "error" in b)):
            out.append(f"| {desc} | not measured | - |")
            continue
        if kind == "info":
            out.append(f"| {desc} | {r['ns'] / b['ns']:.2f}x {base} | - |")
            continue
        if kind == "max":
            v = r["ns"] / b["ns"]
            ok, text = v <= limit, f"{v:.2f}x {base}"
        elif kind == "speedup":
            v = b["ns"] / r["ns"]
            ok, text = v >= limit, f"{v:.2f}x faster than {base}"
        else:
            v = r["ns"]
            ok, text = v <= limit, f"{v:.1f} ns"
        out.append(f"| {desc} | {text} | {'met' if ok else 'MISSED'} |")
    allocs = [(k, r["allocs"]) for k, r in rows.items()
              if k[0] in ZERO_ALLOC_WORKLOADS and k[1].startswith("dos") and "allocs" in r]
    worst = max((a for _, a in allocs), default=None)
    out.append(f"| zero allocations per call (OP_NEXT, OP_PREVIOUS, OP_GET, OP_ADD, OP_PUT) | "
               f"{'-' if worst is None else fmt(worst)} at most | "
               f"{'-' if worst is None else ('met' if worst == 0 else 'MISSED')} |")
    growth, blocks = [], set()
    for k, r in rows.items():
        s = small_rows.get(k)
        if k[1].startswith("dos") and s and "rss" in r and "rss" in s:
            growth.append(r["rss"] - s["rss"])
            blocks.add((r["blocks"], s["blocks"]))
    worst = max(growth, default=None)
    same_blocks = all(a == b for a, b in blocks)
    out.append(f"| peak memory independent of the file size (peak RSS and host blocks held "
               f"by the open file, at the full size against a tenth of it) | "
               f"{'-' if worst is None else f'{worst:+.0f} KiB at most'}; blocks "
               f"{'the same' if same_blocks else 'differ'} | "
               f"{'-' if worst is None else ('met' if worst < 1024 and same_blocks else 'MISSED')} |")
    return out


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--main", required=True)
    p.add_argument("--small")
    p.add_argument("--load", default="")
    p.add_argument("--readme")
    a = p.parse_args()
    context, rows = load(a.main)
    small_rows = load(a.small)[1] if a.small else {}
    size = int(context.get("data_file_bytes", "0"))
    lines = [
        f"Measured {datetime.date.today().isoformat()} on {context.get('host_name', platform.node())}: "
        f"{context.get('num_cpus', '?')} CPUs at {context.get('mhz_per_cpu', '?')} MHz, "
        f"data files of {size / 1e6:.0f} MB, random seed {context.get('random_seed', '?')}, "
        f"load average (1, 5, 15 min) before / after the run: {a.load}.",
        "",
        "### Targets",
        "",
    ]
    lines += target_table(rows, small_rows)
    lines += ["", "### All workloads"]
    lines += workload_tables(rows)
    text = "\n".join(lines) + "\n"
    print(text)
    if a.readme:
        with open(a.readme) as f:
            readme = f.read()
        begin, end = "<!-- results:begin -->", "<!-- results:end -->"
        if begin not in readme or end not in readme:
            sys.exit(f"{a.readme} has no {begin} ... {end} section")
        head, rest = readme.split(begin, 1)
        tail = rest.split(end, 1)[1]
        with open(a.readme, "w") as f:
            f.write(head + begin + "\n" + text + end + tail)


if __name__ == "__main__":
    main()
