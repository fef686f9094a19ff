#!/usr/bin/env python3
"""The accuracy tool's sets from outside the project: real voices (klettres-data syllables) and
a KlattGrid set made at run time, each read by our two methods and by the peer trackers in the
same run, every table showing all of them side by side."""

import argparse
import csv
import json
import os
import signal
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import klattset  # noqa: E402
import realvoices  # noqa: E402
import trackers  # noqa: E402
from tables import OWN, PEERS, best_of, fmt, table  # noqa: E402


def real_report(results):
    out = []
    for r in results:
        t = r["trackers"]
        shares = {n: t[n]["share"] for n in t}
        best_praat = best_of(shares, PEERS[:-1])
        skipped = ", ".join(r["skipped"]) or "none"
        title = ("Real voices, %s (%s): %d tokens from %d files; skipped, last letter no vowel: %s"
                 % (r["language"], r["description"], r["tokens"], r["files"], skipped))
        rows = [("right (LOO centroid) %", {n: fmt(100 * shares[n] if shares[n] is not None else None) for n in t}),
                ("tokens with a reading", {n: str(t[n]["coverage"]) for n in t})]
        out.append(table(title, rows, best_praat))
        rows = []
        for vowel in realvoices.VOWELS:
            count = t[OWN[0]]["per_vowel"][vowel]["tokens"]
            for formant in ("f1", "f2"):
                label = "%s (%2d) F1" % (vowel, count) if formant == "f1" else "       F2"
                rows.append((label, {n: fmt(t[n]["per_vowel"][vowel][formant], "%.0f") for n in t}))
        out.append(table("  per-vowel medians of the token readings, Hz", rows, best_praat))
        wrong = []
        for own in OWN:
            taken = ["%s>%s" % (tok["name"], tok["taken_as"] or "?")
                     for tok in t[own]["tokens"] if not tok["right"]]
            wrong.append("  %s wrong (token>taken as): %s" % (own, " ".join(taken) or "none"))
        out.append("\n".join(wrong) + "\n")
    return "\n".join(out)


def real_targets(results):
    lines = []
    for r in results:
        t = r["trackers"]
        best_peer = best_of({n: t[n]["share"] for n in PEERS}, PEERS)
        for own in OWN:
            s = t[own]["share"] or 0
            ok = s >= 0.97 and s > (t[best_peer]["share"] or 0)
            lines.append("  %s %-8s %5.1f %% (target >= 97 %% and above the best peer, %s %.1f %%): %s"
                         % (r["language"], own, 100 * s, best_peer, 100 * (t[best_peer]["share"] or 0),
                            "met" if ok else "NOT met"))
    return "Targets, real voices\n" + "\n".join(lines) + "\n"


def run_real(args, summary, csv_rows):
    names = trackers.tracker_names()
    results = []
    all_tokens = {}
    for lang in realvoices.LANGUAGES:
        toks, skipped = realvoices.tokens(lang, args.cache)
        all_tokens[lang] = (toks, skipped)
    files = [p for toks, _ in all_tokens.values() for _, _, p in toks]
    frames = trackers.all_frames(files, args.cache)
    for lang, (toks, skipped) in all_tokens.items():
        r = realvoices.evaluate(lang, toks, frames, names)
        r["skipped"] = skipped
        r["files"] = len(toks) + len(skipped)
        results.append(r)
        for n in names:
            for tok in r["trackers"][n]["tokens"]:
                csv_rows.append({"set": "real-" + lang, "tracker": n, "item": tok["name"],
                                 "vowel": tok["vowel"], "f1": tok["f1"], "f2": tok["f2"],
                                 "taken_as": tok["taken_as"], "right": tok["right"]})
    print(real_report(results))
    print(real_targets(results))
    summary["real"] = [{k: v for k, v in r.items() if k != "trackers"} | {
        "trackers": {n: {k: v for k, v in t.items() if k != "tokens"}
                     for n, t in r["trackers"].items()}} for r in results]


def main(argv):
    parser = argparse.ArgumentParser(
        prog="world.py",
        description="Formant accuracy of both analysis methods on real voices and on a KlattGrid "
                    "set, beside the peer trackers. SONAGROVE_ANALYSE names the batch analyser "
                    "to measure (default: build/bin/sonagrove-analyse of this tree).")
    parser.add_argument("sets", nargs="*", metavar="SET",
                        help="real, klatt, or world for both (the default)")
    parser.add_argument("--quick", action="store_true", help="a small KlattGrid set (12 vowels a band instead of 120)")
    parser.add_argument("--json", default=os.path.join(trackers.ROOT, "build", "accuracy-world.json"),
                        help="where the summary goes (default build/accuracy-world.json)")
    parser.add_argument("--csv", help="also write each token's and frame's readings here")
    parser.add_argument("--cache", default=os.path.join(trackers.ROOT, "build", "accuracy-cache"),
                        help="the peers' readings and the KlattGrid set (default build/accuracy-cache)")
    args = parser.parse_args(argv)
    # A reader that goes away (| head) ends the run quietly, as with the batch analyser.
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    sets = set(args.sets)
    unknown = sets - {"real", "klatt", "world"}
    if unknown:
        parser.error("unknown set %s (choose real, klatt or world)" % ", ".join(sorted(unknown)))
    if not sets or "world" in sets:
        sets = {"real", "klatt"}
    args.cache = os.path.abspath(args.cache)
    os.makedirs(args.cache, exist_ok=True)

    started = time.monotonic()
    summary = {"analyser": trackers.analyser(), "cores": trackers.jobs()}
    csv_rows = []
    try:
        if "real" in sets:
            run_real(args, summary, csv_rows)
        if "klatt" in sets:
            klattset.run(args, summary, csv_rows)
    except (RuntimeError, OSError) as e:
        print("world.py: %s" % e, file=sys.stderr)
        return 1
    summary["seconds"] = round(time.monotonic() - started, 1)

    os.makedirs(os.path.dirname(os.path.abspath(args.json)), exist_ok=True)
    with open(args.json, "w") as f:
        json.dump(summary, f, indent=1)
    if args.csv:
        fields = []
        for row in csv_rows:
            fields += [k for k in row if k not in fields]
        with open(args.csv, "w", newline="") as f:
            w = csv.DictWriter(f, fieldnames=fields)
            w.writeheader()
            w.writerows(csv_rows)
    print("%.1f s on %d cores; analyser %s; summary in %s"
          % (summary["seconds"], summary["cores"], summary["analyser"], args.json))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
