"""The KlattGrid set: steady vowels made by the peer synthesiser, their formants the truth, with
the source varied from vowel to vowel, a fifth nasalised and a room copy of some."""

import concurrent.futures
import hashlib
import os
import random
import subprocess

import trackers
import worldstats
from tables import OWN, PEERS, best_of, fmt, table

BANDS = [(90, 135), (135, 180), (180, 240), (240, 300), (300, 360)]
DURATION = 0.8
# The stretch that is the same vowel throughout: after the 30 ms fade-in, before the fade-out,
# with a margin. A frame is scored when all the sound it looks at lies inside.
STEADY = (0.06, DURATION - 0.06)
SEED = 2027

# A man's vowel space (F1, F2, F3 in Hz), from close front to open and close back vowels; the
# vowels are drawn around these and scaled with F0 to a woman's or a child's.
ANCHORS = [(340, 2320, 3000), (430, 2030, 2680), (480, 2090, 2690), (580, 1800, 2600),
           (590, 1950, 2600), (770, 1330, 2520), (650, 1000, 2540), (500, 910, 2460),
           (470, 1120, 2430), (380, 1000, 2340), (620, 1200, 2550), (520, 1500, 2500)]
# Vocal tract scale against F0: men at the low bands, women in the middle, children at the top.
SCALE = [(90, 1.0), (135, 1.05), (180, 1.12), (240, 1.2), (300, 1.28), (360, 1.35)]

COLUMNS = ["seed", "duration", "f0", "vibrato", "open_phase", "power1", "power2", "tilt",
           "flutter", "breathiness", "aspiration"] + ["f%d" % k for k in range(1, 8)] \
    + ["b%d" % k for k in range(1, 8)] + ["nasal", "fnp", "bnp", "fnz", "bnz", "room", "path",
                                          "room_path"]


def scale(f0):
    for (x0, y0), (x1, y1) in zip(SCALE, SCALE[1:]):
        if f0 <= x1:
            return y0 + (y1 - y0) * (f0 - x0) / (x1 - x0)
    return SCALE[-1][1]


def vowels(per_band, seed=SEED):
    """The set's vowels as dicts of the table's columns (paths left empty), plus band and kind."""
    rnd = random.Random(seed)
    out = []
    for band, (low, high) in enumerate(BANDS):
        for i in range(per_band):
            f0 = rnd.uniform(low, high)
            k = scale(f0)
            a1, a2, a3 = ANCHORS[i % len(ANCHORS)]
            f1 = round(a1 * k * rnd.uniform(0.9, 1.1))
            f2 = round(max(a2 * k * rnd.uniform(0.92, 1.08), f1 + 250))
            f3 = round(max(a3 * k * rnd.uniform(0.95, 1.05), f2 + 300))
            f4 = round(max(3600 * k * rnd.uniform(0.95, 1.05), f3 + 400))
            f5 = round(f4 + 1000 * k * rnd.uniform(0.9, 1.1))
            f6 = round(f5 + 1000 * k * rnd.uniform(0.9, 1.1))
            f7 = round(f6 + 1000 * k * rnd.uniform(0.9, 1.1))
            power1 = rnd.uniform(2, 4)
            nasal = i % 5 == 4
            v = {
                "seed": rnd.randrange(1, 1 << 30), "duration": DURATION, "f0": round(f0, 2),
                "vibrato": 0.03 if i % 4 == 1 else 0,  # a 5.5 Hz vibrato of +-3 % on a quarter
                "open_phase": round(rnd.uniform(0.3, 0.8), 3),
                "power1": round(power1, 2), "power2": round(power1 + rnd.uniform(0.5, 2.5), 2),
                "tilt": round(rnd.uniform(0, 20), 1),
                "flutter": round(rnd.uniform(0, 0.5), 2),
                # In dB against voicing at 90 dB; aspiration at 60 dB is nearly as loud as the
                # voice, so it stays at or below about 50.
                "breathiness": round(rnd.choice([0, rnd.uniform(40, 80)]), 1),
                "aspiration": round(rnd.choice([0, rnd.uniform(30, 52)]), 1),
                "f1": f1, "f2": f2, "f3": f3, "f4": f4, "f5": f5, "f6": f6, "f7": f7,
                # Narrow F1 bandwidths on a third: the harmonics then stand out alone.
                "b1": 60 if i % 3 == 0 else round(rnd.uniform(50, 160)),
                "b2": round(rnd.uniform(60, 160)), "b3": round(rnd.uniform(100, 250)),
                "b4": round(rnd.uniform(200, 400)), "b5": round(rnd.uniform(200, 400)),
                "b6": round(rnd.uniform(250, 500)), "b7": round(rnd.uniform(250, 500)),
                "nasal": int(nasal),
                "fnp": round(rnd.uniform(250, 300)) if nasal else 0, "bnp": 100 if nasal else 0,
                "fnz": round(rnd.uniform(350, 550)) if nasal else 0, "bnz": 100 if nasal else 0,
                "room": int(not nasal and i % 3 == 0),
                "band": band, "index": i,
            }
            out.append(v)
    return out


def synthesise(per_band, cache_dir):
    """Makes the set once into the cache, keyed by its table and the script; returns the
    vowels with their paths."""
    vs = vowels(per_band)
    script = os.path.join(trackers.HERE, "klattgrid.praat")
    key_text = repr([[v[c] for c in COLUMNS if c not in ("path", "room_path")] for v in vs])
    key = hashlib.sha256((key_text + trackers.file_hash(script)).encode()).hexdigest()[:16]
    folder = os.path.join(cache_dir, "klatt", key)
    for v in vs:
        name = "b%d-%03d" % (v["band"], v["index"])
        v["path"] = os.path.join(folder, name + ".wav")
        v["room_path"] = os.path.join(folder, name + "-room.wav") if v["room"] else "-"
    done = os.path.join(folder, "complete")
    if os.path.exists(done):
        return vs
    os.makedirs(folder, exist_ok=True)
    table = os.path.join(folder, "vowels.tsv")
    with open(table, "w") as f:
        f.write("\t".join(COLUMNS) + "\n")
        for v in vs:
            f.write("\t".join(str(v[c]) for c in COLUMNS) + "\n")
    # Rows shared out over a process per core; each row seeds itself, so the sounds are the same.
    count = trackers.jobs()
    step = -(-len(vs) // count)

    def one(first):
        ran = subprocess.run(["praat", "--run", script, table, str(first + 1),
                                str(min(first + step, len(vs)))],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if ran.returncode != 0:
            raise RuntimeError("the KlattGrid set could not be made: " + ran.stderr.strip())

    with concurrent.futures.ThreadPoolExecutor(count) as pool:
        list(pool.map(one, range(0, len(vs), step)))
    with open(done, "w") as f:
        f.write("%d vowels\n" % len(vs))
    return vs


def items(vs):
    """(kind, vowel, path): each clean vowel as oral or nasal, each room copy as room."""
    out = []
    for v in vs:
        out.append(("nasal" if v["nasal"] else "oral", v, v["path"]))
        if v["room"]:
            out.append(("room", v, v["room_path"]))
    return out


def scored(frames):
    return [f for f in frames if f.start >= STEADY[0] and f.end <= STEADY[1]]


def summarise(its, frames, names):
    """Per kind, band (and all bands as None) and tracker: frames, within 10 %, readings and
    the mean signed F1 and F2 errors in % over the readings."""
    stats = {}
    for kind, v, path in its:
        for name in names:
            for band in (v["band"], None):
                s = stats.setdefault((kind, band, name),
                                     {"frames": 0, "within": 0, "readings": 0, "f1_error": 0.0,
                                      "f2_error": 0.0})
                for f in scored(frames[name][path]):
                    s["frames"] += 1
                    if f.reading:
                        s["readings"] += 1
                        s["within"] += worldstats.within(f.f1, f.f2, v["f1"], v["f2"])
                        s["f1_error"] += 100 * (f.f1 - v["f1"]) / v["f1"]
                        s["f2_error"] += 100 * (f.f2 - v["f2"]) / v["f2"]
    for s in stats.values():
        n = s["readings"]
        s["within_share"] = worldstats.share(s["within"], s["frames"])
        s["reading_share"] = worldstats.share(n, s["frames"])
        s["f1_error"] = s["f1_error"] / n if n else None
        s["f2_error"] = s["f2_error"] / n if n else None
    return stats


def band_label(band):
    return "all" if band is None else "%d-%d" % BANDS[band]


def report(stats, counts, names):
    out = []
    for kind, title in (("oral", "clean oral vowels"), ("nasal", "nasalised vowels"),
                        ("room", "room copies (reverberation, pink noise at 30 dB SNR)")):
        overall = {n: stats[(kind, None, n)]["within_share"] for n in names if (kind, None, n) in stats}
        if not overall:
            continue
        best_praat = best_of(overall, PEERS[:-1])
        rows = []
        for band in list(range(len(BANDS))) + [None]:
            if (kind, band, names[0]) not in stats:
                continue
            cell = {n: stats[(kind, band, n)] for n in names}
            label = "%-8s" % band_label(band)
            rows.append((label + "within %", {n: fmt(100 * c["within_share"]) for n, c in cell.items()}))
            rows.append((" " * 8 + "reading %", {n: fmt(100 * c["reading_share"]) for n, c in cell.items()}))
            rows.append((" " * 8 + "F1 err %", {n: fmt(c["f1_error"], "%+.1f") for n, c in cell.items()}))
            rows.append((" " * 8 + "F2 err %", {n: fmt(c["f2_error"], "%+.1f") for n, c in cell.items()}))
        out.append(table("KlattGrid, %s: %d sounds, %d frames scored (%s)"
                         % (title, counts[kind], stats[(kind, None, names[0])]["frames"],
                            names[0]), rows, best_praat))
    return "\n".join(out)


def targets(stats, names):
    lines = []
    for own in OWN:
        failing = []
        for band in range(len(BANDS)):
            peers = {n: stats[("oral", band, n)]["within_share"] for n in PEERS}
            best = best_of(peers, PEERS)
            mine = stats[("oral", band, own)]["within_share"]
            if not mine > peers[best]:
                failing.append("%s (%.1f %% against %s %.1f %%)"
                               % (band_label(band), 100 * mine, best, 100 * peers[best]))
        overall = stats[("oral", None, own)]["within_share"]
        lines.append("  %-8s above the best peer in every band on clean oral vowels: %s"
                     % (own, "met" if not failing else "NOT met in " + ", ".join(failing)))
        lines.append("  %-8s >= 90 %% within on clean oral vowels: %.1f %%, %s"
                     % (own, 100 * overall, "met" if overall >= 0.9 else "NOT met"))
    return "Targets, KlattGrid\n" + "\n".join(lines) + "\n"


def run(args, summary, csv_rows):
    per_band = 12 if args.quick else 120
    vs = synthesise(per_band, args.cache)
    its = items(vs)
    names = trackers.tracker_names()
    frames = trackers.all_frames([p for _, _, p in its], args.cache)
    stats = summarise(its, frames, names)
    counts = {kind: sum(1 for k, _, _ in its if k == kind) for kind in ("oral", "nasal", "room")}
    print(report(stats, counts, names))
    print(targets(stats, names))
    summary["klatt"] = {
        "vowels_per_band": per_band, "counts": counts, "bands": [band_label(b) for b in range(len(BANDS))],
        "figures": [{"kind": k, "band": band_label(b), "tracker": n} | s
                    for (k, b, n), s in sorted(stats.items(), key=lambda i: (i[0][0], -1 if i[0][1] is None else i[0][1], i[0][2]))],
    }
    if args.csv:
        for kind, v, path in its:
            for name in names:
                for f in scored(frames[name][path]):
                    csv_rows.append({"set": "klatt-" + kind, "tracker": name,
                                     "item": os.path.basename(path), "band": band_label(v["band"]),
                                     "f0": v["f0"], "time": round(f.time, 4),
                                     "f1_true": v["f1"], "f2_true": v["f2"],
                                     "f1": f.f1 if f.reading else None,
                                     "f2": f.f2 if f.reading else None})
